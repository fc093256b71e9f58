#!/usr/bin/env bash
# Sets everything up, builds, and starts qorbms with its built-in virtual module.
# The tool runs in a folder outside the source tree: $QORBMS_HOME (default ~/qorbms-demo).
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
"$src/scripts/setup.sh"
"$src/scripts/build.sh" dev
home="${QORBMS_HOME:-$HOME/qorbms-demo}"
mkdir -p "$home"
cd "$home"
exe="$src/build/dev/src/app/qorbms"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "No display found (DISPLAY is not set). Run the window under a virtual X server:"
  echo "  xvfb-run -a $exe --demo --data-dir $home"
  echo "or start only the virtual module, which any serial program can open:"
  echo "  $exe simulate"
  exit 1
fi
exec "$exe" --demo --data-dir "$home" "$@"
