#!/usr/bin/env bash
# Runs the result-list benchmark from the given build folder: the tree of 150,000 mp3 files is
# written by one process and searched, listed and sorted by another, so that writing it weighs on
# no figure. The last line holds the figures with their targets.
set -euo pipefail
build=${1:?usage: run.sh <builddir>}
bin=$build/bin/bench_results
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
"$bin" make "$work" >/dev/null
"$bin" measure "$work"
