#!/usr/bin/env bash
# The sanitizer pass: builds everything with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs every test there (the fuzz corpus
# replays included), with leak detection on. Any memory error, undefined behaviour or leak
# fails the test it happens in. Only leaks inside system libraries are suppressed, in
# scripts/lsan.supp. Warnings are errors here too: clang warns of things gcc does not, and
# the pass is the one place clang builds the whole tree. .ci/run calls this after ./test;
# arguments go to ctest (-R name ...).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
./scripts/setup.sh
./scripts/cups-queue.sh || true

source "$root/scripts/sanitizer-env.sh"

jobs=${JOBS:-$(nproc)}
cmake -S . -B build-asan -G "Unix Makefiles" -DCMAKE_CXX_COMPILER=clang++ -DQUILLET_SANITIZE=ON -DQUILLET_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
cd build-asan
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" "$@"
