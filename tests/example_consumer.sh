#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix elsewhere (an installed package
# must not depend on where it was installed first), builds the example host against the moved
# package and runs it. Arguments: build folder, example folder, how the host finds the
# package: "cmake" (find_package) or "pkg-config", and for examples other than hello-label the
# program's name, the further pkg-config modules it needs and the option that precedes the
# picture it writes.
set -euo pipefail
build=$1
example=$2
how=$3
program=${4:-hello-label}
modules=${5:-}
out_option=${6:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/installed" >/dev/null
mv "$work/installed" "$work/prefix"
prefix=$work/prefix
case "$how" in
cmake)
    cmake -S "$example" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
    cmake --build "$work/build" >/dev/null
    # While the major version is 0, a request for another minor version finds no package.
    version_file=$(echo "$prefix"/lib*/cmake/OrvLabel/OrvLabelConfigVersion.cmake)
    compatible() {
        local major minor
        IFS=. read -r major minor _ <<<"$1"
        printf 'include("%s")\nmessage("${PACKAGE_VERSION_COMPATIBLE}")\n' "$version_file" \
            >"$work/compatible.cmake"
        cmake -DPACKAGE_FIND_VERSION="$1" -DPACKAGE_FIND_VERSION_MAJOR="$major" \
            -DPACKAGE_FIND_VERSION_MINOR="$minor" -P "$work/compatible.cmake" 2>&1
    }
    version=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' "$version_file")
    IFS=. read -r major minor _ <<<"$version"
    [ "$(compatible "$version")" = TRUE ]
    [ "$major" -ne 0 ] || [ "$minor" -eq 0 ] || [ "$(compatible "0.$((minor - 1)).0")" = FALSE ]
    ;;
pkg-config)
    export PKG_CONFIG_PATH
    PKG_CONFIG_PATH=$(echo "$prefix"/lib*/pkgconfig)
    mkdir "$work/build"
    # The library is found at run time through an rpath to the package's libdir, as the README
    # tells pkg-config users to link.
    # shellcheck disable=SC2046 # the flags are words
    c++ -std=c++17 -o "$work/build/$program" "$example"/*.cpp \
        $(pkg-config --cflags --libs orvlabel $modules) \
        -Wl,-rpath,"$(pkg-config --variable=libdir orvlabel)"
    ;;
*)
    echo "unknown way to find the package: $how" >&2
    exit 2
    ;;
esac
# Neither way needs the loader's path: CMake builds the host with an rpath to the package.
# shellcheck disable=SC2086 # no option is no word
env -u LD_LIBRARY_PATH "$work/build/$program" $out_option "$work/hello.png"
test -s "$work/hello.png"
