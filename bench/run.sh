#!/usr/bin/env bash
# Builds the benchmarks (optimised, no sanitizers) and runs each one; every benchmark prints its
# figure on its last line. Each bench/<name>/run.sh runs one benchmark from the build folder given
# as its first argument.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KELVANE_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANE_TESTS=OFF -DKELVANE_BENCH=ON
cmake --build "$build" --parallel "$(nproc)"
status=0
for script in bench/*/run.sh; do
    [ -e "$script" ] || continue
    echo "== $script"
    bash "$script" "$PWD/$build" || status=1
done
exit $status
