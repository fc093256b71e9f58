#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite through CTest.
# Usage: scripts/test.sh [preset]   (dev by default; ci adds warnings as errors)
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
preset="${1:-dev}"
"$src/scripts/setup.sh"
"$src/scripts/build.sh" "$preset"
cd /tmp
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$src/build/$preset" --output-on-failure -j2 --timeout 300
