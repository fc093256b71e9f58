#!/usr/bin/env bash
# Wall time of the command line against `qorbms simulate` at 115200 baud, with the terms it is
# made of. Prints its figures; changes nothing outside a temporary folder.
#   bench/cli_timing.sh [path/to/qorbms] [runs]
# 1. `read telemetry --json`: wall time from process start to exit, against
#    start-up (a verb that parses and exits: `read --help`) + line time of the six frames
#    (login, query, logout and their answers, 10 bits a byte) + the module's answer delay
#    (from the frame trace: answer time - request time - the answer's line time; on a
#    pseudo-terminal the request itself takes no line time, so the budget's line term counts
#    time that a real line would add).
set -euo pipefail
. "$(dirname "$0")/timing.sh"
qorbms=$(realpath "${1:-build/release/src/app/qorbms}")
runs=${2:-20}
work=$(mktemp -d)
trap 'kill "$sim" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
"$qorbms" simulate --baud 115200 --link "$work/module" >sim.out 2>&1 &
sim=$!
for _ in $(seq 50); do [ -e "$work/module" ] && break; sleep 0.1; done


startup=$(for _ in $(seq "$runs"); do wall_ms "$qorbms" read --help; done | median)
wall=$(for _ in $(seq "$runs"); do wall_ms "$qorbms" read telemetry --json --port "$work/module" --baud 115200; done | median)
# Line time: login 8 + 9, query 8 + 105, logout 8 + 9 bytes.
line=$(echo "scale=3; (8 + 9 + 8 + 105 + 8 + 9) * 10 * 1000 / 115200" | bc)
delays=$(for _ in $(seq "$runs"); do
  "$qorbms" read telemetry --port "$work/module" --baud 115200 --trace "$work/trace.txt" >/dev/null
  awk -v line_ms_per_byte="$(echo "scale=6; 10 * 1000 / 115200" | bc)" '
    $3 == "tx" { tx = $1 }
    $3 == "rx" { total += ($1 - tx) - (NF - 3) * line_ms_per_byte }
    END { printf "%.3f\n", total }' "$work/trace.txt"
done | median)
budget=$(echo "scale=3; 1.3 * ($startup + $line + $delays)" | bc)
echo "read telemetry --json at 115200 baud, median of $runs runs:"
echo "  wall time            $wall ms"
echo "  start-up (--help)    $startup ms"
echo "  line time (6 frames) $line ms"
echo "  module answer delay  $delays ms"
echo "  1.3 x (sum)          $budget ms   -> $(echo "$wall <= $budget" | bc | sed 's/1/within/;s/0/OVER/')"
