#!/usr/bin/env bash
# The real program's CPU idle (30 s) and playing one mp3 against mpg123 (30 s), on the display the
# caller gives (one Xvfb of its own without one). The last line gives both with their targets.
# Usage: bench/cpu/run.sh <build folder>
set -euo pipefail
build=${1:?usage: run.sh <builddir>}
source "$(dirname "$0")/../support/window_run.sh"
"$build/program/bench_cpu" make "$work"
"$build/program/bench_cpu" measure "$work" 2>"$work/stderr.txt" || { cat "$work/stderr.txt"; exit 1; }
