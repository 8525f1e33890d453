#!/usr/bin/env bash
# What a screen reader gets of the program: the program runs on a private X server under
# openbox with Qt's AT-SPI bridge on, and tests/atspi_test.py reads and works it through
# AT-SPI (pyatspi), as Orca would. Everything it talks to is private: a session bus of its
# own, the accessibility bus and registry started on it, and the X server; all of them, and
# anything they started, are stopped on exit.
#
#   tests/atspi.sh BINARY OUTDIR [PROGRAM ARGUMENTS...]
#
# Prints one PASS/FAIL line per check, and the tree as AT-SPI has it when a check fails;
# exits non-zero if any check failed or the set-up did not come up. Logs and the trees seen
# at each step go to OUTDIR. VK_ATSPI_WAIT bounds each wait, in seconds (default 20).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
source "$VK_REPO/scripts/xsession.sh"

if [[ $# -lt 2 ]]; then
    echo "usage: $0 BINARY OUTDIR [PROGRAM ARGUMENTS...]" >&2
    exit 2
fi
BINARY="$(realpath "$1")" OUTDIR="$2"
shift 2
[[ -x "$BINARY" ]] || { echo "atspi: not an executable: $BINARY" >&2; exit 2; }
mkdir -p "$OUTDIR"
OUTDIR="$(realpath "$OUTDIR")"
rm -f "$OUTDIR"/*.log "$OUTDIR"/tree-*.txt

vk_require_packages xvfb xauth x11-utils openbox "${VK_ATSPI_PACKAGES[@]}" || exit 1

WAIT_SECS="${VK_ATSPI_WAIT:-20}"
export VK_ATSPI_WAIT="$WAIT_SECS" LC_ALL=C.UTF-8
# Only ever talk to our own servers and buses.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS QT_QPA_PLATFORM \
    QT_ACCESSIBILITY QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_SCALE_FACTOR QT_STYLE_OVERRIDE

WORK="$(mktemp -d "${TMPDIR:-/tmp}/vokrinta-atspi.XXXXXX")"
# Nothing started here reads or writes the user's files or settings.
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" \
    XDG_CACHE_HOME="$WORK/cache" XDG_RUNTIME_DIR="$WORK/runtime" GSETTINGS_BACKEND=memory
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Each helper is started with setsid, so that its pid is the id of a session that holds it
# and everything it starts (the accessibility bus's own dbus-daemon, the services a bus
# activates): stopping the session stops them all.
SESSIONS=() CHECKS_PID=""
start_session() { # start_session LOG COMMAND...: run COMMAND in a new session; sets STARTED
    local log="$1"
    shift
    setsid "$@" >"$log" 2>&1 </dev/null &
    STARTED=$!
    SESSIONS+=("$STARTED")
}
session_pids() { # session_pids SID: the processes in that session, from /proc (no procps needed)
    local stat rest sid
    for stat in /proc/[0-9]*/stat; do
        { read -r rest <"$stat"; } 2>/dev/null || continue
        rest="${rest##*) }" # state ppid pgrp session ..., after the command name
        read -r _ _ _ sid _ <<<"$rest"
        [[ "$sid" == "$1" ]] && echo "${stat//[^0-9]/}"
    done
    return 0
}
stop_session() { # stop_session SID: TERM to its leader, then TERM, then KILL to what is left
    local sid="$1" pids i
    vk_stop_pid "$sid"
    for ((i = 0; i < 50; i++)); do
        pids="$(session_pids "$sid")"
        [[ -z "$pids" ]] && return 0
        # shellcheck disable=SC2086
        if ((i == 0)); then kill $pids 2>/dev/null || true; fi
        sleep 0.1
    done
    # shellcheck disable=SC2086
    kill -9 $pids 2>/dev/null || true
}

cleanup() {
    local status=$? i app_pid=""
    trap - EXIT INT TERM
    vk_stop_pid "$CHECKS_PID"
    [[ -s "$WORK/app.pid" ]] && app_pid="$(cat "$WORK/app.pid")"
    # The program, in case the checks ended without stopping it; it leads a session too.
    [[ -n "$app_pid" ]] && stop_session "$app_pid"
    for ((i = ${#SESSIONS[@]} - 1; i >= 0; i--)); do
        stop_session "${SESSIONS[i]}"
    done
    vk_stop_pid "$VK_WM_PID"
    vk_stop_pid "$VK_XVFB_PID"
    rm -rf "$WORK"
    exit "$status"
}
trap cleanup EXIT
trap 'echo "atspi: interrupted" >&2; exit 130' INT
trap 'echo "atspi: terminated" >&2; exit 143' TERM

die() {
    echo "FAIL set-up: $*"
    local log
    for log in "$OUTDIR"/*.log; do
        [[ -s "$log" ]] && { echo "--- $log:"; tail -n 15 "$log"; }
    done
    echo "atspi: 0 passed, 1 failed"
    exit 1
}

# wait_for SECONDS COMMAND...: true once COMMAND succeeds, false after SECONDS.
wait_for() {
    local secs="$1" i
    shift
    for ((i = 0; i < secs * 10; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# has_owner BUS NAME: NAME is owned on BUS (an address), without activating it.
has_owner() {
    dbus-send --bus="$1" --print-reply=literal --reply-timeout=2000 --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner "string:$2" | grep -qw true
}

# ---------------------------------------------------------------- the set-up --

vk_start_xvfb "$WORK" "$OUTDIR" 1024x768 || die "no X server"
vk_start_openbox "$WORK" "$OUTDIR" || die "no window manager"

# The session bus, on a socket in the work folder.
SESSION_BUS="unix:path=$WORK/session-bus"
start_session "$OUTDIR/session-bus.log" dbus-daemon --session --nofork --nopidfile \
    --address="$SESSION_BUS"
wait_for "$WAIT_SECS" has_owner "$SESSION_BUS" org.freedesktop.DBus ||
    die "the session bus did not come up within ${WAIT_SECS}s"
export DBUS_SESSION_BUS_ADDRESS="$SESSION_BUS"

# The accessibility bus: the launcher owns org.a11y.Bus on the session bus and runs the
# bus itself (a dbus-daemon of its own), whose address it gives out and puts on the X root
# window; the registry owns org.a11y.atspi.Registry on it.
start_session "$OUTDIR/at-spi-bus-launcher.log" /usr/libexec/at-spi-bus-launcher --launch-immediately
wait_for "$WAIT_SECS" has_owner "$SESSION_BUS" org.a11y.Bus ||
    die "at-spi-bus-launcher did not take org.a11y.Bus within ${WAIT_SECS}s"
a11y_address() {
    A11Y_BUS="$(dbus-send --session --print-reply=literal --reply-timeout=2000 \
        --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | tr -d ' \n')"
    [[ -n "$A11Y_BUS" ]] && has_owner "$A11Y_BUS" org.freedesktop.DBus
}
A11Y_BUS=""
# (a11y_address runs in this shell, so A11Y_BUS is kept.)
wait_for "$WAIT_SECS" a11y_address || die "the accessibility bus did not come up within ${WAIT_SECS}s"
start_session "$OUTDIR/at-spi2-registryd.log" env AT_SPI_BUS_ADDRESS="$A11Y_BUS" \
    /usr/libexec/at-spi2-registryd
wait_for "$WAIT_SECS" has_owner "$A11Y_BUS" org.a11y.atspi.Registry ||
    die "at-spi2-registryd did not take org.a11y.atspi.Registry within ${WAIT_SECS}s"

# ------------------------------------------------------------------ the checks --

# The checks start the program (in a session of its own, its pid in app.pid) and stop it.
# In the background, so that a signal to this script is handled at once.
status=0
/usr/bin/python3 "$VK_REPO/tests/atspi_test.py" --pid-file "$WORK/app.pid" --outdir "$OUTDIR" \
    -- "$BINARY" "$@" &
CHECKS_PID=$!
wait "$CHECKS_PID" || status=$?
CHECKS_PID=""
exit "$status"
