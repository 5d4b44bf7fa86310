#!/usr/bin/env bash
# Set-up, build and start Velmo (on the embedded DEMO store, made on first run).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/setup.sh"
# Only the program and its tools: the tests and benchmarks are built by test.sh.
velmo_build "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release --target program

BIN="$ROOT/build/release/Velmo"
if [ -x "$ROOT/scripts/demo-store.sh" ]; then
  "$ROOT/scripts/demo-store.sh" "$ROOT/build/release"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display. For screenshots and automation, Velmo runs under a virtual display with:"
  echo "  xvfb-run -s '-screen 0 1280x1024x24' $BIN"
  exit 0
fi
exec "$BIN"
