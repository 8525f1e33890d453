#!/usr/bin/env bash
# Runs a Windows test program under Wine on an Xvfb display of its own, with no window
# manager: the program's windows are real, and nothing but the program moves them.
#
#   tests/win32_display.sh WINEPREFIX EMULATOR... PROGRAM.exe [ARGUMENT...]
#
# EMULATOR is the build's CMAKE_CROSSCOMPILING_EMULATOR (cmake/wine-run.sh and WINEPREFIX);
# the program is the first argument that ends in .exe.
# With VK_WINE_DPI set, the screen has that many pixels per inch for the run (Wine's
# LogPixels, which is put back afterwards), and the program is told so: --expect-dpi=N.
#
# Wine's desktop process, which the prefix's server keeps while any program of the prefix
# runs, decides once whether there is a display and reads the DPI once; so the program starts
# with a server of its own (ctest runs this test alone), and the server goes before the
# display does.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
source "$VK_REPO/scripts/xsession.sh"

PREFIX="$1"
shift
EMULATOR=()
for argument in "$@"; do
    [[ "$argument" == *.exe ]] && break
    EMULATOR+=("$argument")
done
vk_require_packages xvfb xauth || exit 1
WORK="$(mktemp -d "${TMPDIR:-/tmp}/vokrinta-win32-display.XXXXXX")"
DPI_KEY='HKCU\Control Panel\Desktop'
wait_for_server() {
    [[ -d "$PREFIX" ]] || return 0
    WINEPREFIX="$PREFIX" timeout 60 wineserver -w 2>/dev/null || true
}
cleanup() {
    wait_for_server
    if [[ -n "${VK_WINE_DPI:-}" ]]; then
        "${EMULATOR[@]}" reg delete "$DPI_KEY" /v LogPixels /f >/dev/null 2>&1 || true
        wait_for_server
    fi
    vk_stop_pid "$VK_XVFB_PID"
    rm -rf "$WORK"
}
trap cleanup EXIT
wait_for_server
if [[ -n "${VK_WINE_DPI:-}" ]]; then
    "${EMULATOR[@]}" reg add "$DPI_KEY" /v LogPixels /t REG_DWORD /d "$VK_WINE_DPI" /f >/dev/null
    wait_for_server
fi
if ! vk_start_xvfb "$WORK" "$WORK" 1024x768; then
    cat "$WORK/xvfb.log" >&2 || true
    exit 1
fi
status=0
if [[ -n "${VK_WINE_DPI:-}" ]]; then
    "$@" "--expect-dpi=$VK_WINE_DPI" || status=$?
else
    "$@" || status=$?
fi
exit "$status"
