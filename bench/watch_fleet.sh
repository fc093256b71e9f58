#!/usr/bin/env bash
# Field monitoring at fleet scale on one machine: N virtual modules, N `qorbms watch`
# processes reading once a second, recording, publishing to one throw-away mosquitto broker
# and serving /metrics, which one throw-away prometheus server scrapes every 5 s. After a
# warm-up it measures each watch's CPU time over the window (utime + stime from /proc, all
# threads) and prints it as % of one core; then one idle watch (--every 3600, connected to the
# broker, metrics listening) is measured for its wake-ups (context switches of all threads).
#   bench/watch_fleet.sh [path/to/qorbms] [N] [seconds]   (defaults: build/release 8 60)
set -euo pipefail
qorbms=$(realpath "${1:-build/release/src/app/qorbms}")
n=${2:-8}
seconds=${3:-60}
work=$(mktemp -d /tmp/qor-fleet-XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
ticks=$(getconf CLK_TCK)
cpu_ticks() {  # utime + stime of every thread of a process
    awk '{print $14 + $15}' /proc/"$1"/stat
}
switches() {  # voluntary + involuntary context switches of every thread
    local total=0 t
    for t in /proc/"$1"/task/*/status; do
        total=$((total + $(awk '/ctxt_switches/ {s += $2} END {print s}' "$t")))
    done
    echo "$total"
}

broker_port=$(free_port)
cat >"$work/mosquitto.conf" <<CONF
listener $broker_port 127.0.0.1
allow_anonymous true
persistence false
$( [ "$(id -u)" = 0 ] && echo "user root" )
CONF
/usr/sbin/mosquitto -c "$work/mosquitto.conf" >"$work/mosquitto.log" 2>&1 &
pids+=($!)

targets=()
watchers=()
for i in $(seq "$n"); do
    "$qorbms" simulate --baud 9600 --link "$work/module$i" >"$work/sim$i.txt" 2>&1 &
    pids+=($!)
done
for i in $(seq "$n"); do
    for _ in $(seq 50); do [ -e "$work/module$i" ] && break; sleep 0.1; done
    mport=$(free_port)
    targets+=("\"127.0.0.1:$mport\"")
    mkdir -p "$work/data$i"
    "$qorbms" watch --port "$work/module$i" --baud 9600 --every 1 --record --quiet --keep-going \
        --mqtt "mqtt://127.0.0.1:$broker_port" --metrics "$mport" --data-dir "$work/data$i" \
        2>"$work/watch$i.err" &
    watchers+=($!)
    pids+=($!)
done
prom_port=$(free_port)
cat >"$work/prometheus.yml" <<PROM
global:
  scrape_interval: 5s
scrape_configs:
  - job_name: qorbms
    static_configs:
      - targets: [$(IFS=,; echo "${targets[*]}")]
PROM
/usr/bin/prometheus --config.file="$work/prometheus.yml" --storage.tsdb.path="$work/prom" \
    --web.listen-address="127.0.0.1:$prom_port" >"$work/prometheus.log" 2>&1 &
pids+=($!)

sleep 10  # warm-up: logins, identities, discovery configs, first scrapes
declare -A before
for p in "${watchers[@]}"; do before[$p]=$(cpu_ticks "$p"); done
sleep "$seconds"
echo "$n watch processes, 1 answer/s each, recording, MQTT to one broker, /metrics scraped every 5 s:"
worst=0
for p in "${watchers[@]}"; do
    used=$(( $(cpu_ticks "$p") - before[$p] ))
    pct=$(echo "scale=3; 100 * $used / ($ticks * $seconds)" | bc)
    echo "  pid $p  cpu ${pct}% of a core"
    worst=$(echo "if ($pct > $worst) $pct else $worst" | bc)
done
rows=$(python3 -c "import sqlite3; print(sqlite3.connect('$work/data1/DataAccess/Data.db').execute('select count(*) from NoModule').fetchone()[0])")
echo "  worst ${worst}% of a core (target < 1 %); module 1 has $rows rows in Data.db"
up=$(curl -s "http://127.0.0.1:$prom_port/api/v1/query?query=sum(up)" | python3 -c 'import json,sys; print(json.load(sys.stdin)["data"]["result"][0]["value"][1])' 2>/dev/null || echo "?")
echo "  prometheus: $up of $n targets up"

# One watch that reads once an hour, on a module of its own: what wakes it while it waits.
"$qorbms" simulate --baud 9600 --link "$work/idle-module" >"$work/idle-sim.txt" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "$work/idle-module" ] && break; sleep 0.1; done
mport=$(free_port)
mkdir -p "$work/idle"
"$qorbms" watch --port "$work/idle-module" --baud 9600 --every 3600 --quiet --keep-going \
    --mqtt "mqtt://127.0.0.1:$broker_port" --metrics "$mport" --data-dir "$work/idle" \
    2>"$work/idle.err" &
idle=$!
pids+=($idle)
sleep 5
if ! kill -0 "$idle" 2>/dev/null; then cat "$work/idle.err"; exit 1; fi
s0=$(switches "$idle")
sleep "$seconds"
s1=$(switches "$idle")
echo "idle watch (--every 3600, MQTT connected, keep-alive 30 s, metrics listening):"
echo "  $((s1 - s0)) context switches in ${seconds} s (all threads)"
