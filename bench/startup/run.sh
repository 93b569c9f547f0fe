#!/usr/bin/env bash
# Start-up from exec to the first painted frame: the program's executable against a bare Qt window
# of the same size, in pairs, on the display the caller gives (one Xvfb of its own without one).
# The last line is the ratio with its target.
# Usage: bench/startup/run.sh <build folder>
set -euo pipefail
build=${1:?usage: run.sh <builddir>}
source "$(dirname "$0")/../support/window_run.sh"
"$build/bin/bench_startup" "$build/program/kelvane" "$build/bin/bench_bare_window" "$work" \
    "${KELVANE_BENCH_PAIRS:-7}"
