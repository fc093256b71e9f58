#!/bin/sh
# Answers lost to the local store while the shared database goes away: runs N times
#   qorbms watch --every 1 --count 12 --record --database postgresql://...
# against a virtual module, with the throw-away cluster (scripts/pg-cluster.sh) stopped 4 s
# after the start and started again 4 s later. Each run has a fresh data folder; an answer is
# lost when the JSON lines on standard output outnumber the NoModule rows of Data.db (or the
# data lines of NoModule.csv). Prints one line per run that lost something or failed, then
#   runs=N lost_answers=L runs_with_loss=R nonzero_exits=E locked_messages=M
#   bench/watch_outage.sh [BUILD_DIR] [RUNS]   (default build/dev 50)
set -eu
build=${1:-build/dev}
runs=${2:-50}
here=$(cd "$(dirname "$0")/.." && pwd)
qorbms=$build/src/app/qorbms
work=$(mktemp -d /tmp/qor-outage-XXXXXX)
chmod 755 "$work"  # the cluster inside runs as nobody
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$here/scripts/pg-cluster.sh" start "$work/pg" "$port" >/dev/null
export PGPASSFILE="$work/pg/pgpass"
command psql -qAt -h 127.0.0.1 -p "$port" -U qor -d postgres -c "CREATE DATABASE outage"
url="postgresql://qor@127.0.0.1:$port/outage"

sim=""
cleanup() {
    [ -n "$sim" ] && kill "$sim" 2>/dev/null || true
    "$here/scripts/pg-cluster.sh" stop "$work/pg" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
"$qorbms" simulate --baud 0 > "$work/sim.txt" &
sim=$!
while [ ! -s "$work/sim.txt" ]; do sleep 0.05; done
dev=$(head -n1 "$work/sim.txt")

rows() {
    python3 - "$1" <<'PY'
import sqlite3, sys
try:
    print(sqlite3.connect(sys.argv[1]).execute("SELECT count(*) FROM NoModule").fetchone()[0])
except Exception:
    print(0)
PY
}

lost=0 lossy=0 nonzero=0 locked=0
i=1
while [ "$i" -le "$runs" ]; do
    d="$work/run$i"
    mkdir -p "$d"
    rc=0
    "$qorbms" watch --every 1 --count 12 --record --database "$url" --port "$dev" \
        --baud 9600 --data-dir "$d" > "$d/out.jsonl" 2> "$d/err.txt" &
    w=$!
    sleep 4
    "$here/scripts/pg-cluster.sh" stop "$work/pg"
    sleep 4
    "$here/scripts/pg-cluster.sh" start "$work/pg" "$port" >/dev/null
    wait "$w" || rc=$?
    answers=$(wc -l < "$d/out.jsonl")
    csv=$(($(wc -l < "$d/DataAccess/NoModule.csv") - 1))
    db=$(rows "$d/DataAccess/Data.db")
    miss=$((answers - db))
    [ "$((answers - csv))" -gt "$miss" ] && miss=$((answers - csv))
    m=$(grep -c 'database is locked' "$d/err.txt" || true)
    locked=$((locked + m))
    [ "$rc" -ne 0 ] && nonzero=$((nonzero + 1))
    if [ "$miss" -gt 0 ] || [ "$rc" -ne 0 ]; then
        echo "run $i: answers=$answers csv=$csv rows=$db exit=$rc"
        sed 's/^/    /' "$d/err.txt" | grep -v 'database: ' || true
    fi
    [ "$miss" -gt 0 ] && { lost=$((lost + miss)); lossy=$((lossy + 1)); }
    i=$((i + 1))
done
echo "runs=$runs lost_answers=$lost runs_with_loss=$lossy nonzero_exits=$nonzero locked_messages=$locked"
