#!/usr/bin/env bash
# Every shared object in the LV2 bundle exports the LV2 entry points and nothing else: a stray
# C++ symbol could bind to another plug-in's copy of the same code in the host's process.
set -uo pipefail
bundle=$1
status=0
shopt -s nullglob
objects=("$bundle"/*.so)
[ ${#objects[@]} -gt 0 ] || { echo "no shared object in $bundle"; exit 1; }
for so in "${objects[@]}"; do
    symbols=$(nm -D --defined-only "$so" | awk '{ print $NF }' | sort)
    extra=$(echo "$symbols" | grep -v -x -E 'lv2_descriptor|lv2ui_descriptor')
    if [ -n "$extra" ]; then
        echo "$so exports $(echo "$extra" | wc -l) symbols besides the LV2 entry points, e.g.:"
        echo "$extra" | head -10
        status=1
    elif ! echo "$symbols" | grep -q -x lv2_descriptor; then
        echo "$so does not export lv2_descriptor"
        status=1
    else
        echo "$so exports only: $(echo $symbols)"
    fi
done
exit $status
