#!/usr/bin/env bash
# Resident memory of the real program with two 10-minute mp3 on the decks, on the display the caller
# gives (one Xvfb of its own without one). The last line is the figure with its target.
# Usage: bench/memory/run.sh <build folder>
set -euo pipefail
source "$(dirname "$0")/../support/display.sh"
build=${1:?usage: run.sh <builddir>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$build/program/bench_memory" make "$work"
"$build/program/bench_memory" measure "$work" 2>"$work/stderr.txt" || { cat "$work/stderr.txt"; exit 1; }
