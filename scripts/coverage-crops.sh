#!/bin/bash
# The demo's frame in the packed mode drawn from colour pages and from coverage layers, at ratio 1
# in screen-pixel mode, fades off, names in their countries' languages: frame 25 of a 700-frame
# orbit (Asia in view), compared pixel by pixel, with crops of a Latin, an Arabic, a Devanagari,
# a Thai and a Japanese name side by side (colour pages left) as docs/coverage-NAME.png.
# Usage: scripts/coverage-crops.sh [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
demo="$build/apps/demo/orvlabel-demo"
crops="$build/apps/demo/orvlabel-compare-frames"
[ -x "$demo" ] && [ -x "$crops" ] || { echo "build $build first" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
common=(--lang mixed --no-fade --frames 700 --every 25)
"$demo" "${common[@]}" --out "$out/colour.png" >/dev/null &
"$demo" "${common[@]}" --page-array --coverage --out "$out/coverage.png" >/dev/null
wait
"$crops" "$out/colour_00025.png" "$out/coverage_00025.png" docs/coverage \
    latin=340,452,90,32 arabic=400,294,90,32 devanagari=592,342,72,32 thai=775,406,80,32 \
    japanese=912,184,60,32
