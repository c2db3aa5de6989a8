#!/usr/bin/env bash
# The demo's window goes on Escape, however soon after the window shows the key comes, and the
# program ends after it (its teardown of the towns takes a few tenths of a second more). The
# bounds, 10 s for the window and 30 s for the program, are loose so that a loaded machine does
# not fail the test: it catches a key that is not heard or a program that does not end. Runs on a
# virtual X display (xvfb-run) and presses the key with xdotool; exits 77 (skipped) without them.
# Argument: the demo program.
set -euo pipefail
demo=$1
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || exit 77
if [ -z "${ORV_ESCAPE_DISPLAY:-}" ]; then
    # -a takes the first free display from -n on; a base of its own keeps two runs at once apart.
    ORV_ESCAPE_DISPLAY=1 exec xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 1280x800x24" \
        bash "$0" "$@"
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for delay in 0 0 0.05 0.1 0.3 0.6 1; do
    "$demo" --window --size 640x400 >"$log" 2>&1 &
    pid=$!
    window=
    for _ in $(seq 1 200); do
        window=$(xdotool search --pid "$pid" 2>/dev/null | head -1) && [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || { cat "$log"; exit 1; }
        sleep 0.05
    done
    [ -n "$window" ] || { echo "no window after 10 s"; kill "$pid"; exit 1; }
    sleep "$delay"
    xdotool key --window "$window" Escape
    for _ in $(seq 1 200); do
        [ -n "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null)" ] || break
        sleep 0.05
    done
    if [ -n "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null)" ]; then
        echo "the window still shows 10 s after Escape, pressed $delay s after it showed"
        kill "$pid"
        exit 1
    fi
    for _ in $(seq 1 600); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "still running 30 s after Escape, pressed $delay s after the window showed"
        kill "$pid"
        exit 1
    fi
    wait "$pid" || { echo "Escape $delay s after the window showed: exit code $?"; cat "$log"; exit 1; }
done
