#!/usr/bin/env bash
# Checks the formatting, builds Kelvane with warnings as errors and ASan+UBSan and runs every test,
# then builds the tests again optimised as the benchmarks are (Release, no sanitizers) and runs them
# there too, so that a fault only optimised code shows (an allocation the compiler leaves out) cannot
# pass unseen.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KELVANE_TEST_BUILD:-build-test}
release=${KELVANE_TEST_RELEASE_BUILD:-$build-release}
# House style first: every C++ file as the project's .clang-format lays it out.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVANE_WERROR=ON -DKELVANE_SANITIZE=ON -DKELVANE_TESTS=ON
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600
cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANE_WERROR=ON -DKELVANE_SANITIZE=OFF -DKELVANE_TESTS=ON
cmake --build "$release" --parallel "$(nproc)"
ctest --test-dir "$release" --output-on-failure --parallel "$(nproc)" --timeout 600
