#!/usr/bin/env bash
# Start-up to the first painted frame of the main window under Xvfb (target: 300 ms or less).
# Runs the start-up several times, each in a fresh process, and prints the median last.
# Usage: bench/startup/run.sh <build folder>
set -euo pipefail
build=$1
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
unset QT_QPA_PLATFORM
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cat >"$work/runs.sh" <<INSIDE
for i in 1 2 3 4 5 6 7; do "$build/program/bench_startup"; done
INSIDE
times=$(xvfb-run -a -s "-screen 0 1920x1080x24" bash "$work/runs.sh" 2>/dev/null)
echo "start-up to first frame (ms), per run: $(echo $times)"
median=$(printf '%s\n' $times | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "startup_first_frame_ms $median"
