#!/usr/bin/env bash
# Measures the window's start-up and idle cost. Builds nothing.
#
#   scripts/measure-startup.sh [path/to/qorbms]     (default: build/release, then build/dev)
#
# Under a virtual X server, in a fresh folder, it starts qorbms twice in a row and prints for
# each start the time from process start to the first exposed main window and the resident
# memory (VmRSS) at that moment (qorbms reports both when QORBMS_STARTUP_PROBE is set). Then
# it starts the virtual module (`qorbms simulate`), lets the window open that port at
# 115200 baud and counts the window process's wake-ups (voluntary plus involuntary context
# switches of all its threads) over 10 s with nothing happening.
set -euo pipefail

src="$(cd "$(dirname "$0")/.." && pwd)"
exe="${1:-}"
if [ -z "$exe" ]; then
  for candidate in "$src/build/release/src/app/qorbms" "$src/build/dev/src/app/qorbms"; do
    if [ -x "$candidate" ]; then exe="$candidate"; break; fi
  done
fi
if [ -z "$exe" ] || [ ! -x "$exe" ]; then
  echo "usage: $0 path/to/qorbms   (no built qorbms found)" >&2
  exit 2
fi
exe="$(readlink -f "$exe")"
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is missing: apt-get install xvfb" >&2
  exit 2
fi
idle_seconds="${IDLE_SECONDS:-10}"

work="$(mktemp -d /tmp/qorbms-measure.XXXXXX)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# Present but empty: no first-start message boxes (an empty Version.dat is the discrete
# edition, exactly as after a first start).
: >ParaRecord.dat
: >Version.dat

export QORBMS_EXE="$exe" QORBMS_WORK="$work" IDLE_SECONDS="$idle_seconds"
xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
set -euo pipefail
exe="$QORBMS_EXE"; work="$QORBMS_WORK"
cd "$work"

wakeups() {  # voluntary + involuntary context switches of every thread of process $1
  local total=0 f v n
  for f in /proc/"$1"/task/*/status; do
    v=$(awk "/^voluntary_ctxt_switches/ {print \$2}" "$f" 2>/dev/null || echo 0)
    n=$(awk "/^nonvoluntary_ctxt_switches/ {print \$2}" "$f" 2>/dev/null || echo 0)
    total=$((total + ${v:-0} + ${n:-0}))
  done
  echo "$total"
}

for run in 1 2; do
  start=$(date +%s%N)
  out=$(QORBMS_STARTUP_PROBE=1 "$exe" --data-dir "$work" 2>/dev/null)
  shown=$(sed -n "s/^shown_ns=\([0-9]*\).*/\1/p" <<<"$out")
  rss=$(sed -n "s/.*rss=\"\([^\"]*\)\".*/\1/p" <<<"$out")
  if [ -z "$shown" ]; then echo "start $run: no window reported"; exit 1; fi
  echo "start $run: window shown after $(( (shown - start) / 1000000 )) ms, VmRSS $rss"
done

"$exe" simulate --baud 115200 >"$work/sim.out" 2>"$work/sim.err" &
sim=$!
for _ in $(seq 50); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
device=$(head -n1 "$work/sim.out" | grep -o "/dev/[^ ]*" || true)
if [ -z "$device" ]; then echo "the virtual module did not start"; kill "$sim"; exit 1; fi
printf "[CommSeting]\r\ncommset=%s\r\nbaudrate=115200\r\n" "$device" >"$work/ParaSeting.ini"

QORBMS_STARTUP_PROBE=open "$exe" --data-dir "$work" >"$work/win.out" 2>/dev/null &
win=$!
for _ in $(seq 100); do grep -q "^port_open=" "$work/win.out" 2>/dev/null && break; sleep 0.1; done
if ! grep -q "^port_open=1" "$work/win.out"; then
  echo "the window did not open $device"; kill "$win" "$sim"; exit 1
fi
sleep 1
before=$(wakeups "$win")
sleep "$IDLE_SECONDS"
after=$(wakeups "$win")
rss_idle=$(awk "/^VmRSS/ {print \$2, \$3}" /proc/"$win"/status)
kill "$win" "$sim" 2>/dev/null || true
wait "$win" "$sim" 2>/dev/null || true
echo "port open on $device, idle ${IDLE_SECONDS} s: $((after - before)) wake-ups (switches $before -> $after)," \
     "$(awk -v d=$((after - before)) -v s="$IDLE_SECONDS" "BEGIN {printf \"%.1f\", d / s}") per second, VmRSS $rss_idle"
'
