#!/usr/bin/env bash
# The private server script in two throw-away checkouts: each gets a free port of its
# own and keeps it, a port taken meanwhile by another program is left for a free one,
# and a data folder that lost the TCP user gets it back at the next start.
set -uo pipefail
source_root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
failures=0

checkout() {
    mkdir -p "$work/$1/scripts"
    cp "$source_root/scripts/db" "$work/$1/scripts/db"
}
db() {
    local name=$1
    shift
    env -u SORVANI_DB_PORT "$work/$name/scripts/db" "$@"
}
tcp_ok() {
    mariadb --host=127.0.0.1 --port="$1" --user=root --password=vuq -N -e 'select 1' > /dev/null 2>&1
}
check() {
    if eval "$2"; then
        echo "ok: $1"
    else
        echo "FAIL: $1" >&2
        failures=$((failures + 1))
    fi
}
cleanup() {
    db a stop > /dev/null 2>&1
    db b stop > /dev/null 2>&1
    [ -n "${holder:-}" ] && kill "$holder" 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

checkout a
checkout b
db a start > /dev/null || { echo "FAIL: checkout a does not start" >&2; exit 1; }
db b start > /dev/null || { echo "FAIL: checkout b does not start beside a" >&2; exit 1; }
pa=$(db a port)
pb=$(db b port)
check "two checkouts, two ports ($pa, $pb)" '[ "$pa" != "$pb" ]'
check "both answer on TCP" 'tcp_ok "$pa" && tcp_ok "$pb"'

# The TCP user lost (as after a first start that failed half-way): the next start sets
# it up again.
mariadb --socket="$work/a/var/db/mariadbd.sock" --user=root -e "DROP USER 'root'@'127.0.0.1'"
db a stop > /dev/null
check "without the TCP user, root is refused" '! tcp_ok "$pa"'
db a start > /dev/null
check "the port is kept across restarts" '[ "$(db a port)" = "$pa" ]'
check "a restart sets up the TCP user again" 'tcp_ok "$pa"'

# Another program takes b's port while b is stopped.
db b stop > /dev/null
python3 -c "
import socket, sys, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('127.0.0.1', $pb)); s.listen(1); sys.stdout.write('ready\n'); sys.stdout.flush(); time.sleep(600)
" > "$work/holder.out" &
holder=$!
for _ in $(seq 1 50); do grep -q ready "$work/holder.out" 2> /dev/null && break; sleep 0.1; done
db b start > /dev/null
pb2=$(db b port)
check "a taken port is left for a free one ($pb -> $pb2)" '[ "$pb2" != "$pb" ] && tcp_ok "$pb2"'

# SORVANI_DB_PORT still chooses, and a taken one is an error, not a silent move.
db b stop > /dev/null
check "a chosen port that is taken is refused" '! SORVANI_DB_PORT=$pb "$work/b/scripts/db" start > /dev/null 2>&1'

exit $((failures > 0))
