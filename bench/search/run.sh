#!/usr/bin/env bash
# Runs the search benchmarks from the given build folder: (a) the search against find and against
# find piped to a trailer-reading script, (b) the result list's fill, (c) the audio thread during a
# search. Each prints its figure on its last line; the last line of all sums them up.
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
speedup=$(echo "$a" | tail -n 1)
echo "search: ${ratio##*: } x find alone (<= 2), ${speedup##*: } x faster than find | python3 (>= 3), fill ${b##*: } (< 150 ms), audio period cost and underruns ${c##*: } (within 10%, 0)"
