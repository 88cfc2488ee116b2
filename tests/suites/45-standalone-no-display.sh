#!/usr/bin/env bash
# Starts the Standalone build with no display to be had (DISPLAY unset, and DISPLAY naming a
# display nobody serves): each must end at once with exit status 1 and one line saying why,
# not crash. Takes about a second.
set -uo pipefail

root=${QUELLMAR_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
build=${QUELLMAR_BUILD_DIR:-$root/build}
summary_file=${QUELLMAR_SUMMARY:-/dev/null}
app="$build/Quellmar_artefacts/Release/Standalone/Quellmar"

summary() { echo "standalone without a display: $*" >> "$summary_file"; }
[ -x "$app" ] || { echo "FAILED: no Standalone build at $app" >&2; summary "FAILED, no build"; exit 1; }

failed=0
check() {   # name, then the environment changes to start it with
    local name=$1 err status
    shift
    err=$(env "$@" timeout 20 "$app" 2>&1 > /dev/null)
    status=$?
    if [ "$status" = 1 ] && [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] && [[ "$err" == *"cannot open the display"* ]]; then
        echo "ok: $name: exit 1, \"$err\""
    else
        echo "FAILED: $name: exit $status, said: $err" >&2
        failed=1
    fi
}

check "DISPLAY unset" -u DISPLAY
check "DISPLAY=:9999 (no server)" DISPLAY=:9999

if [ "$failed" = 0 ]; then summary "2 cases passed"; else summary "FAILED"; fi
exit "$failed"
