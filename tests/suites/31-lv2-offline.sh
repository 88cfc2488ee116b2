#!/usr/bin/env bash
# The built LV2 bundle in the offline LV2 hosts of Debian: lv2apply, lv2file, lv2proc and ecasound
# each run a stereo WAV through it at width -1, 0, 0.7 and switched off, and each output must be
# bit-exact to quellmar-render at the same settings and block size. lv2bench must run it.
# Appends one line per host to $QUELLMAR_SUMMARY. Takes about 10 s.
set -uo pipefail

root="${QUELLMAR_ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}"
build="${QUELLMAR_BUILD_DIR:-$root/build}"
summary="${QUELLMAR_SUMMARY:-/dev/null}"
lv2dir="$build/Quellmar_artefacts/Release/LV2"
render="$build/quellmar-render"
uri="https://tarnwick.audio/plugins/quellmar-2"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
report() {    # report NAME STATUS DETAIL
    echo "lv2 offline hosts: $1: $2${3:+ ($3)}" | tee -a "$summary"
    [ "$2" = ok ] || failed=1
}

for tool in lv2apply lv2file lv2proc ecasound lv2bench sox; do
    command -v "$tool" > /dev/null || { report tools FAILED "$tool missing: bash scripts/install-deps.sh"; exit 1; }
done
[ -f "$lv2dir/Quellmar.lv2/manifest.ttl" ] || { report bundle FAILED "no bundle in $lv2dir: build Quellmar_LV2 first"; exit 1; }
[ -x "$render" ] || { report render FAILED "no $render: build quellmar-render first"; exit 1; }

# Only the build's bundle is visible to the hosts, never an installed copy.
export LV2_PATH="$lv2dir"

# Two seconds of different material on each side, as 32-bit float, which every host keeps.
input="$work/input.wav"
sox -n -r 48000 -c 2 -b 32 -e floating-point "$input" synth 2 pinknoise sine 110 gain -6 2> /dev/null

samples() {    # samples WAV: the float samples alone, for a byte comparison
    sox "$1" -t f32 - 2> /dev/null
}

# host NAME BLOCK WIDTH ENABLED OUT: runs one host; BLOCK is the block size it processes in.
host() {
    local name=$1 width=$3 enabled=$4 out=$5
    case "$name" in
        lv2apply) lv2apply -i "$input" -o "$out" -c width "$width" -c enabled "$enabled" "$uri" ;;
        lv2file)  lv2file -i "$input" -o "$out" -b "$2" -p "width:$width" -p "enabled:$enabled" "$uri" ;;
        lv2proc)  lv2proc -i "$input" -o "$out" -n "$2" -c "width:$width" -c "enabled:$enabled" "$uri" ;;
        ecasound) ecasound -q -f:f32_le,2,48000 -b:"$2" -i "$input" -o "$out" -elv2:"$uri,$width,$enabled" ;;
    esac > "$work/$name.log" 2>&1
}

settings=("-1 1" "0 1" "0.7 1" "0.7 0")
# lv2apply runs one frame at a time; the others take a block size.
for entry in "lv2apply 1" "lv2file 512" "lv2proc 512" "ecasound 256"; do
    read -r name block <<< "$entry"
    problems=()
    for setting in "${settings[@]}"; do
        read -r width enabled <<< "$setting"
        label="width $width$([ "$enabled" = 0 ] && echo ", off")"
        expected="$work/render-$block-$width-$enabled.wav"
        if [ ! -f "$expected" ]; then
            "$render" "$input" "$expected" --width "$width" --enabled "$([ "$enabled" = 1 ] && echo on || echo off)" \
                --block "$block" --force > /dev/null || { problems+=("quellmar-render failed at $label"); continue; }
        fi
        out="$work/$name-$width-$enabled.wav"
        if ! host "$name" "$block" "$width" "$enabled" "$out" || [ ! -s "$out" ]; then
            cat "$work/$name.log"
            problems+=("no output at $label")
        elif ! cmp -s <(samples "$out") <(samples "$expected"); then
            problems+=("differs from quellmar-render at $label")
        fi
        # The input must differ from the output except where the law leaves it alone.
        if [ "$width" != 0 ] && [ "$enabled" = 1 ] && cmp -s <(samples "$out") <(samples "$input"); then
            problems+=("output equals input at $label")
        fi
    done
    if [ ${#problems[@]} -eq 0 ]; then
        report "$name" ok "bit-exact to quellmar-render --block $block at width -1, 0, 0.7 and switched off"
    else
        report "$name" FAILED "$(IFS=';'; echo "${problems[*]}")"
    fi
done

# lv2bench: runs the plug-in with its default control values and prints one line per plug-in.
if lv2bench -n 96000 -b 512 "$uri" > "$work/bench.txt" 2>&1 && grep -q "$uri" "$work/bench.txt"; then
    report "lv2bench" ok "$(grep "$uri" "$work/bench.txt" | tr -s ' \t' ' ')"
else
    cat "$work/bench.txt"
    report "lv2bench" FAILED "did not run the plug-in"
fi

exit $failed
