#!/usr/bin/env bash
# Runs the recording benchmark from the given build folder; its last line is the figure.
set -euo pipefail
build=${1:?usage: run.sh <builddir>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$build/bin/bench_recording" "$work"
