#!/usr/bin/env bash
# quellmar-render against sox on the same job: a 10-minute 48 kHz stereo float WAV widened to 0.5,
# which for sox is the equivalent fixed mid/side matrix (side gain 1 + 0.4w + 0.55w^2 on a wideband
# signal; the renderer's low band split only applies when narrowing). Then the batch mode: four
# 2.5-minute files rendered with --out-dir on one core and on two. Best of QUELLMAR_BENCH_RUNS
# (default 3) wall-clock and CPU times each; a benchmark, not a test. On a busy machine the
# wall-clock figures say more about the load than about the programs. The --plot row is the same
# render drawing its picture as well; the cost of the picture is the difference, and the
# picture's size is printed below the table.
#   benchmarks/render-vs-sox.sh [path/to/quellmar-render]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
renderer=${1:-$root/build/quellmar-render}
runs=${QUELLMAR_BENCH_RUNS:-3}
[ -x "$renderer" ] || { echo "no renderer at $renderer (build the quellmar-render target)" >&2; exit 1; }
command -v sox > /dev/null || { echo "sox is not installed (scripts/packages/renderer.txt)" >&2; exit 1; }

# In memory where there is room, so that the disk does not set the pace.
work=$(mktemp -d -p "${QUELLMAR_BENCH_TMP:-/dev/shm}" 2> /dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT

best() {   # "wall cpu": the best wall-clock and CPU (user + system) seconds of $runs runs
    local best_wall="" best_cpu="" line
    for _ in $(seq "$runs"); do
        line=$( { TIMEFORMAT='%R %U %S'; time "$@" > /dev/null 2>&1; } 2>&1 )
        read -r wall user system <<< "$line"
        cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')
        if [ -z "$best_wall" ] || awk -v t="$wall" -v b="$best_wall" 'BEGIN { exit !(t < b) }'; then best_wall=$wall; fi
        if [ -z "$best_cpu" ] || awk -v t="$cpu" -v b="$best_cpu" 'BEGIN { exit !(t < b) }'; then best_cpu=$cpu; fi
    done
    echo "$best_wall $best_cpu"
}

sox -q -n -r 48000 -b 32 -e floating-point -c 2 "$work/in.wav" synth 600 pinknoise pinknoise vol 0.5
seconds=600

# Width 0.5: side gain g = 1.3375; L' = (1+g)/2 L + (1-g)/2 R, and the mirror for R'.
a=1.16875 b=-0.16875
t_render=$(best "$renderer" "$work/in.wav" "$work/q.wav" --width 0.5 --force)
plots=false
if "$renderer" --help 2> /dev/null | grep -q -- --plot; then
    plots=true
    t_plot=$(best "$renderer" "$work/in.wav" "$work/q.wav" --width 0.5 --force --plot "$work/q.png")
    t_plot2=$(best "$renderer" "$work/in.wav" "$work/q.wav" --width 0.5 --force --plot "$work/q2.png" --plot-scale 2)
fi
t_sox=$(best sox -q "$work/in.wav" -b 32 -e floating-point "$work/s.wav" remix "1v$a,2v$b" "1v$b,2v$a")

for i in 1 2 3 4; do
    sox -q -n -r 48000 -b 32 -e floating-point -c 2 "$work/batch$i.wav" synth 150 pinknoise pinknoise vol 0.5
done
mkdir -p "$work/out"
batch=("$work"/batch?.wav --out-dir "$work/out" --width 0.5 --force)
if "$renderer" --version > /dev/null 2>&1; then
    t_one=$(best taskset -c 0 "$renderer" "${batch[@]}")
    t_two=$(best taskset -c 0,1 "$renderer" "${batch[@]}")
else
    # A renderer without batch mode: the four files one after the other.
    one_by_one() { for f in "$work"/batch?.wav; do "$renderer" "$f" "$work/out/$(basename "$f")" --width 0.5 --force; done; }
    t_one=$(best one_by_one)
    t_two=$t_one
fi

ratio() { awk -v s="$seconds" -v t="$1" 'BEGIN { printf "%.0f", s / t }'; }
row() {   # name, "wall cpu"
    read -r wall cpu <<< "$2"
    printf '%-40s %7.2f %7.2f %9s %9s\n' "$1" "$wall" "$cpu" "$(ratio "$wall")" "$(ratio "$cpu")"
}
printf 'load average before: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-40s %7s %7s %9s %9s\n' "10 min 48 kHz stereo float, width 0.5" "wall s" "CPU s" "x RT wall" "x RT CPU"
row "quellmar-render" "$t_render"
if $plots; then
    row "quellmar-render --plot" "$t_plot"
    row "quellmar-render --plot --plot-scale 2" "$t_plot2"
fi
row "sox remix (same matrix)" "$t_sox"
row "batch, 4 x 2.5 min, --out-dir, 1 core" "$t_one"
row "batch, 4 x 2.5 min, --out-dir, 2 cores" "$t_two"
printf 'batch speed-up on 2 cores (wall): %s\n' "$(awk -v a="${t_one%% *}" -v b="${t_two%% *}" 'BEGIN { printf "%.2f", a / b }')"
if $plots; then
    cost() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.1f %%", (b / a - 1) * 100 }'; }
    read -r wall cpu <<< "$t_render"
    read -r plot_wall plot_cpu <<< "$t_plot"
    printf -- '--plot costs (wall, CPU): %s, %s\n' "$(cost "$wall" "$plot_wall")" "$(cost "$cpu" "$plot_cpu")"
    printf 'picture sizes: %s bytes (1200 x 800), %s bytes (--plot-scale 2)\n' "$(stat -c %s "$work/q.png")" "$(stat -c %s "$work/q2.png")"
fi
