#!/usr/bin/env bash
# Runs fuzz targets with libFuzzer for a chosen time, by hand:
#
#     scripts/fuzz.sh <target|all> <seconds> [libFuzzer options...]
#
# <target> is a name from fuzz/fuzz_<name>.cpp (setdocument, renderer, ...); "all" runs every
# target, FUZZ_JOBS (4) at a time. The targets are built with clang into build-fuzz/
# (AddressSanitizer and UndefinedBehaviorSanitizer on). Each starts from its seed corpus and
# reproducers and keeps the inputs it finds in build-fuzz/fuzz-corpus/<target>/; crashes, hangs
# and out-of-memory inputs go to build-fuzz/fuzz-findings/<target>/, the log to
# build-fuzz/fuzz-logs/<target>.log. A target stops at its first finding unless FUZZ_KEEP_GOING=1
# (libFuzzer's fork mode, which goes on and collects them all). Exits non-zero when anything
# was found. Replay a finding with build-fuzz/fuzz/fuzz_<target> <file>; once the fault is
# fixed, copy the file to fuzz/regressions/<target>/ so every test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if (( $# < 2 )); then
  echo "usage: scripts/fuzz.sh <target|all> <seconds> [libFuzzer options...]" >&2
  echo "targets: $(ls fuzz/fuzz_*.cpp | sed 's|fuzz/fuzz_||; s|\.cpp$||' | tr '\n' ' ')" >&2
  exit 2
fi
what=$1 seconds=$2
shift 2
if [[ $what == all ]]; then
  targets=($(ls fuzz/fuzz_*.cpp | sed 's|fuzz/fuzz_||; s|\.cpp$||'))
else
  [[ -f fuzz/fuzz_$what.cpp ]] || { echo "no fuzz target \"$what\" (fuzz/fuzz_$what.cpp)" >&2; exit 2; }
  targets=("$what")
fi
command -v clang++ >/dev/null || { echo "clang++ is missing: run scripts/setup.sh as root" >&2; exit 1; }

build=$root/build-fuzz
cmake -S . -B "$build" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER=clang++ -DQUILLET_FUZZ=ON >/dev/null
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-4}" --target "${targets[@]/#/fuzz_}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
if [[ -x /usr/lib/llvm-14/bin/llvm-symbolizer && -z ${ASAN_SYMBOLIZER_PATH:-} ]]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi

options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1)
if [[ ${FUZZ_KEEP_GOING:-0} == 1 ]]; then
  options+=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
fi

run() {
  local t=$1
  shift
  local corpus=$build/fuzz-corpus/$t findings=$build/fuzz-findings/$t
  mkdir -p "$corpus" "$findings" "$build/fuzz-logs"
  local inputs=("$corpus" "$root/fuzz/corpus/$t")
  [[ -d $root/fuzz/regressions/$t ]] && inputs+=("$root/fuzz/regressions/$t")
  "$build/fuzz/fuzz_$t" "${options[@]}" -artifact_prefix="$findings/" "$@" "${inputs[@]}" \
    >"$build/fuzz-logs/$t.log" 2>&1 || true
}

stamp=$(mktemp)
trap 'rm -f "$stamp"' EXIT
jobs=${FUZZ_JOBS:-4}
for t in "${targets[@]}"; do
  while (( $(jobs -rp | wc -l) >= jobs )); do wait -n || true; done
  echo "fuzzing $t for ${seconds}s"
  run "$t" "$@" &
done
wait

found=0
for t in "${targets[@]}"; do
  log=$build/fuzz-logs/$t.log
  # The last status line ("#1234 ..." alone, "#1234: ..." in fork mode) counts the runs.
  runs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)
  findings=$(find "$build/fuzz-findings/$t" -type f -newer "$stamp" | wc -l)
  printf '%-20s %12s runs  %3d findings\n' "$t" "${runs:-?}" "$findings"
  if (( findings > 0 )); then
    found=1
    find "$build/fuzz-findings/$t" -type f -newer "$stamp" | sed 's/^/    /'
  fi
done
exit $found
