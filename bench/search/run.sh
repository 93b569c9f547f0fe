#!/usr/bin/env bash
# Runs the search benchmarks from the given build folder: (a) the search against find and against
# find piped to a trailer-reading script, (b) the result list's fill, (c) the audio thread during a
# search. Each prints its figure on its last line; the last line of all gives them with their
# targets and the load average, as every benchmark ends.
set -euo pipefail
build=${1:?usage: run.sh <builddir>}
bin=$build/bin/bench_search
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
"$bin" make "$work" >/dev/null
echo "(a) search against find"
a=$("$bin" walk "$work" | tee /dev/stderr | tail -n 2)
echo "(b) result list"
b=$("$bin" fill "$work" | tee /dev/stderr | tail -n 1)
echo "(c) audio during the search (output paced by SDL's disk driver into /dev/null)"
c=$(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$bin" audio "$work" | tee /dev/stderr | tail -n 1)
ratio=$(echo "$a" | head -n 1)
ratio=${ratio##*: }
speedup=$(echo "$a" | tail -n 1)
speedup=${speedup##*: }
fill=${b##*: }
fill=${fill% ms}
period=${c##*: }
period=${period%%%*}
underruns=${c##*, }
# "<figure> (target <op> <target>): target met" or "target not met", as the other benchmarks end.
verdict() {
    awk -v x="$1" -v op="$2" -v t="$3" -v unit="$4" 'BEGIN {
        ok = op == ">=" ? x >= t : x <= t
        printf "%s%s (target %s %s%s): %s", x, unit, op, t, unit, ok ? "target met" : "target not met"
    }'
}
load=$(cut -d ' ' -f 1 /proc/loadavg)
echo "search against find alone: $(verdict "$ratio" "<=" 2 x); speed-up over find | python3: $(verdict "$speedup" ">=" 3 x); result list fill: $(verdict "$fill" "<=" 150 " ms"); audio period cost during the search: $(verdict "$period" "<=" 10 %); underruns during the search: $(verdict "$underruns" "<=" 0 ""); load average $load"
