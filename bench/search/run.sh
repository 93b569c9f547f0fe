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
# Runs one part, shows its report on the standard error (on the caller's own descriptor: a file
# opened again by name would be written from its start) and keeps its last line in $last.
run_part() {
    local out
    out=$("$@")
    printf '%s\n' "$out" >&2
    last=${out##*$'\n'}
}
echo "(a) search against find"
run_part "$bin" walk "$work"
a=$last
echo "(b) result list"
run_part "$bin" fill "$work"
b=$last
echo "(c) audio during the search (output paced by SDL's disk driver into /dev/null)"
run_part env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$bin" audio "$work"
c=$last
# Each ends with the load average at its end; the last line keeps the last one.
echo "${a%; load average*}; ${b%; load average*}; $c"
