#!/usr/bin/env bash
# The built CLAP file in a real host's loader: Qtractor's plug-in scanner (packaged with Qtractor,
# which hosts CLAP) opens it out of process, instantiates the plug-in and prints what it found.
# Appends one line to $QUELLMAR_SUMMARY. Takes under a second.
set -uo pipefail

root="${QUELLMAR_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}"
build="${QUELLMAR_BUILD_DIR:-$root/build}"
summary="${QUELLMAR_SUMMARY:-/dev/null}"
file="$build/Quellmar_artefacts/Release/CLAP/Quellmar.clap"
scanner=$(ls /usr/lib/*/qtractor/qtractor_plugin_scan 2> /dev/null | head -n 1)

report() {    # report STATUS DETAIL
    echo "clap hosts: qtractor scanner: $1${2:+ ($2)}" | tee -a "$summary"
}

[ -x "$scanner" ] || { report FAILED "no qtractor_plugin_scan: bash scripts/install-deps.sh"; exit 1; }
[ -f "$file" ] || { report FAILED "no $file: build Quellmar_CLAP first"; exit 1; }

# One line per plug-in: type|name|audio in:out|midi in:out|controls in:out|flags|file|index|id hash.
line=$(echo "CLAP:$file" | timeout 30 "$scanner" 2> /dev/null)
IFS='|' read -r type name audio midi controls flags path index _ <<< "$line"

# Stereo in and out, no MIDI, our three parameters, an editor (EXT) and real-time safe (RT).
if [ "$type|$name|$audio|$midi|$controls|$path|$index" = "CLAP|Quellmar|2:2|0:0|3:0|$file|0" ] \
   && [[ ",$flags," == *",EXT,"* ]] && [[ ",$flags," == *",RT,"* ]]; then
    report ok "$name: audio $audio, midi $midi, parameters $controls, flags $flags"
    exit 0
fi

report FAILED "scanner printed: ${line:-nothing}"
exit 1
