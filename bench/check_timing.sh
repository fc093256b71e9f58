#!/usr/bin/env bash
# Wall time of `qorbms check` with a 3-sample plan against `qorbms simulate` at 115200 baud,
# against 1.3 x (process start-up + the line time of every frame it exchanges + the module's
# answer delays). Prints its figures; changes nothing outside a temporary folder.
#   bench/check_timing.sh [path/to/qorbms] [runs]
# The start-up is a verb that parses and exits (`check --help`); the line time counts each
# frame of the frame trace at 10 bits a byte, requests and answers alike; the answer delay is
# answer time - request time - the answer's line time (on a pseudo-terminal the request takes
# no line time, so the budget's line term counts time a real line would add).
set -euo pipefail
. "$(dirname "$0")/timing.sh"
qorbms=$(realpath "${1:-build/release/src/app/qorbms}")
runs=${2:-10}
work=$(mktemp -d)
trap 'kill "$sim" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
"$qorbms" simulate --baud 115200 --link "$work/module" >sim.out 2>&1 &
sim=$!
for _ in $(seq 50); do [ -e "$work/module" ] && break; sleep 0.1; done
link=(--port "$work/module" --baud 115200)

"$qorbms" read params -o "$work/golden.bms" "${link[@]}" >/dev/null
cat >"$work/plan.toml" <<'PLAN'
title = "EOL timing"
samples = 3
[limits]
cell_mv = [2000, 4500]
spread_mv = [0, 1000]
pack_mv = [30000, 70000]
current_ma = [-200000, 200000]
temperature_c = [-40, 90]
soc_percent = [0, 100]
[status]
faults = "none"
[params]
golden = "golden.bms"
[calibration]
k_range = [0, 65535]
[clock]
max_drift_s = 86400
[serial]
pattern = "^QOR[0-9A-Z]+-[0-9]{4}$"
PLAN


startup=$(for _ in $(seq "$runs"); do wall_ms "$qorbms" check --help; done | median)
wall=$(for _ in $(seq "$runs"); do wall_ms "$qorbms" check "$work/plan.toml" "${link[@]}"; done | median)
"$qorbms" check "$work/plan.toml" "${link[@]}" --trace "$work/trace.txt" >"$work/check.out" 2>&1 || true
ms_per_byte=$(echo "scale=6; 10 * 1000 / 115200" | bc)
read -r frames line delays < <(awk -v b="$ms_per_byte" '
    $3 == "tx" { tx = $1; n++; line += (NF - 3) * b }
    $3 == "rx" { n++; line += (NF - 3) * b; delay += ($1 - tx) - (NF - 3) * b }
    END { printf "%d %.3f %.3f\n", n, line, delay }' "$work/trace.txt")
budget=$(echo "scale=3; 1.3 * ($startup + $line + $delays)" | bc)
echo "check with a 3-sample plan at 115200 baud, median of $runs runs:"
echo "  wall time            $wall ms"
echo "  start-up (--help)    $startup ms"
echo "  line time            $line ms ($frames frames)"
echo "  module answer delay  $delays ms"
echo "  1.3 x (sum)          $budget ms   -> $(echo "$wall <= $budget" | bc | sed 's/1/within/;s/0/OVER/')"
echo "  the plan's result:   $(tail -1 "$work/check.out")"
