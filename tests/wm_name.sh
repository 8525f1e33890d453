#!/usr/bin/env bash
# Both windows' ICCCM titles (WM_NAME, which older window managers, pagers and
# `xdotool search --name` read) in locales whose encoding is not UTF-8. WM_NAME holds the
# title as Xlib encodes it for the program's locale: STRING where Latin-1 holds it, else
# COMPOUND_TEXT, whose segments name their charsets. Neither «Вокринта» nor «Ответ» is
# Latin-1, so each is COMPOUND_TEXT, and xprop (an Xlib reader) must decode it to the title:
#
#   program's locale   what Xlib makes of the title      read by xprop under
#   C, POSIX           ISO 8859-5 (ESC - L)              C.UTF-8
#   ru_RU.CP1251       an extended segment, cp1251       ru_RU.CP1251, then iconv
#   ru_RU.KOI8-R       an extended segment, koi8-r       ru_RU.KOI8-R, then iconv
#   C.UTF-8            ISO 8859-5                        C.UTF-8
#
# The CP1251 and KOI8-R locales are compiled here into OUTDIR/locale by localedef (Debian's
# locales package; no root needed) and given to the program and to xprop with LOCPATH.
# Each run shows the question window, then the prompt («Узнать ответ» clicked), on a
# private Xvfb under openbox.
#
#   tests/wm_name.sh BINARY OUTDIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
source "$VK_REPO/scripts/xsession.sh"

vk_x_test "$1" "$2" "${VK_TOUR_PACKAGES[@]}"

LOCALES="$OUTDIR/locale"
mkdir -p "$LOCALES"
for charset in CP1251 KOI8-R; do
    [[ -d "$LOCALES/ru_RU.$charset" ]] && continue
    if ! localedef -i ru_RU -f "$charset" "$LOCALES/ru_RU.$charset" >"$OUTDIR/localedef.log" 2>&1; then
        # localedef warns and still exits 1 on some definitions; the locale is there all the same.
        [[ -f "$LOCALES/ru_RU.$charset/LC_CTYPE" ]] || {
            echo "wm_name: localedef could not make ru_RU.$charset (see $OUTDIR/localedef.log)"
            exit 1
        }
    fi
done

# «Узнать ответ»'s centre in the question window's client area, from the form resources.
read -r -a ASK < <(python3 "$VK_REPO/scripts/tourkit/forms.py" "$VK_REPO/src/app/TFORM1" Button2 centre)

# check_title CASE WID TITLE READER: WM_NAME of WID, read by xprop under the locale READER
# and converted from that locale's encoding to UTF-8, is COMPOUND_TEXT holding TITLE.
check_title() {
    local name="$1" wid="$2" title="$3" reader="$4" charset line expected
    charset="$(LOCPATH="$LOCALES" LC_ALL="$reader" locale charmap)"
    line="$(LOCPATH="$LOCALES" LC_ALL="$reader" xprop -id "$wid" WM_NAME |
        iconv -f "$charset" -t UTF-8 2>&1)" || true
    expected="WM_NAME(COMPOUND_TEXT) = \"$title\""
    if [[ "$line" == "$expected" ]]; then
        pass "$name: WM_NAME of «$title» reads back under $reader"
    else
        fail "$name: WM_NAME of «$title» under $reader is: $line"
    fi
}

# wait_titled PID TITLE: the id of PID's visible window whose _NET_WM_NAME is TITLE, once it
# is mapped. Not by WM_NAME, as vk_wait_window finds it through xdotool: xdotool reads WM_NAME
# in a UTF-8 locale, in which Xlib decodes no CP1251 or KOI8-R segment.
wait_titled() {
    local pid="$1" title="$2" i id
    for ((i = 0; i < WAIT_SECS * 10; i++)); do
        for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
            if [[ "$(xprop -id "$id" _NET_WM_NAME 2>/dev/null)" == "_NET_WM_NAME(UTF8_STRING) = \"$title\"" ]]; then
                echo "$id"
                return 0
            fi
        done
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# run_case LOCALE READER
run_case() {
    local locale="$1" reader="$2" main prompt
    echo "--- $locale"
    (cd "$WORK" && exec setsid env LC_ALL="$locale" LOCPATH="$LOCALES" XDG_RUNTIME_DIR="$WORK/run" \
        "$BINARY") >"$OUTDIR/$locale.log" 2>&1 &
    APP_PID=$!
    if ! main="$(wait_titled "$APP_PID" "Вокринта")"; then
        fail "$locale: the question window did not map (see $OUTDIR/$locale.log)"
        vk_stop_pid "$APP_PID"
        APP_PID=""
        return
    fi
    check_title "$locale" "$main" "Вокринта" "$reader"
    vk_wait_active "$main" || echo "$locale: the question window did not become the active one"
    xdotool mousemove --sync --window "$main" "${ASK[@]}" click 1
    if prompt="$(wait_titled "$APP_PID" "Ответ")"; then
        check_title "$locale" "$prompt" "Ответ" "$reader"
    else
        fail "$locale: 'Узнать ответ' opened no prompt"
    fi
    vk_stop_pid "$APP_PID"
    APP_PID=""
}

WORK="$(mktemp -d "${TMPDIR:-/tmp}/vokrinta-wm-name.XXXXXX")"
mkdir -m 700 "$WORK/run"
if vk_start_xvfb "$WORK" "$OUTDIR" 1024x768 && vk_start_openbox "$WORK" "$OUTDIR"; then
    run_case C C.UTF-8
    run_case POSIX C.UTF-8
    run_case ru_RU.CP1251 ru_RU.CP1251
    run_case ru_RU.KOI8-R ru_RU.KOI8-R
    run_case C.UTF-8 C.UTF-8
else
    fail "no X session to run in"
fi
vk_x_test_cleanup

echo "wm_name: $FAILED failed"
[[ $FAILED -eq 0 ]]
