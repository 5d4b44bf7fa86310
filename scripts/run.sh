#!/usr/bin/env bash
# Set-up, build and start Velmo (on the embedded DEMO store, made on first run).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/setup.sh"

BIN="$ROOT/build/release/Velmo"
if [ -x "$ROOT/scripts/demo-store.sh" ]; then
  "$ROOT/scripts/demo-store.sh" "$ROOT/build/release"
fi
if [ ! -x "$BIN" ]; then
  echo "Everything is built; the program has no window yet (no program entry is built)."
  exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display. Start Velmo under a virtual display with:"
  echo "  xvfb-run -s '-screen 0 1280x1024x24' $BIN"
  exit 0
fi
exec "$BIN"
