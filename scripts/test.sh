#!/usr/bin/env bash
# Set-up, build and every test: the release build's whole suite, then the core
# libraries' suite again under AddressSanitizer and UBSan. Non-zero when a test fails.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/setup.sh"
velmo_build "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release

export QT_QPA_PLATFORM=offscreen
status=0
echo "== tests (release build)"
ctest --test-dir "$ROOT/build/release" --output-on-failure -j "$JOBS" --timeout 300 || status=1

echo "== core tests under AddressSanitizer and UBSan"
velmo_build "$ROOT/build/asan" -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DVELMO_SANITIZE=ON -DVELMO_CORE_ONLY=ON -DVELMO_BENCH=OFF
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$ROOT/build/asan" --output-on-failure -j "$JOBS" --timeout 600 || status=1

exit $status
