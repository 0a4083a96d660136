#!/usr/bin/env bash
# Set-up, build and run for Tavolin and Ostrevy on Debian 12.
#   scripts/dev.sh tavolin | ostrevy   install what is missing, build, start the program
#   scripts/dev.sh test                install what is missing, build, run the whole test suite
#   scripts/dev.sh build               install what is missing, build
#   scripts/dev.sh paquet              install what is missing, build with Debian's flags in
#                                      build-paquet/, make the .deb there and check it with lintian
set -euo pipefail

racine=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${CLIP_BUILD_DIR:-$racine/build}

paquets=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-translations-l10n fonts-liberation2
  libsdl2-dev libasound2-dev
  nlohmann-json3-dev libphonenumber-dev libsqlite3-dev libmosquitto-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsndfile1-dev libspandsp-dev libsamplerate0-dev libvorbis-dev libogg-dev libfftw3-dev
  minimodem sox
  pulseaudio pulseaudio-utils mosquitto mosquitto-clients
  xvfb openbox xdotool x11-utils x11-apps imagemagick dbus dbus-x11 dunst libnotify-bin trayer
  espeak-ng bsdutils
  clang libclang-rt-14-dev
  dpkg-dev file man-db bash-completion desktop-file-utils
)

# Installs the list above, and the packages named as arguments.
installer() {
  local manquants=()
  for p in "${paquets[@]}" "$@"; do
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

# CI also builds the Release type, the packagers' build, warnings as errors;
# its tests are those of the RelWithDebInfo tree.
construire_release() {
  [ "${CI:-}" = true ] || return 0
  local release=${CLIP_BUILD_RELEASE_DIR:-$racine/build-release}
  cmake -S "$racine" -B "$release" -DCMAKE_BUILD_TYPE=Release -DCLIP_WERROR=ON >/dev/null
  cmake --build "$release" -j "$(nproc)"
}

# CI also builds both fuzz targets with clang (sanitizers on) and runs each for a short while over its
# kept inputs, so that a clang-only build error or a crash on a kept input cannot come back unseen.
fuzzer_bref() {
  [ "${CI:-}" = true ] || return 0
  local fuzz=${CLIP_BUILD_FUZZ_DIR:-$racine/build-fuzz}
  CC=clang CXX=clang++ cmake -S "$racine" -B "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLIP_FUZZ=ON \
    -DCLIP_BENCH=OFF -DCLIP_WERROR=ON >/dev/null
  cmake --build "$fuzz" -j "$(nproc)" --target fuzz_analyse fuzz_recepteur
  local corpus
  corpus=$(mktemp -d)
  mkdir -p "$corpus/analyse" "$corpus/recepteur"
  "$fuzz/bin/fuzz_analyse" -max_total_time="${CLIP_FUZZ_SECONDES:-60}" -timeout=25 -rss_limit_mb=2048 \
    -max_len=200000 -artifact_prefix="$fuzz/" -print_final_stats=1 "$corpus/analyse" "$racine/fuzz/regressions" 2>&1 | grep -v -E '^(#[0-9]+|Error [A-Z0-9] : |"|\s*NEW_FUNC|###)' | tail -n 40
  "$fuzz/bin/fuzz_recepteur" -max_total_time="${CLIP_FUZZ_SECONDES:-60}" -timeout=25 -rss_limit_mb=2048 \
    -max_len=65536 -artifact_prefix="$fuzz/" -print_final_stats=1 "$corpus/recepteur" "$racine/fuzz/receiver/regressions" 2>&1 | grep -v -E '^(#[0-9]+|Error [A-Z0-9] : |"|\s*NEW_FUNC|###)' | tail -n 40
  rm -rf "$corpus"
}

cmd=${1:-tavolin}
case "$cmd" in
  tavolin|ostrevy)
    installer; construire
    exec "$build/bin/$cmd" ;;
  test)
    installer; construire; construire_release; fuzzer_bref
    cd "$build" && exec ctest --output-on-failure --timeout 300 -j "$(nproc)" ;;
  build)
    installer; construire ;;
  paquet)
    installer lintian
    # Debian's hardening flags (dpkg-buildflags), in a build folder of their own.
    build=${CLIP_BUILD_DIR:-$racine/build-paquet}
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
      LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" construire
    rm -f "$build"/*.deb
    (cd "$build" && cpack -G DEB)
    deb=$(ls "$build"/*.deb)
    lintian --info --fail-on error "$deb"
    echo "Paquet : $deb" ;;
  *)
    echo "usage : $0 {tavolin|ostrevy|test|build|paquet}" >&2; exit 2 ;;
esac
