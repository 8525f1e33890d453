# shellcheck shell=bash
# A private X session for the bash scripts that show the program on a screen; source it after
# common.sh (scripts/tour, in Python, starts the same servers through tourkit/session.py). The caller owns clean-up: it stops $VK_XVFB_PID, $VK_WM_PID and $VK_WESTON_PID
# (vk_stop_pid).
#
#   vk_start_xvfb WORKDIR LOGDIR [WxH]   Xvfb on a free display; exports DISPLAY
#   vk_start_openbox WORKDIR LOGDIR      openbox with its stock configuration
#
# Both return non-zero, with a line on stderr, when the server or the window manager does
# not come up within $VK_X_WAIT seconds (default 20).
#
#   vk_start_weston WORKDIR LOGDIR WxH RRGGBB
#                                        weston on the X display, in a window of WxH on its
#                                        X11 backend, a still desktop of colour RRGGBB;
#                                        its socket is $VK_WAYLAND_SOCKET in the runtime
#                                        directory $VK_WAYLAND_RUNTIME
#
#   vk_show_threads PID              each thread's stack (gdb), for a program that will not end
#
#   vk_find_window TITLE             the id of the visible window titled exactly TITLE
#   vk_wait_window TITLE [PID]       ... once it is mapped; gives up early if PID ends
#   vk_wait_window_gone TITLE        until no visible window has that title
#   vk_wait_active WID               until the window manager makes the window the active one
#   vk_wait_still WID                until the window's pixels are the same three polls in a row
#   vk_wait_unchanged CMD...         until what CMD prints is the same three polls in a row
#
#   vk_x_test BINARY OUTDIR PACKAGES...
#                                    a test script's start: sets BINARY and OUTDIR (made,
#                                    absolute), needs PACKAGES, a UTF-8 locale and no display
#                                    of the caller's, WAIT_SECS (VK_TOUR_WAIT, default 20),
#                                    WORK, APP_PID and FAILED, pass and fail, and a clean-up
#                                    on exit (vk_x_test_cleanup) that stops the program and
#                                    the servers and removes WORK

VK_XVFB_PID="" VK_WM_PID="" VK_WESTON_PID=""
VK_WAYLAND_RUNTIME="" VK_WAYLAND_SOCKET=wayland-vokrinta

