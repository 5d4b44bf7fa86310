#!/usr/bin/env bash
# Fuzzes the program's readers with clang's libFuzzer under AddressSanitizer
# and UBSan (not part of the test command). Each target starts from its seed
# corpus in fuzz/corpus/<target>; new inputs go to build/fuzz/corpus/<target>,
# crashes to build/fuzz/crashes/<target>. Copy a crash into the seed corpus:
# the regular tests replay every seed, so the case stays fixed.
#
#   bash scripts/fuzz.sh [seconds per target, default 60] [target ...]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/setup.sh"

seconds="${1:-60}"
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=("${VELMO_FUZZ_TARGETS[@]}")
fi

BUILD="$ROOT/build/fuzz"
velmo_fuzz_build "$BUILD" "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 QT_QPA_PLATFORM=offscreen
status=0
for t in "${targets[@]}"; do
  echo "== fuzz_$t for ${seconds}s"
  mkdir -p "$BUILD/corpus/$t" "$BUILD/crashes/$t"
  "$BUILD/fuzz_$t" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -artifact_prefix="$BUILD/crashes/$t/" "$BUILD/corpus/$t" "$ROOT/fuzz/corpus/$t" || status=1
done
exit $status
