#!/usr/bin/env bash
# The sanitizer pass: builds everything with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs every test there (the fuzz corpus
# replays included), with leak detection on. Any memory error, undefined behaviour or leak
# fails the test it happens in. Only leaks inside system libraries are suppressed, in
# scripts/lsan.supp. .ci/run calls this after ./test; arguments go to ctest (-R name ...).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
./scripts/setup.sh
./scripts/cups-queue.sh || true

export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if [[ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi

jobs=${JOBS:-$(nproc)}
cmake -S . -B build-asan -G "Unix Makefiles" -DCMAKE_CXX_COMPILER=clang++ -DQUILLET_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
cd build-asan
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" "$@"
