#!/usr/bin/env bash
# Builds the Debian package quellmar_<version>_<arch>.deb: a Release build of everything in the
# build folder, then CPack's DEB generator. Prints the package's path on the last line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${QUELLMAR_BUILD_DIR:-$root/build}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "${QUELLMAR_JOBS:-$(nproc)}"
(cd "$build" && cpack -G DEB --config CPackConfig.cmake >/dev/null)

deb="$build/package/quellmar_$(cat "$root/VERSION")_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "package.sh: $deb was not made" >&2; exit 1; }
echo "$deb"
