#!/usr/bin/env bash
# Runs the audio benchmarks from the given build folder: (a) offline render against ffmpeg,
# (b) mixing cost per period, (d) resident memory with two long mp3s. Each prints its figure on its
# last line; the last line of all sums them up.
set -euo pipefail
build=${1:?usage: run.sh <builddir>}
bin=$build/bin/bench_audio
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin" make "$work" >/dev/null
echo "(a) offline render"
a=$("$bin" render "$work" | tee /dev/stderr | tail -n 1)
echo "(b) mixing cost"
b=$("$bin" mixcost "$work" | tee /dev/stderr | tail -n 1)
echo "(d) resident memory"
d=$("$bin" memory "$work" | tee /dev/stderr | tail -n 1)
echo "audio: ${a##*: } render ratio, ${b##*: } of a period, ${d##*: } resident"
