#!/usr/bin/env bash
# Runs the whole suite again and again on a busy machine, to show the tests that fail only
# under load (a test that does is waiting on a clock, or the program has a race):
#
#     scripts/stress.sh [--asan] [--no-build] RUNS [ctest arguments...]
#
# Every run is one ctest over the whole suite at -j twice the cores, beside one busy loop per
# core. The release build (build/, as ./test builds it) by default; --asan takes the sanitizer
# build (build-asan/, as scripts/sanitize.sh builds it, with its settings). --no-build runs
# what is built. Nothing is ever retried: every failure counts. A failing run's log is kept in
# <build>/stress-logs/<time>/run-<n>.log, ctest's record of every test's output beside it
# (run-<n>.LastTest.log); passing runs leave nothing. At the end it names every test that
# failed, in which run, with its output, counts them, and exits non-zero if anything failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

asan=0
build=1
while (($#)); do
  case $1 in
    --asan) asan=1 ;;
    --no-build) build=0 ;;
    -h | --help)
      sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *) break ;;
  esac
  shift
done
if (($# < 1)) || ! [[ $1 =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/stress.sh [--asan] [--no-build] RUNS [ctest arguments...]" >&2
  exit 2
fi
runs=$1
shift
cores=$(nproc)

if ((asan)); then
  dir=build-asan
  what="sanitizer build (build-asan/)"
  source "$root/scripts/sanitizer-env.sh"
  configure=(-DCMAKE_CXX_COMPILER=clang++ -DQUILLET_SANITIZE=ON -DQUILLET_WERROR=ON)
else
  dir=build
  what="release build (build/)"
  configure=(-DQUILLET_WERROR=ON)
fi
if ((build)); then
  ./scripts/setup.sh
  cmake -S . -B "$dir" -G "Unix Makefiles" "${configure[@]}" >/dev/null
  cmake --build "$dir" -j"$cores"
fi
[[ -f $dir/CTestTestfile.cmake ]] || { echo "$dir/ holds no build; run without --no-build" >&2; exit 1; }
./scripts/cups-queue.sh >/dev/null 2>&1 || true
export QT_QPA_PLATFORM=offscreen

logs=$root/$dir/stress-logs/$(date +%Y%m%d-%H%M%S)
mkdir -p "$logs"

# One busy loop per core for the whole stress, ended by their own ids whatever way this ends.
busy=()
stop_busy() {
  if ((${#busy[@]})); then
    kill "${busy[@]}" 2>/dev/null || true
    wait "${busy[@]}" 2>/dev/null || true
  fi
  busy=()
}
trap stop_busy EXIT
trap 'exit 130' INT TERM
for ((i = 0; i < cores; i++)); do
  (while :; do :; done) &
  busy+=($!)
done

# The output ctest printed for one failed test (with --output-on-failure): from its result
# line to the next result or start line, without the lines of cases that passed; the last of
# those is named at the end, which shows how far a test stopped for taking too long had come.
failure_text() {
  local log=$1 name=$2
  awk -v name="$name" '
    function finish() {
      if (on && last != "") print "    (last case passed: " last ")"
      on = 0
      last = ""
    }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      finish()
      on = ($0 ~ ("#[0-9]+: " name " ") && $0 !~ / Passed /)
      if (on) print
      next
    }
    /^ *Start +[0-9]+: / || /^[0-9]+% tests passed/ { finish() }
    on && /^PASS   : / { last = substr($0, 10); next }
    on && !/^(QDEBUG :|QINFO  :)/ { print "    " $0 }
    END { finish() }
  ' "$log"
}

failed_runs=0
failures=()  # "run test" pairs
report=$logs/report.txt
: >"$report"
echo "stress: $runs runs of the $what suite at ctest -j$((2 * cores)) beside $cores busy loops; logs in $logs"
for ((run = 1; run <= runs; run++)); do
  log=$logs/run-$run.log
  start=$SECONDS
  status=0
  (cd "$dir" && ctest --output-on-failure -j$((2 * cores)) "$@") >"$log" 2>&1 || status=$?
  names=$(sed -n '/^The following tests FAILED:/,$p' "$log" | sed -nE 's/^[[:space:]]*[0-9]+ - ([^ ]+) .*/\1/p')
  if ((status == 0)) && [[ -z $names ]]; then
    echo "run $run: passed ($((SECONDS - start)) s)"
    rm -f "$log"
    continue
  fi
  failed_runs=$((failed_runs + 1))
  cp "$dir/Testing/Temporary/LastTest.log" "$logs/run-$run.LastTest.log" 2>/dev/null || true
  if [[ -z $names ]]; then
    echo "run $run: ctest failed (exit $status) without naming a test ($((SECONDS - start)) s); see $log"
    failures+=("$run (ctest)")
    continue
  fi
  echo "run $run: FAILED $(echo $names) ($((SECONDS - start)) s)"
  for name in $names; do
    failures+=("$run $name")
    {
      echo "=== run $run: $name (whole log: $log)"
      failure_text "$log" "$name"
      echo
    } >>"$report"
  done
done
stop_busy

echo
if ((${#failures[@]} == 0)); then
  echo "stress: $runs of $runs runs passed, no test failed"
  rm -f "$report"
  exit 0
fi
cat "$report"
echo "stress: $failed_runs of $runs runs failed, ${#failures[@]} test failures:"
printf '%s\n' "${failures[@]}" | awk '{print $2}' | sort | uniq -c | sort -rn | awk '{printf "  %-30s %d\n", $2, $1}'
echo "(logs and this report: $logs)"
exit 1
