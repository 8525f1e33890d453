#!/usr/bin/env bash
# Both windows open wholly on screens too small for their laid-out places, on a real X
# server: 1024x768 at twice the scale under openbox, and 640x480 with no window manager at
# all. On each, the prompt is opened and closed with the pointer and the question window is
# closed with Alt+F4; the program must end with status 0. The display is given with -display.
# A third run adds a panel along the bottom of a 1024x768 screen under openbox while the
# prompt is up (tests/dock.py), which takes the lower half from the work area: both windows
# must move into what is left, as the window manager leaves them where they are.
#
#   tests/on_screen.sh BINARY OUTDIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
source "$VK_REPO/scripts/xsession.sh"

vk_x_test "$1" "$2" "${VK_TOUR_PACKAGES[@]}"


# frame WID: "left top right bottom" of the window with its frame, on the screen. Openbox
# frames it by _NET_FRAME_EXTENTS; with no window manager there is no frame.
frame() {
    local x y w h el er et eb ext
    read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$NF}
        /Absolute upper-left Y:/ {y=$NF} /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF}
        END {print x, y, w, h}')
    ext="$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = //p')"
    IFS=', ' read -r el er et eb <<<"${ext:-0, 0, 0, 0}"
    echo $((x - el)) $((y - et)) $((x + w + er)) $((y + h + eb))
}

check_on_screen() { # check_on_screen LABEL WID SCREEN_W SCREEN_H
    local l t r b
    read -r l t r b < <(frame "$2")
    if ((l >= 0 && t >= 0 && r <= $3 && b <= $4)); then
        pass "$1 lies on the ${3}x$4 screen: $l,$t to $r,$b"
    else
        fail "$1 does not lie on the ${3}x$4 screen: $l,$t to $r,$b"
    fi
}

# settle WID: until the window has settled where the window manager puts it, its frame in the
# same place three polls in a row.
settle() { vk_wait_unchanged frame "$1"; }

# Client-area centres of «Узнать ответ» and «Нет», in layout pixels, from the form resources.
read -r ASK_X ASK_Y < <(python3 "$VK_REPO/scripts/tourkit/forms.py" "$VK_REPO/src/app/TFORM1" Button2 centre)
read -r NET_X NET_Y < <(python3 "$VK_REPO/scripts/tourkit/forms.py" "$VK_REPO/src/app/TFORM2" SpeedButton2 centre)

