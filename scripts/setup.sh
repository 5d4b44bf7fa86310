#!/usr/bin/env bash
# Installs the Debian packages Velmo needs (when missing) and defines velmo_build.
# Sourced by run.sh and test.sh; safe to run again.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-translations-l10n libgl-dev
          libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev libsodium-dev libicu-dev
          libgmp-dev   # exact NUMBER arithmetic of the embedded store
          unixodbc-dev odbcinst libsqliteodbc    # the ODBC provider; its tests' driver
          fonts-ipafont-gothic xvfb xauth
          xdg-utils xterm    # opening folders and files; a terminal for the console tools
          clang libclang-rt-dev)   # the readers' libFuzzer programs (scripts/fuzz.sh; the tests build them)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

JOBS="${VELMO_JOBS:-$(nproc)}"

# velmo_build DIR [cmake options...] [--target T...]: configure once, then build
# everything, or only the targets named after --target.
velmo_build() {
  local dir="$1"; shift
  local options=() targets=()
  while (($#)); do
    if [ "$1" = "--target" ]; then shift; targets=("$@"); break; fi
    options+=("$1"); shift
  done
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja "${options[@]}"
  fi
  cmake --build "$dir" -j "$JOBS" ${targets[@]:+--target "${targets[@]}"}
}

# The readers' fuzz programs (fuzz_<target>), built with clang's libFuzzer
# under AddressSanitizer and UBSan in DIR.
VELMO_FUZZ_TARGETS=(itemlist textrecords ini savedsql layouts projectlist sqlsplit connstring dialect)
velmo_fuzz_build() {
  local dir="$1"; shift
  local targets=("$@")
  ((${#targets[@]})) || targets=("${VELMO_FUZZ_TARGETS[@]}")
  velmo_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVELMO_FUZZ=ON -DVELMO_SANITIZE=ON -DVELMO_CORE_ONLY=ON -DVELMO_BENCH=OFF \
    --target "${targets[@]/#/fuzz_}"
}
