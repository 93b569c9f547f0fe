#!/usr/bin/env bash
# The real program's CPU idle (30 s) and playing one mp3 against mpg123 (30 s), on the display the
# caller gives (one Xvfb of its own without one). The last line gives both with their targets.
# Usage: bench/cpu/run.sh <build folder>
set -euo pipefail
source "$(dirname "$0")/../support/display.sh"
build=${1:?usage: run.sh <builddir>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$build/program/bench_cpu" make "$work"
"$build/program/bench_cpu" measure "$work" 2>"$work/stderr.txt" || { cat "$work/stderr.txt"; exit 1; }
