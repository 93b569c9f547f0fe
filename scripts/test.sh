#!/usr/bin/env bash
# Builds Kelvane with warnings as errors and ASan+UBSan, then runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KELVANE_TEST_BUILD:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVANE_WERROR=ON -DKELVANE_SANITIZE=ON -DKELVANE_TESTS=ON
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
