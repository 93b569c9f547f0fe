#!/usr/bin/env bash
# Builds the benchmarks (optimised, no sanitizers) and runs each one. Every benchmark ends with one
# line: its figures, each with its target and "target met" or "target not met", and the load
# average. The status is non-zero only when a benchmark could not run; a target not met is
# reported, not failed. Each bench/<name>/run.sh runs one benchmark from the build folder given as
# its first argument; those that show windows use the display in DISPLAY (one Xvfb of their own
# without one).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KELVANE_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANE_TESTS=OFF -DKELVANE_BENCH=ON
cmake --build "$build" --parallel "$(nproc)"
status=0
summary=()
output=$(mktemp)
trap 'rm -f "$output"' EXIT
for script in bench/*/run.sh; do
    echo "== $script"
    if bash "$script" "$PWD/$build" 2>&1 | tee "$output"; then
        summary+=("$(dirname "$script"): $(tail -n 1 "$output")")
    else
        summary+=("$(dirname "$script"): could not run")
        status=1
    fi
done
echo "== summary"
printf '%s\n' "${summary[@]}"
exit $status
