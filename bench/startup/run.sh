#!/usr/bin/env bash
# Start-up from exec to the first painted frame: the program's executable against a bare Qt window
# of the same size, in pairs, on the display the caller gives (one Xvfb of its own without one).
# The last line is the ratio with its target.
# Usage: bench/startup/run.sh <build folder>
set -euo pipefail
source "$(dirname "$0")/../support/display.sh"
build=${1:?usage: run.sh <builddir>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Nothing of the user's own settings or data is read or written.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$build/bin/bench_startup" "$build/program/kelvane" "$build/bin/bench_bare_window" "$work" \
    "${KELVANE_BENCH_PAIRS:-7}"
