#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite. With CI=true warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_WERROR=$werror >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
