#!/bin/sh
# Many stations, one PostgreSQL server, on this machine. Starts a throw-away cluster
# (scripts/pg-cluster.sh), N virtual modules and N `qorbms watch --record --database`
# processes (one answer a second each) for SECONDS, then prints:
#   forwarder_cpu_pct  each station's forwarder thread (/proc/<pid>/task/<tid>/stat), as a
#                      share of one core, over the middle of the run
#   latency_s          received_at - RecordTime on the server (RecordTime has whole seconds,
#                      so the figure is an upper bound, up to 1 s above the true delay)
#   rows               rows on the server per station (SECONDS each when nothing was lost)
# and the catch-up after an outage: 3,600 waiting rows (bench_forwarder).
#   bench/bench_stations.sh [BUILD_DIR] [SECONDS] [STATIONS]   (default build/dev 60 8)
set -eu
build=${1:-build/dev}
secs=${2:-60}
n=${3:-8}
here=$(cd "$(dirname "$0")/.." && pwd)
qorbms=$build/src/app/qorbms
work=$(mktemp -d /tmp/qor-stations-XXXXXX)
chmod 755 "$work"  # the cluster inside runs as nobody
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$here/scripts/pg-cluster.sh" start "$work/pg" "$port" >/dev/null
export PGPASSFILE="$work/pg/pgpass"
psql() { command psql -qAt -h 127.0.0.1 -p "$port" -U qor "$@"; }
psql -d postgres -c "CREATE DATABASE stations" -c "CREATE DATABASE catchup"
url="postgresql://qor@127.0.0.1:$port/stations"

sims=""
watches=""
cleanup() {
    for p in $watches $sims; do kill "$p" 2>/dev/null || true; done
    "$here/scripts/pg-cluster.sh" stop "$work/pg" || true
    rm -rf "$work"
}
trap cleanup EXIT

i=1
while [ "$i" -le "$n" ]; do
    "$qorbms" simulate --baud 0 > "$work/sim$i.txt" &
    sims="$sims $!"
    while [ ! -s "$work/sim$i.txt" ]; do sleep 0.05; done
    dev=$(head -n1 "$work/sim$i.txt")
    mkdir -p "$work/station$i"
    "$qorbms" watch --record --database "$url" --port "$dev" --baud 9600 --every 1 \
        --count "$secs" --data-dir "$work/station$i" > /dev/null 2> "$work/watch$i.err" &
    watches="$watches $!"
    i=$((i + 1))
done

# Ticks (utime + stime) of the forwarder thread of each watch process.
ticks() {
    for p in $watches; do
        t=0
        for task in /proc/"$p"/task/*; do
            if grep -q '^qorbms forward' "$task/comm" 2>/dev/null; then
                t=$(awk '{print $14 + $15}' "$task/stat")
            fi
        done
        printf '%s ' "$t"
    done
}
warm=$((secs / 6))
sleep "$warm"
before=$(ticks)
window=$((secs - 2 * warm))
sleep "$window"
after=$(ticks)
hz=$(getconf CLK_TCK)
echo "stations=$n seconds=$secs measured_s=$window"
python3 - "$before" "$after" "$hz" "$window" <<'PY'
import sys
b = [int(x) for x in sys.argv[1].split()]
a = [int(x) for x in sys.argv[2].split()]
hz, window = int(sys.argv[3]), float(sys.argv[4])
pct = [100.0 * (y - x) / hz / window for x, y in zip(b, a)]
print("forwarder_cpu_pct=" + ",".join("%.2f" % p for p in pct) + " max=%.2f" % max(pct))
PY
for p in $watches; do wait "$p" || { echo "a watch process failed:"; cat "$work"/watch*.err; }; done
watches=""
psql -d stations -c "SELECT 'latency_s max=' || round(max(extract(epoch FROM received_at - recordtime))::numeric, 3) || ' p99=' || round(percentile_cont(0.99) WITHIN GROUP (ORDER BY extract(epoch FROM received_at - recordtime))::numeric, 3) || ' median=' || round(percentile_cont(0.5) WITHIN GROUP (ORDER BY extract(epoch FROM received_at - recordtime))::numeric, 3) FROM nomodule"
psql -d stations -c "SELECT 'rows=' || string_agg(c::text, ',') FROM (SELECT count(*) AS c FROM nomodule GROUP BY station_id) s"
"$build/bench/bench_forwarder" "postgresql://qor@127.0.0.1:$port/catchup" 3600
