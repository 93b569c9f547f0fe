#!/usr/bin/env bash
# The audio engine's benchmark from the given build folder: the offline render against ffmpeg's
# decode (paired runs) and the mixing cost per period; the last line gives both with their targets.
set -euo pipefail
build=${1:?usage: run.sh <builddir>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/bench_audio" "$work" "${KELVANE_BENCH_PAIRS:-7}"
