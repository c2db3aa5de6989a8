#!/usr/bin/env bash
# Fails when any source file differs from what clang-format (the .clang-format at the root) makes
# of it. Tables that clang-format would spread over many lines sit between clang-format off/on.
set -euo pipefail
cd "$(dirname "$0")/.."
ORV_SETUP_EXTRA="clang-format" bash scripts/setup.sh
find apps bench examples fuzz include src tests \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run -Werror
