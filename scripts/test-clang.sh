#!/usr/bin/env bash
# Builds everything with clang, warnings as errors, and runs the whole suite: a second compiler
# warns about what the first lets through.
set -euo pipefail
cd "$(dirname "$0")/.."
ORV_SETUP_EXTRA="clang" bash scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORV_WERROR=ON >/dev/null
cmake --build build-clang
ctest --test-dir build-clang --output-on-failure -j "$(nproc)"
