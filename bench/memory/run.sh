#!/usr/bin/env bash
# Resident memory of the real program with two 10-minute mp3 on the decks, on the display the caller
# gives (one Xvfb of its own without one). The last line is the figure with its target.
# Usage: bench/memory/run.sh <build folder>
set -euo pipefail
build=${1:?usage: run.sh <builddir>}
source "$(dirname "$0")/../support/window_run.sh"
"$build/program/bench_memory" make "$work"
"$build/program/bench_memory" measure "$work" 2>"$work/stderr.txt" || { cat "$work/stderr.txt"; exit 1; }
