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

# The fuzzing compiler and its runtime, only for this command.
FUZZ_PACKAGES=(clang libclang-rt-dev)
missing=()
for p in "${FUZZ_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

seconds="${1:-60}"
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(itemlist textrecords ini savedsql layouts projectlist sqlsplit connstring dialect)
fi

BUILD="$ROOT/build/fuzz"
velmo_build "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVELMO_FUZZ=ON -DVELMO_SANITIZE=ON -DVELMO_CORE_ONLY=ON -DVELMO_BENCH=OFF \
  --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 QT_QPA_PLATFORM=offscreen
status=0
for t in "${targets[@]}"; do
  echo "== fuzz_$t for ${seconds}s"
  mkdir -p "$BUILD/corpus/$t" "$BUILD/crashes/$t"
  "$BUILD/fuzz_$t" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -artifact_prefix="$BUILD/crashes/$t/" "$BUILD/corpus/$t" "$ROOT/fuzz/corpus/$t" || status=1
done
exit $status
