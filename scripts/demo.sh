#!/usr/bin/env bash
# Sets up, builds and runs the demo; the demo prints where it wrote its picture.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target orvlabel-demo >/dev/null
mkdir -p out
./build/apps/demo/orvlabel-demo --out out/orvlabel-demo.png "$@"
