#!/usr/bin/env bash
# Checks the formatting, builds Kelvane with warnings as errors and ASan+UBSan, then runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KELVANE_TEST_BUILD:-build-test}
# House style first: every C++ file as the project's .clang-format lays it out.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVANE_WERROR=ON -DKELVANE_SANITIZE=ON -DKELVANE_TESTS=ON
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
