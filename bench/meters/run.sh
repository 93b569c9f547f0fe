#!/usr/bin/env bash
# The needle meter's UI-thread cost per second of capture; the last line is the figure.
set -euo pipefail
build=${1:?usage: run.sh <builddir>}
QT_QPA_PLATFORM=offscreen "$build/bin/bench_meters" --benchmark_min_time=0.5
