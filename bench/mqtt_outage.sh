#!/usr/bin/env bash
# A broker outage under `qorbms watch --record --mqtt --keep-going`: a throw-away mosquitto
# broker is stopped OUTAGE seconds into the run and started again OUTAGE seconds later
# (default 60). Prints the answers printed by watch against the rows of Data.db and the
# lines of NoModule.csv (nothing may be lost), and how long after the broker's return the
# first state arrived at a subscriber (target: within 2 s).
#   bench/mqtt_outage.sh [path/to/qorbms] [OUTAGE]
set -euo pipefail
qorbms=$(realpath "${1:-build/release/src/app/qorbms}")
outage=${2:-60}
work=$(mktemp -d /tmp/qor-mqtt-outage-XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/mosquitto.conf" <<CONF
listener $port 127.0.0.1
allow_anonymous true
persistence false
$( [ "$(id -u)" = 0 ] && echo "user root" )
CONF
start_broker() {
    /usr/sbin/mosquitto -c "$work/mosquitto.conf" >>"$work/mosquitto.log" 2>&1 &
    broker=$!
    pids+=($broker)
    for _ in $(seq 50); do mosquitto_pub -p "$port" -h 127.0.0.1 -t probe -m x 2>/dev/null && break; sleep 0.1; done
}
subscribe() {  # every state with its arrival time (s since the epoch)
    mosquitto_sub -p "$port" -h 127.0.0.1 -t 'qorbms/+/state' -F '%U %t' >>"$work/states.txt" 2>/dev/null &
    sub=$!
    pids+=($sub)
}
start_broker
subscribe
"$qorbms" simulate --baud 9600 --link "$work/module" >"$work/sim.txt" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "$work/module" ] && break; sleep 0.1; done
total=$((outage * 2 + 20))
"$qorbms" watch --port "$work/module" --baud 9600 --every 1 --count "$total" --record \
    --keep-going --mqtt "mqtt://127.0.0.1:$port" --data-dir "$work/data" \
    >"$work/answers.jsonl" 2>"$work/watch.err" &
watch=$!
sleep 10
kill "$broker" "$sub"; wait "$broker" "$sub" 2>/dev/null || true
echo "broker stopped for $outage s"
sleep "$outage"
start_broker
back=$(date +%s.%N)
subscribe
wait "$watch" || echo "watch exit $?"
answers=$(wc -l <"$work/answers.jsonl")
rows=$(python3 -c "import sqlite3; print(sqlite3.connect('$work/data/DataAccess/Data.db').execute('select count(*) from NoModule').fetchone()[0])")
csv=$(($(wc -l <"$work/data/DataAccess/NoModule.csv") - 1))
first=$(awk -v back="$back" '$1 >= back {print $1; exit}' "$work/states.txt")
echo "answers printed $answers, Data.db rows $rows, NoModule.csv lines $csv -> lost $((answers - rows))"
echo "first state after the broker's return: $(echo "scale=3; $first - $back" | bc) s (target < 2 s)"
