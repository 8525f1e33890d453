#!/usr/bin/env bash
# Runs a Windows test program under Wine's own desktop, with its taskbar, on an Xvfb display of
# its own: what Windows' shell would show of the program, where an X11 window manager would
# show its own. The prefix is the test's alone (the desktop is the prefix's setting), made on
# the first run by cmake/wine-run.sh.
#
#   tests/win32_desktop.sh WINEPREFIX PROGRAM.exe [ARGUMENT...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
source "$VK_REPO/scripts/xsession.sh"

PREFIX="$1"
shift
vk_require_packages xvfb xauth xdotool wine wine64 fonts-wine || exit 1
WORK="$(mktemp -d "${TMPDIR:-/tmp}/vokrinta-win32-desktop.XXXXXX")"
RUN=(sh "$VK_REPO/cmake/wine-run.sh" "$PREFIX")
cleanup() {
    WINEPREFIX="$PREFIX" timeout 60 wineserver -k 2>/dev/null || true
    WINEPREFIX="$PREFIX" timeout 60 wineserver -w 2>/dev/null || true
    vk_stop_pid "${VK_XVFB_PID:-}"
    rm -rf "$WORK"
}
trap cleanup EXIT
# What an earlier run left in the prefix goes first; then every program of the prefix runs in
# the desktop "shell", which has Wine's taskbar.
[[ -d "$PREFIX" ]] && WINEPREFIX="$PREFIX" timeout 60 wineserver -k 2>/dev/null || true
"${RUN[@]}" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f >/dev/null
"${RUN[@]}" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d 1024x768 /f >/dev/null
WINEPREFIX="$PREFIX" timeout 60 wineserver -w || true
if ! vk_start_xvfb "$WORK" "$WORK" 1024x768; then
    cat "$WORK/xvfb.log" >&2 || true
    exit 1
fi
status=0
"${RUN[@]}" "$@" || status=$?
exit "$status"