# work_height: the height of the work area the window manager gives (_NET_WORKAREA).
work_height() { xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/^_NET_WORKAREA(CARDINAL) = [0-9]*, [0-9]*, [0-9]*, \([0-9]*\).*/\1/p'; }

# wait_inside WID WIDTH HEIGHT: until the window's frame lies inside WIDTH x HEIGHT.
wait_inside() {
    local i l t r b
    for ((i = 0; i < WAIT_SECS * 10; i++)); do
        read -r l t r b < <(frame "$1")
        ((l >= 0 && t >= 0 && r <= $2 && b <= $3)) && return 0
        sleep 0.1
    done
    return 1
}

# add_panel NAME MAIN PROMPT WIDTH HEIGHT: a panel of half the screen's height along its
# bottom; both windows must then lie on what is left of the screen.
add_panel() {
    local name="$1" main="$2" prompt="$3" sw="$4" sh="$5" i work
    python3 "$VK_REPO/tests/dock.py" $((sh / 2)) >"$OUTDIR/$name-dock.log" 2>&1 &
    DOCK_PID=$!
    for ((i = 0; i < WAIT_SECS * 10; i++)); do
        work="$(work_height)"
        [[ -n "$work" && "$work" -lt "$sh" ]] && break
        sleep 0.1
    done
    if [[ -z "$work" || "$work" -ge "$sh" ]]; then
        fail "$name: the panel took nothing from the work area (see $OUTDIR/$name-dock.log)"
        return
    fi
    # The program moves the windows once Qt has read the new work area: a loaded machine may
    # take a while, so each is given until it lies inside (or the wait ends) before it settles.
    wait_inside "$main" "$sw" "$work" || true
    wait_inside "$prompt" "$sw" "$work" || true
    settle "$main" || echo "$name: the question window kept moving for ${WAIT_SECS}s"
    settle "$prompt" || echo "$name: the prompt kept moving for ${WAIT_SECS}s"
    check_on_screen "$name: with the panel up, the question window" "$main" "$sw" "$work"
    check_on_screen "$name: with the panel up, the prompt" "$prompt" "$sw" "$work"
    import -silent -window root "$OUTDIR/$name-panel.png"
    echo "screenshot: $OUTDIR/$name-panel.png"
}

# run_case NAME SIZE SCALE WM [panel]
run_case() {
    local name="$1" size="$2" scale="$3" wm="$4" panel="${5:-}" main prompt status i
    local sw="${size%x*}" sh="${size#*x}"
    echo "--- $name: ${size}, scale $scale, window manager: $wm"
    WORK="$(mktemp -d "${TMPDIR:-/tmp}/vokrinta-on-screen.XXXXXX")"
    vk_start_xvfb "$WORK" "$OUTDIR" "$size" || { fail "$name: no X server"; vk_x_test_cleanup; return; }
    if [[ "$wm" == openbox ]]; then
        vk_start_openbox "$WORK" "$OUTDIR" || { fail "$name: no window manager"; vk_x_test_cleanup; return; }
    fi
    local display="$DISPLAY"
    (cd "$WORK" && exec setsid env -u DISPLAY QT_SCALE_FACTOR="$scale" "$BINARY" -display "$display") \
        >"$OUTDIR/$name.log" 2>&1 &
    APP_PID=$!

    if ! main="$(vk_wait_window "Вокринта" "$APP_PID")"; then
        fail "$name: the question window did not map (see $OUTDIR/$name.log)"
        vk_x_test_cleanup
        return
    fi
    settle "$main" || echo "$name: the question window kept moving for ${WAIT_SECS}s"
    check_on_screen "$name: the question window" "$main" "$sw" "$sh"

    xdotool mousemove --sync --window "$main" $((ASK_X * scale)) $((ASK_Y * scale)) click 1
    if prompt="$(vk_wait_window "Ответ" "$APP_PID")"; then
        settle "$prompt" || echo "$name: the prompt kept moving for ${WAIT_SECS}s"
        check_on_screen "$name: the prompt" "$prompt" "$sw" "$sh"
        import -silent -window root "$OUTDIR/$name.png"
        echo "screenshot: $OUTDIR/$name.png"
        [[ -n "$panel" ]] && add_panel "$name" "$main" "$prompt" "$sw" "$sh"
        xdotool mousemove --sync --window "$prompt" $((NET_X * scale)) $((NET_Y * scale)) click 1
        if vk_wait_window_gone "Ответ"; then pass "$name: 'Нет' closes the prompt"; else fail "$name: 'Нет' did not close the prompt"; fi
    else
        fail "$name: 'Узнать ответ' opened no prompt"
    fi

    xdotool mousemove --sync --window "$main" $((150 * scale)) $((30 * scale))
    [[ "$wm" == openbox ]] && xdotool windowactivate --sync "$main" 2>/dev/null || true
    xdotool key --clearmodifiers alt+F4
    for ((i = 0; i < WAIT_SECS * 10; i++)); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$APP_PID" 2>/dev/null; then
        fail "$name: still running after Alt+F4 on the question window"
    else
        status=0
        wait "$APP_PID" || status=$?
        APP_PID=""
        if [[ $status -eq 0 ]]; then pass "$name: exit status 0"; else fail "$name: exit status $status"; fi
    fi
    vk_stop_pid "$DOCK_PID"
    DOCK_PID=""
    vk_x_test_cleanup
}

DOCK_PID=""
trap 'vk_stop_pid "$DOCK_PID"; vk_x_test_cleanup' EXIT
run_case scaled-openbox 1024x768 2 openbox
run_case small-bare 640x480 1 none
run_case panel-openbox 1024x768 1 openbox panel

echo "on_screen: $FAILED failed"
[[ $FAILED -eq 0 ]]
