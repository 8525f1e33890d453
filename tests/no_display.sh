#!/usr/bin/env bash
# Started with no display at all, the program says so in one line and exits with a failure
# status of its own, not by a signal (so no core dump).
set -u
program=$1
output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" 2>&1)
status=$?
lines=$(printf '%s\n' "$output" | grep -c .)
echo "status $status: $output"
if [ "$status" -eq 0 ] || [ "$status" -ge 128 ]; then
    echo "FAIL: expected a plain failure status, got $status"
    exit 1
fi
if [ "$lines" -ne 1 ] || ! grep -q 'display' <<<"$output"; then
    echo "FAIL: expected one line about the display"
    exit 1
fi
