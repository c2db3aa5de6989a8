#!/usr/bin/env bash
# Installs the build into a temporary prefix, builds the example host against the installed CMake
# package and pkg-config file, and runs it. Arguments: build folder, example folder.
set -euo pipefail
build=$1
example=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$example" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/build" >/dev/null
LD_LIBRARY_PATH="$work/prefix/lib" "$work/build/hello-label" "$work/hello.png"
test -s "$work/hello.png"
PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" pkg-config --libs orvlabel | grep -q -- -lorvlabel
