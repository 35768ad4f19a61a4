#!/usr/bin/env bash
# Quitting while the update check waits on a name lookup that never ends, with the system's own
# resolver: runs bench_updatecheck in namespaces of its own (user, mount, network) whose resolver
# asks a DNS server on 127.0.0.1 that takes every question and never answers (30 s a try, two
# tries: a lookup gives up after a minute). Prints how long the process lived on once the program
# began to quit 1 s into the check, and when a check with a deadline of 2 s failed.
#
#   ./scripts/hung-lookup.sh [build folder]      (default: build)
#
# Needs user namespaces (or root). The test suite covers the same with a lookup held inside the
# test process; this shows it against the real resolver.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
cmake --build "$build" --target bench_updatecheck >/dev/null
exec unshare --user --map-root-user --mount --net bash -s "$build/bench/bench_updatecheck" <<'INSIDE'
set -euo pipefail
ip link set lo up
conf=$(mktemp)
trap 'rm -f "$conf"' EXIT
printf 'nameserver 127.0.0.1\noptions timeout:30 attempts:2\n' >"$conf"
mount --bind "$conf" /etc/resolv.conf
# A name only DNS can answer for: "localhost" and the hosts file are answered at once.
export HUNG_HOST=updates.quillet.example SILENT_DNS=1 QT_QPA_PLATFORM=offscreen
now() { date +%s%N; }
quit=
while IFS= read -r line; do
  printf '%s\n' "$line"
  [[ $line == *quitting* ]] && quit=$(now)
done < <("$1" hung-lookup)
wait $! 2>/dev/null || true
[[ -n $quit ]] && echo "hung-lookup: the process was gone $(( ($(now) - quit) / 1000000 )) ms after the quit began"
"$1" lookup-deadline
INSIDE
