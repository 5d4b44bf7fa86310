#!/usr/bin/env bash
# Makes the embedded demo store on first run and registers its net service
# name DEMO: users DEMO (password "demo", may read the DBA views) and DEMO2
# (password "demo2", a second schema), then runs sql/demo/*.sql as DEMO.
# These passwords are the demo's documented defaults; never use them for
# anything else. Usage: scripts/demo-store.sh BUILD_DIR
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/release}"
TOOL="$BUILD/velmo_store"
STORE="${XDG_DATA_HOME:-$HOME/.local/share}/Mirtal/Velmo/stores/DEMO"

if [ ! -x "$TOOL" ]; then
  echo "velmo_store is not built in $BUILD; no demo store made."
  exit 0
fi

if [ ! -f "$STORE/store.db" ]; then
  echo "Making the demo store in $STORE"
  # Built beside its place and moved there when complete, so that a failed
  # first run never leaves a half-made store behind.
  WORK="$STORE.new.$$"
  rm -rf "$WORK"
  trap 'rm -rf "$WORK"' EXIT
  "$TOOL" create "$WORK"
  # printf is a shell builtin: the passwords never appear on a command line.
  printf 'demo\n' | "$TOOL" adduser "$WORK" DEMO --dba
  printf 'demo2\n' | "$TOOL" adduser "$WORK" DEMO2
  shopt -s nullglob
  for script in "$ROOT"/sql/demo/*.sql; do
    printf 'demo\n' | "$TOOL" run "$WORK" DEMO "$script" || echo "Some statements of $script failed (see above)."
  done
  rm -rf "$STORE"
  mv "$WORK" "$STORE"
  trap - EXIT
fi

# The net service name is registered on every run (the services file may be new).
"$TOOL" register DEMO "$STORE" > /dev/null
