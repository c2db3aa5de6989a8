#!/bin/bash
# Labels at scale on this machine: one process per label count and mode (peak resident memory is
# per process): the packed mode with its pages as they are (packed), as layers of one array
# (array) and as coverage in layers (coverage), and the glyph atlas (glyphs); the labels' frames
# beside the plain GL limit (GL draw calls: the mean and the most a frame along the orbit), then
# create and first frame at 10,000 labels with 0, 2, 4 and 15 text threads, in 2D colour pages and
# with the page array and coverage. "base MB" is what the process holds before the labels (GL
# context, llvmpipe, fonts, one label drawn, the crowd's names and positions).
# Usage: scripts/labels-at-scale.sh [build dir] [counts...]
set -euo pipefail
build="${1:-build}"
bench="$build/bench/bench_labels_at_scale"
[ -x "$bench" ] || { echo "$bench: not built (cmake --build $build)" >&2; exit 1; }
shift || true
counts="${*:-1000 10000 50000 100000}"

printf '%-8s %-8s %8s %10s %10s %7s %14s %9s %7s %8s %8s\n' labels mode drawn "frame ms" "limit ms" ratio "create+1st ms" "GL draws" "most" "RSS MB" "base MB"
for n in $counts; do
  for name in packed array coverage glyphs; do
    case $name in
        packed) mode=1 switches=() ;;
        array) mode=1 switches=(--page-array) ;;
        coverage) mode=1 switches=(--page-array --coverage) ;;
        glyphs) mode=2 switches=() ;;
    esac
    out=$("$bench" --labels=$n "${switches[@]}" --benchmark_filter="BM_Labels/$mode|BM_Limit" --benchmark_format=csv 2>/dev/null)
    # CSV: name,iterations,real_time,cpu_time,time_unit,...,counters (in the header's order)
    echo "$out" | awk -F, -v n=$n -v mode=$name '
        /^name/ { for (i = 1; i <= NF; ++i) col[$i] = i; next }
        /BM_Labels/ { frame = $3; first = $col["\"create+first ms\""]; draws = $col["\"gl draw calls\""];
                      most = $col["\"most gl draw calls\""]; base = $col["\"base RSS MB\""];
                      rss = $col["\"peak RSS MB\""]; drawn = $col["\"drawn\""] }
        /BM_Limit/ { limit = $3 }
        END { printf "%-8d %-8s %8d %10.1f %10.1f %7.2f %14.0f %9.0f %7d %8.0f %8.0f\n", n, mode, drawn,
                    frame, limit, frame / limit, first, draws, most, rss, base }'
  done
done
echo
for switches in "" "--page-array --coverage"; do
    echo "create and first frame at 10,000: packed ${switches:-(2D colour pages)}"
    "$bench" --labels=10000 $switches --benchmark_filter='BM_CreateAndFirstFrame' 2>/dev/null | grep BM_
done