vk_stop_pid() { # vk_stop_pid PID: TERM, then KILL if it lingers
    local pid="$1" i
    [[ -n "$pid" ]] || return 0
    kill "$pid" 2>/dev/null || return 0
    for ((i = 0; i < 50; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

vk_start_xvfb() {
    local work="$1" logs="$2" size="${3:-1024x768}" wait="${VK_X_WAIT:-20}" i
    # In a session of its own, so that a Ctrl-C reaches only the calling script.
    setsid Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
        3>"$work/display" >"$logs/xvfb.log" 2>&1 &
    VK_XVFB_PID=$!
    for ((i = 0; i < wait * 10; i++)); do
        [[ -s "$work/display" ]] && grep -qx '[0-9][0-9]*' "$work/display" && break
        if ! kill -0 "$VK_XVFB_PID" 2>/dev/null; then
            VK_XVFB_PID=""
            echo "Xvfb failed to start (see $logs/xvfb.log)" >&2
            return 1
        fi
        sleep 0.1
    done
    if ! grep -qx '[0-9][0-9]*' "$work/display" 2>/dev/null; then
        echo "Xvfb did not report a display within ${wait}s" >&2
        return 1
    fi
    DISPLAY=":$(head -n 1 "$work/display")"
    export DISPLAY
}

vk_start_openbox() {
    local work="$1" logs="$2" wait="${VK_X_WAIT:-20}" i check_win
    mkdir -p "$work/config" "$work/runtime"
    chmod 700 "$work/runtime"
    # The stock configuration, not the user's.
    export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
    setsid openbox --sm-disable >"$logs/openbox.log" 2>&1 &
    VK_WM_PID=$!
    for ((i = 0; i < wait * 10; i++)); do
        check_win="$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')"
        if [[ -n "$check_win" ]] && xprop -id "$check_win" _NET_WM_NAME 2>/dev/null | grep -q '"Openbox"'; then
            return 0
        fi
        kill -0 "$VK_WM_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "openbox is not managing the screen (see $logs/openbox.log)" >&2
    return 1
}

vk_start_weston() {
    local work="$1" logs="$2" size="$3" background="$4" wait="${VK_X_WAIT:-20}" i
    VK_WAYLAND_RUNTIME="$work/wayland-runtime"
    mkdir -p "$VK_WAYLAND_RUNTIME"
    chmod 700 "$VK_WAYLAND_RUNTIME"
    # No panel, no animations, no screen lock, no on-screen keyboard: a still desktop.
    cat >"$work/weston.ini" <<EOF
[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff$background
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
[input-method]
path=
EOF
    (exec setsid env XDG_RUNTIME_DIR="$VK_WAYLAND_RUNTIME" weston --backend=x11-backend.so \
        --use-pixman --width="${size%x*}" --height="${size#*x}" --socket="$VK_WAYLAND_SOCKET" \
        --idle-time=0 --config="$work/weston.ini" --log="$logs/weston.log") \
        >"$logs/weston.out" 2>&1 &
    VK_WESTON_PID=$!
    for ((i = 0; i < wait * 10; i++)); do
        [[ -S "$VK_WAYLAND_RUNTIME/$VK_WAYLAND_SOCKET" ]] && return 0
        kill -0 "$VK_WESTON_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "weston did not come up (see $logs/weston.log)" >&2
    return 1
}

vk_show_threads() {
    echo "--- the program's threads:"
    timeout 30 gdb -p "$1" -batch -ex "thread apply all bt 20" 2>/dev/null |
        grep -E '^(Thread|#)' || true
}

vk_find_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }

vk_wait_window() {
    local id i wait="${VK_X_WAIT:-20}"
    for ((i = 0; i < wait * 10; i++)); do
        id="$(vk_find_window "$1")"
        if [[ -n "$id" ]]; then echo "$id"; return 0; fi
        [[ -z "${2:-}" ]] || kill -0 "$2" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

vk_wait_window_gone() {
    local i wait="${VK_X_WAIT:-20}"
    for ((i = 0; i < wait * 10; i++)); do
        [[ -z "$(vk_find_window "$1")" ]] && return 0
        sleep 0.1
    done
    return 1
}

vk_wait_active() {
    local i wait="${VK_X_WAIT:-20}"
    for ((i = 0; i < wait * 10; i++)); do
        [[ "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]] && return 0
        sleep 0.1
    done
    return 1
}

# vk_wait_unchanged CMD...: until what CMD prints is the same three polls in a row.
vk_wait_unchanged() {
    local i prev="" cur same=0 wait="${VK_X_WAIT:-20}"
    for ((i = 0; i < wait * 10; i++)); do
        cur="$("$@" 2>/dev/null)"
        if [[ "$cur" == "$prev" ]]; then
            same=$((same + 1))
            ((same >= 2)) && return 0
        else
            same=0 prev="$cur"
        fi
        sleep 0.1
    done
    return 1
}

_vk_window_pixels() { import -silent -window "$1" rgb:- 2>/dev/null | md5sum; }
vk_wait_still() { vk_wait_unchanged _vk_window_pixels "$1"; }

vk_x_test() {
    BINARY="$(realpath "$1")" OUTDIR="$2"
    shift 2
    mkdir -p "$OUTDIR"
    OUTDIR="$(realpath "$OUTDIR")"
    vk_require_packages "$@" || exit 1
    export LC_ALL=C.UTF-8
    unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR
    WAIT_SECS="${VK_TOUR_WAIT:-20}"
    export VK_X_WAIT="$WAIT_SECS"
    WORK="" APP_PID="" FAILED=0
    trap vk_x_test_cleanup EXIT
}

vk_x_test_cleanup() {
    vk_stop_pid "$APP_PID"
    vk_stop_pid "$VK_WM_PID"
    vk_stop_pid "$VK_XVFB_PID"
    [[ -n "$WORK" ]] && rm -rf "$WORK"
    APP_PID="" VK_WM_PID="" VK_XVFB_PID="" WORK=""
}

pass() { echo "PASS $*"; }
fail() { echo "FAIL $*"; FAILED=$((FAILED + 1)); }
