#!/usr/bin/env bash
# `scripts/demo stop` ends the demo's programs by the process ids it kept, and leaves
# alone a process that took over a kept id.
set -uo pipefail
source_root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'kill $panel $manager $terminals $stranger 2> /dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/scripts" "$work/var/demo"
cp "$source_root/scripts/demo" "$work/scripts/demo"

# Stand-ins carrying the programs' names.
(exec -a "$work/build/src/panel/sorvanipanel" sleep 300) &
panel=$!
(exec -a "$work/build/src/manager/sorvanitakip" sleep 300) &
manager=$!
(exec -a "$work/build/tools/terminalsim/sorvani-terminal-sim" sleep 300) &
terminals=$!
sleep 300 &
stranger=$!
echo $panel > "$work/var/demo/sorvanipanel.pid"
echo $manager > "$work/var/demo/sorvanitakip.pid"
echo $stranger > "$work/var/demo/terminals.pid" # the simulator's id, now someone else's
sleep 0.2

"$work/scripts/demo" stop > "$work/out" 2>&1 || { cat "$work/out"; echo "FAIL: demo stop failed" >&2; exit 1; }
failures=0
for pid in $panel $manager; do
    for _ in $(seq 1 50); do kill -0 $pid 2> /dev/null || break; sleep 0.1; done
    if kill -0 $pid 2> /dev/null; then echo "FAIL: process $pid still runs" >&2; failures=1; fi
done
kill -0 $stranger 2> /dev/null || { echo "FAIL: a process that is not the demo's was ended" >&2; failures=1; }
kill -0 $terminals 2> /dev/null || { echo "FAIL: a simulator without a pid file was ended" >&2; failures=1; }
ls "$work/var/demo"/*.pid > /dev/null 2>&1 && { echo "FAIL: pid files left" >&2; failures=1; }
[ $failures -eq 0 ] && echo "ok: demo stop"
exit $failures
