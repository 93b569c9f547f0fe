#!/usr/bin/env bash
# Runs the long-list benchmark from the given build folder; its last line holds the figures.
set -euo pipefail
build=${1:?usage: run.sh <builddir>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$build/bin/bench_lists" "$work"
