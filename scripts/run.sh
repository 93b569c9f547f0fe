#!/usr/bin/env bash
# Builds Kelvane (optimised) and starts it from its program folder.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_TESTS=OFF
cmake --build build --parallel "$(nproc)"
exec build/program/kelvane "$@"
