#!/usr/bin/env bash
# Runs the search benchmarks from the given build folder: (a) the search against find and against
# find piped to a trailer-reading script, (b) the result list's fill, (c) the audio thread during a
# search. Each prints its verdicts on its last line; the last line of all joins them, with the
# load average at its end, as every benchmark ends.
set -euo pipefail
build=${1:?usage: run.sh <builddir>}
bin=$build/bin/bench_search
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
"$bin" make "$work" >/dev/null
echo "(a) search against find"
a=$("$bin" walk "$work" | tee -a /dev/stderr | tail -n 1)
echo "(b) result list"
b=$("$bin" fill "$work" | tee -a /dev/stderr | tail -n 1)
echo "(c) audio during the search (output paced by SDL's disk driver into /dev/null)"
c=$(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$bin" audio "$work" | tee -a /dev/stderr | tail -n 1)
# Each ends with the load average at its end; the last line keeps the last one.
echo "${a%; load average*}; ${b%; load average*}; $c"
