#!/usr/bin/env bash
# Wall time of `qorbms snapshot` of a virtual module with 1,000 history records at 115200 baud,
# against the line time of every frame of the session (10 bits a byte, both directions, from
# its trace) plus the module's pauses between the frames of its record streams.
#   bench/cli_snapshot.sh [path/to/qorbms] [records] [gap-ms]
set -euo pipefail
qorbms=$(realpath "${1:-build/release/src/app/qorbms}")
records=${2:-1000}
gap=${3:-200}
work=$(mktemp -d)
trap 'kill "$sim" 2>/dev/null || true; rm -rf "$work"' EXIT
"$qorbms" simulate --baud 115200 --history "$records" --stream-gap "$gap" --link "$work/module" \
  >"$work/sim.out" 2>&1 &
sim=$!
for _ in $(seq 50); do [ -e "$work/module" ] && break; sleep 0.1; done
start=$(date +%s%N)
"$qorbms" snapshot -o "$work/snap" --port "$work/module" --baud 115200 >/dev/null
end=$(date +%s%N)
wall=$(echo "scale=3; ($end - $start) / 1000000000" | bc)
# Every frame's bytes on the line; the record answers (0x99, 0xA1) are the streams.
read -r bytes stream_frames history_frames auto_frames < <(awk '
  { n = NF - 3; bytes += n }
  $3 == "rx" && $8 == "99" { h++ }
  $3 == "rx" && $8 == "A1" { a++ }
  END { print bytes, h + a, h, a }' "$work/snap/trace.txt")
line=$(echo "scale=3; $bytes * 10 / 115200" | bc)
gaps=$(( (history_frames > 0 ? history_frames - 1 : 0) + (auto_frames > 0 ? auto_frames - 1 : 0) ))
pauses=$(echo "scale=3; $gaps * $gap / 1000" | bc)
budget=$(echo "scale=3; 1.2 * ($line + $pauses)" | bc)
echo "snapshot of a module with $records history records at 115200 baud:"
echo "  wall time                 $wall s"
echo "  line time of all frames   $line s ($bytes bytes; $history_frames + $auto_frames record frames)"
echo "  module's pauses           $pauses s ($gap ms between record frames)"
echo "  1.2 x (line + pauses)     $budget s   -> $(echo "$wall <= $budget" | bc | sed 's/1/within/;s/0/OVER/')"
