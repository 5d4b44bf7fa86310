#!/usr/bin/env bash
# Set-up, build and every test: the release build's whole suite, then the core
# libraries' suite again under AddressSanitizer and UBSan, then the fuzz
# programs built and run over their seeds. Non-zero when a test fails.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/setup.sh"
velmo_build "$ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -DVELMO_WERROR=ON

export QT_QPA_PLATFORM=offscreen
status=0
echo "== tests (release build)"
ctest --test-dir "$ROOT/build/release" --output-on-failure -j "$JOBS" --timeout 300 || status=1

echo "== core tests under AddressSanitizer and UBSan"
velmo_build "$ROOT/build/asan" -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DVELMO_SANITIZE=ON -DVELMO_CORE_ONLY=ON -DVELMO_BENCH=OFF
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$ROOT/build/asan" --output-on-failure -j "$JOBS" --timeout 600 || status=1

# The fuzz programs are built by clang, which nothing else uses: built here,
# and each run once over its seeds, so that they cannot rot unseen.
echo "== fuzz programs (clang, libFuzzer) over their seed corpora"
if velmo_fuzz_build "$ROOT/build/fuzz"; then
  for t in "${VELMO_FUZZ_TARGETS[@]}"; do
    ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen \
      "$ROOT/build/fuzz/fuzz_$t" -runs=0 "$ROOT/fuzz/corpus/$t" >"$ROOT/build/fuzz/seeds_$t.log" 2>&1 \
      || { echo "fuzz_$t failed on its seeds (build/fuzz/seeds_$t.log)"; status=1; }
  done
else
  status=1
fi

exit $status
