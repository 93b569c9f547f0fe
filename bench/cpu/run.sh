#!/usr/bin/env bash
# The real program's CPU idle (30 s) and playing one mp3 against mpg123 (30 s), under an Xvfb of its
# own (whatever DISPLAY says). The last line gives both with their targets.
# Usage: bench/cpu/run.sh <build folder>
set -euo pipefail
build=${1:?usage: run.sh <builddir>}
window_display=xvfb
source "$(dirname "$0")/../support/window_run.sh"
"$build/program/bench_cpu" make "$work"
"$build/program/bench_cpu" measure "$work" 2>"$work/stderr.txt" || { cat "$work/stderr.txt"; exit 1; }
