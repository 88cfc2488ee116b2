#!/usr/bin/env bash
# Builds the Debian package quellmar_<version>_<arch>.deb: a Release build of everything in the
# build folder, then CPack's DEB generator. Prints the package's path on the last line.
#
#   scripts/package.sh                the machine's own architecture, in build/
#   scripts/package.sh --arch arm64   cross-built for 64-bit ARM, in build-arm64/
#
# QUELLMAR_BUILD_DIR names another build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

toolchain=()
build_default="$root/build"
case "${1:-}" in
    "") ;;
    --arch)
        [ "${2:-}" = arm64 ] || { echo "package.sh: the only other architecture is arm64" >&2; exit 2; }
        toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake")
        build_default="$root/build-arm64" ;;
    *) echo "usage: package.sh [--arch arm64]" >&2; exit 2 ;;
esac
build="${QUELLMAR_BUILD_DIR:-$build_default}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${toolchain[@]}" >/dev/null
cmake --build "$build" -j "${QUELLMAR_JOBS:-$(nproc)}"
(cd "$build" && cpack -G DEB --config CPackConfig.cmake >/dev/null)

# The architecture the package was made for: a cross build names its own.
arch=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb="$build/package/quellmar_$(cat "$root/VERSION")_${arch:-$(dpkg --print-architecture)}.deb"
[ -f "$deb" ] || { echo "package.sh: $deb was not made" >&2; exit 1; }
echo "$deb"
