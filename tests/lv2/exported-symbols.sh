#!/usr/bin/env bash
# Every shared object in the LV2 bundle exports one LV2 entry point and nothing else: a stray
# C++ symbol could bind to another plug-in's copy of the same code in the host's process. The
# audio side is the binary with lv2_descriptor, the editor the one with lv2ui_descriptor.
set -uo pipefail
bundle=$1
status=0
shopt -s nullglob
objects=("$bundle"/*.so)
[ ${#objects[@]} -gt 0 ] || { echo "no shared object in $bundle"; exit 1; }
entries=""
for so in "${objects[@]}"; do
    symbols=$(nm -D --defined-only "$so" | awk '{ print $NF }' | sort)
    if [ "$symbols" != lv2_descriptor ] && [ "$symbols" != lv2ui_descriptor ]; then
        echo "$so exports $(echo "$symbols" | wc -l) symbols, not one LV2 entry point, e.g.:"
        echo "$symbols" | head -10
        status=1
    else
        echo "$so exports only: $symbols"
        entries="$entries $symbols"
    fi
done
for entry in lv2_descriptor lv2ui_descriptor; do
    count=$(echo $entries | tr ' ' '\n' | grep -c -x $entry)
    [ "$count" = 1 ] || { echo "$count binaries export $entry, expected 1"; status=1; }
done
exit $status
