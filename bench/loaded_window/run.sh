#!/usr/bin/env bash
# The real window dragged through the display's pointer (xdotool) and its VU needles watched, quiet
# and beside 8 busy loops, on the display the caller gives (one Xvfb of its own without one).
# Usage: bench/loaded_window/run.sh <build folder>
set -euo pipefail
build=${1:?usage: run.sh <builddir>}
window_display=either
source "$(dirname "$0")/../support/window_run.sh"
"$build/program/bench_loaded_window" make "$work"
"$build/program/bench_loaded_window" measure "$work" 2>"$work/stderr.txt" || { cat "$work/stderr.txt"; exit 1; }
