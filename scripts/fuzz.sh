#!/usr/bin/env bash
# Builds the fuzzers with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each on its seed corpus for a bounded time: scripts/fuzz.sh [seconds per fuzzer, default 20].
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
ORV_SETUP_EXTRA="clang libclang-rt-14-dev" bash scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORV_BUILD_FUZZERS=ON -DORV_SANITIZE=address,undefined -DORV_BUILD_TESTS=OFF \
    -DORV_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target image_fuzzer text_fuzzer api_fuzzer markup_fuzzer \
    >/dev/null
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tests/data/lsan.supp:print_suppressions=0
# The API and text harnesses read many operations, or long words, from one input: let inputs grow.
declare -A lengths=([image]="-max_len=4096" [text]="-max_len=16384 -len_control=10"
    [api]="-max_len=65536 -len_control=10" [markup]="-max_len=8192 -len_control=10")
for name in image text api markup; do
    corpus=$(mktemp -d)
    cp tests/data/fuzz/$name/* "$corpus"/
    echo "fuzzing $name for ${seconds}s"
    log=$(mktemp)
    status=0
    ./build-fuzz/fuzz/${name}_fuzzer -max_total_time="$seconds" -rss_limit_mb=2048 \
        ${lengths[$name]} -print_final_stats=1 -artifact_prefix=build-fuzz/ "$corpus" >"$log" 2>&1 || status=$?
    grep -E "^stat::(number_of_executed_units|peak_rss_mb)|^#[0-9]+ +DONE" "$log" || true
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log"
        echo "fuzzer $name failed"
        exit 1
    fi
    rm -f "$log"
    rm -rf "$corpus"
done
