#!/usr/bin/env bash
# Set-up, build and run for Tavolin and Ostrevy on Debian 12.
#   scripts/dev.sh tavolin | ostrevy   install what is missing, build, start the program
#   scripts/dev.sh test                install what is missing, build, run the whole test suite
#   scripts/dev.sh build               install what is missing, build
set -euo pipefail

racine=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${CLIP_BUILD_DIR:-$racine/build}

paquets=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-translations-l10n fonts-liberation2
  libsdl2-dev libasound2-dev
  nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  minimodem sox
  libsndfile1-dev libspandsp-dev espeak-ng bsdutils
  clang libclang-rt-14-dev
)

installer() {
  local manquants=()
  for p in "${paquets[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || manquants+=("$p")
  done
  [ ${#manquants[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installation : ${manquants[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=600 "${manquants[@]}"
}

construire() {
  local opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  [ "${CI:-}" = true ] && opts+=(-DCLIP_WERROR=ON)
  cmake -S "$racine" -B "$build" "${opts[@]}" >/dev/null
  cmake --build "$build" -j "$(nproc)"
}

cmd=${1:-tavolin}
case "$cmd" in
  tavolin|ostrevy)
    installer; construire
    exec "$build/bin/$cmd" ;;
  test)
    installer; construire
    cd "$build" && exec ctest --output-on-failure --timeout 300 -j "$(nproc)" ;;
  build)
    installer; construire ;;
  *)
    echo "usage : $0 {tavolin|ostrevy|test|build}" >&2; exit 2 ;;
esac
