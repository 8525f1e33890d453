#!/usr/bin/env bash
# Runs a Windows test program under Wine on an Xvfb display of its own, with no window
# manager: the program's windows are real, and nothing but the program moves them.
#
#   tests/win32_display.sh WINEPREFIX EMULATOR... PROGRAM.exe
#
# EMULATOR is the build's CMAKE_CROSSCOMPILING_EMULATOR (cmake/wine-run.sh and WINEPREFIX).
# Wine's desktop process, which the prefix's server keeps while any program of the prefix
# runs, decides once whether there is a display; so the program starts with a server of its
# own (ctest runs this test alone), and the server goes before the display does.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
source "$VK_REPO/scripts/xsession.sh"

PREFIX="$1"
shift
vk_need_packages xvfb xauth
WORK="$(mktemp -d "${TMPDIR:-/tmp}/vokrinta-win32-display.XXXXXX")"
wait_for_server() {
    [[ -d "$PREFIX" ]] || return 0
    WINEPREFIX="$PREFIX" timeout 60 wineserver -w 2>/dev/null || true
}
cleanup() {
    wait_for_server
    vk_stop_pid "$VK_XVFB_PID"
    rm -rf "$WORK"
}
trap cleanup EXIT
wait_for_server
if ! vk_start_xvfb "$WORK" "$WORK" 1024x768; then
    cat "$WORK/xvfb.log" >&2 || true
    exit 1
fi
status=0
"$@" || status=$?
exit "$status"
