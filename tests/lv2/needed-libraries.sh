#!/usr/bin/env bash
# The LV2 audio side needs nothing beyond the C and C++ runtime (and zlib, which the framework's
# core module links): no GUI, graphics or image library, so headless hosts without them load it.
set -uo pipefail
binary=$1
allowed='libstdc\+\+\.so\.6|libm\.so\.6|libgcc_s\.so\.1|libc\.so\.6|libz\.so\.1'
needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "no NEEDED entries read from $binary"; exit 1; }
extra=$(echo "$needed" | grep -v -x -E "$allowed")
echo "$binary needs: $(echo $needed)"
if [ -n "$extra" ]; then
    echo "beyond the runtimes: $(echo $extra)"
    exit 1
fi
