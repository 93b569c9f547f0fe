#!/usr/bin/env bash
# Runs the sound-server benchmark from the given build folder (about 70 s); its last line is the figure.
set -euo pipefail
build=${1:?usage: run.sh <builddir>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/bench_soundserver" "$work" "${KELVANE_SOUNDSERVER_SECONDS:-60}"
