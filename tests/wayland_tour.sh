#!/usr/bin/env bash
# Wayland tour: run the program natively on Wayland under weston and drive it with the
# pointer and keyboard the way a person would. Weston runs on its X11 backend inside a
# private Xvfb, so that xdotool can work weston's pointer and keyboard and ImageMagick can
# take screenshots of its output. Weston places the windows where it likes, so the tour
# finds them by their pixels (find_image) and compares them with the reference renders in
# tests/reference/.
#
#   tests/wayland_tour.sh BINARY OUTDIR
#
# Prints one PASS/FAIL line per check and exits non-zero if any check failed. Screenshots
# (NN-*.png), the program's output (vokrinta.log) and weston's log go to OUTDIR.
# VK_TOUR_WAIT sets the longest wait for any one step, in seconds (default 20).
# VK_FIND_IMAGE names the find_image helper (default: tests/find_image beside BINARY).
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=scripts/common.sh
source "$HERE/../scripts/common.sh"
# shellcheck source=scripts/xsession.sh
source "$HERE/../scripts/xsession.sh"

if [[ $# -ne 2 ]]; then
    echo "usage: $0 BINARY OUTDIR" >&2
    exit 2
fi
BINARY="$(realpath "$1")"
OUTDIR="$2"
[[ -x "$BINARY" ]] || { echo "wayland tour: not an executable: $1" >&2; exit 2; }
FIND="${VK_FIND_IMAGE:-$(dirname "$BINARY")/tests/find_image}"
[[ -x "$FIND" ]] || { echo "wayland tour: no find_image helper at $FIND" >&2; exit 2; }
mkdir -p "$OUTDIR"
OUTDIR="$(realpath "$OUTDIR")"
rm -f "$OUTDIR"/[0-9][0-9]-*.png "$OUTDIR"/failure.png "$OUTDIR"/{vokrinta,xvfb,weston}.log \
    "$OUTDIR"/weston.out

vk_require_packages "${VK_TOUR_PACKAGES[@]}" "${VK_WAYLAND_PACKAGES[@]}" || exit 1

REF="$VK_REPO/tests/reference"
# Weston's output window fills the X screen but for a strip along the bottom. Weston's
# X11 backend moves its pointer by the differences between X motion events, and takes
# the absolute place only when the X pointer enters its window: a trip through the strip
# puts both pointers in one place, and from then on they move together.
OUTPUT=(1024 768) SCREEN=(1024 800)
OUTSIDE=(512 790)                 # in the strip, outside weston's window
BACKGROUND=404040                 # weston's desktop, as set in weston.ini below
PARK=(1023 767)                   # where the pointer rests: a corner no window reaches
WAIT_SECS="${VK_TOUR_WAIT:-20}"   # upper bound for every wait below

# Client-relative places in the question window (298x249): the centres of the controls,
# the radio buttons' indicators (checked "1" and unchecked "2" in quiz.png), the focus
# frame around "1" when the window is active, and a spot with nothing on it.
QUIZ_SIZE=(298 249)
CHOICES=(1 2 4 8 16)
RADIO_X=36 RADIO_Y0=120 RADIO_STEP=24       # centre of choice k: (36, 120 + 24k)
RADIO_BOX=(16 112 40 17)                    # the box of choice 0; the others lie below
INDICATOR=(16 112 14 17)                    # the indicator of choice 0, a crop of quiz.png
ANSWER=(109 212) ASK=(189 212) OK_PANEL=(237 212)
FOCUS_1=(31 112 17 17)
QUIZ_BLANK=(270 150)
# In the prompt (204x135): "Да" at home, "Нет" (drawn above "Да" where they overlap), the
# label row, and a spot "Да" never reaches (its left is 0..139, its top 0..99).
PROMPT_SIZE=(204 135)
DA_HOME=(40 72 57 25) NET=(112 72 57 25) LABEL_ROW=(0 30 204 22)
DA_RANGE=(139 99)
PROMPT_FREE=(5 130)
# How far a window's frame reaches beyond its client area, at most: Qt draws the title
# bar and borders itself, as weston offers no server-side decorations.
FRAME=(8 40 8 8) # left, top, right, bottom

export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY     # only ever talk to our own servers

WORK="$(mktemp -d "${TMPDIR:-/tmp}/vokrinta-wl.XXXXXX")"
NOW="$WORK/now.png"               # the latest screenshot
APP_PID=""
SHOTS=() FAILED=()
PASSES=0

# ---------------------------------------------------------------- clean-up --

cleanup() {
    local status=$?
    trap - EXIT INT TERM
    vk_stop_pid "$APP_PID"
    vk_stop_pid "$VK_WESTON_PID"
    vk_stop_pid "$VK_XVFB_PID"
    rm -rf "$WORK"
    exit "$status"
}
trap cleanup EXIT
trap 'echo "wayland tour: interrupted" >&2; exit 130' INT
trap 'echo "wayland tour: terminated" >&2; exit 143' TERM

# ------------------------------------------------------------------ checks --

pass() { echo "PASS $*"; PASSES=$((PASSES + 1)); }
fail() { echo "FAIL $*"; FAILED+=("$*"); }
verdict() { # verdict STATUS MESSAGE [WHY]: PASS if STATUS is 0, else FAIL with WHY
    if [[ "$1" -eq 0 ]]; then pass "$2"; else fail "$2${3:+: $3}"; fi
}

summary() {
    echo "---"
    if [[ ${#SHOTS[@]} -gt 0 ]]; then
        echo "screenshots:"
        printf '  %s\n' "${SHOTS[@]}"
    fi
    if [[ ${#FAILED[@]} -gt 0 ]]; then
        echo "failed checks:"
        printf '  %s\n' "${FAILED[@]}"
    fi
    echo "wayland tour: $PASSES passed, ${#FAILED[@]} failed"
}

# A check the rest of the tour cannot go on without.
fatal() {
    fail "$*"
    if [[ -n "${DISPLAY:-}" && -n "$VK_XVFB_PID" ]] && snap; then
        cp "$NOW" "$OUTDIR/failure.png"
        SHOTS+=("$OUTDIR/failure.png")
    fi
    [[ -s "$OUTDIR/vokrinta.log" ]] && { echo "--- program output:"; tail -n 20 "$OUTDIR/vokrinta.log"; }
    [[ -s "$OUTDIR/weston.log" ]] && { echo "--- weston log:"; tail -n 10 "$OUTDIR/weston.log"; }
    summary
    exit 1
}

app_alive() { [[ -n "$APP_PID" ]] && kill -0 "$APP_PID" 2>/dev/null; }

# --------------------------------------------------------------- the screen --

snap() { timeout "$WAIT_SECS" import -silent -window root "$NOW"; }
SHOT_NO=0
shot() { # shot NAME: keep weston's output in the latest screenshot as OUTDIR/NN-NAME.png
    local file
    SHOT_NO=$((SHOT_NO + 1))
    printf -v file '%s/%02d-%s.png' "$OUTDIR" "$SHOT_NO" "$1"
    convert "$NOW" -crop "${OUTPUT[0]}x${OUTPUT[1]}+0+0" +repage "$file"
    SHOTS+=("$file")
}
keep() { cp "$NOW" "$WORK/$1.png"; } # keep NAME: the latest screenshot, for later

pixel() { convert "$NOW" -format "%[hex:p{$1,$2}]" info:; } # pixel X Y: "RRGGBB" in $NOW

# poll CMD...: take screenshots until CMD, which looks at $NOW, succeeds; false if it
# has not after WAIT_SECS, or if the program has died meanwhile. While the pointer is
# parked, only screenshots that show weston's cursor in its corner count, so that the
# cursor is not drawn over what CMD looks at.
poll() {
    local end=$((SECONDS + WAIT_SECS))
    while :; do
        snap || return 1
        if ! ((PARKED)) || [[ "$(pixel "${PARK[@]}")" != "$BACKGROUND" ]]; then
            "$@" && return 0
        fi
        ((SECONDS < end)) || return 1
        if [[ -n "$APP_PID" ]] && ! app_alive; then return 1; fi
        sleep 0.1
    done
}

# settle: until two screenshots in a row are the same, so that a late repaint shows.
settle() {
    local end=$((SECONDS + WAIT_SECS)) prev
    poll true || return 1
    while :; do
        prev="$(md5sum <"$NOW")"
        sleep 0.2
        snap || return 1
        [[ "$(md5sum <"$NOW")" == "$prev" ]] && return 0
        ((SECONDS < end)) || return 1
    done
}

# find_img ARGS...: the find_image helper, its output in $FOUND_OUT; its errors (bad
# arguments, unreadable images) end the tour.
FOUND_OUT=""
find_img() {
    local status=0
    "$FIND" "$@" >"$WORK/found" || status=$?
    FOUND_OUT="$(<"$WORK/found")"
    if [[ $status -ge 2 ]]; then fatal "[tour] find_image $* failed"; fi
    return "$status"
}

# same_at X Y TEMPLATE [IGNORE-RECT]...: true if TEMPLATE is at X,Y of $NOW, pixel for
# pixel, outside the given screen rectangles ("x,y,w,h"); DIFF says what differs.
DIFF=""
same_at() {
    local x="$1" y="$2" templ="$3" r args=()
    shift 3
    for r in "$@"; do args+=(--ignore "$r"); done
    DIFF=""
    find_img --diff "${args[@]}" "$NOW" "$x" "$y" "$templ" && return 0
    local n bx by bw bh
    read -r n bx by bw bh <<<"$FOUND_OUT"
    DIFF="$n pixels differ, within ${bw}x${bh} at $bx,$by on the screen"
    return 1
}

# find_one TEMPLATE [find_image options]...: set FOUND to "X Y", the one place where
# TEMPLATE is in $NOW; false if it is nowhere or in more than one place (AMBIGUOUS=1).
FOUND="" AMBIGUOUS=0
find_one() {
    local templ="$1"
    shift
    FOUND="" AMBIGUOUS=0
    find_img --max 2 "$@" "$NOW" "$templ" || return 1
    if [[ "$FOUND_OUT" == *$'\n'* ]]; then AMBIGUOUS=1; return 1; fi
    FOUND="$FOUND_OUT"
}

rect() { echo "$1,$2,$3,$4"; }                          # rect X Y W H
screen_rect() { rect $(($1 + $3)) $(($2 + $4)) "$5" "$6"; } # screen_rect OX OY X Y W H

# boxes_meet X Y W H X Y W H: true if the two boxes overlap.
boxes_meet() { (($1 < $5 + $7 && $5 < $1 + $3 && $2 < $6 + $8 && $6 < $2 + $4)); }

# aim_at X Y W H [X Y W H]: print a point inside the first box (its middle if it can)
# that lies outside the second.
aim_at() {
    local x y
    for y in $(($2 + $4 / 2)) $(($2 + 3)) $(($2 + $4 - 4)) $(($2 + 1)) $(($2 + $4 - 2)); do
        for x in $(($1 + $3 / 2)) $(($1 + 3)) $(($1 + $3 - 4)) $(($1 + 1)) $(($1 + $3 - 2)); do
            if [[ $# -ge 8 ]] && ((x >= $5 && x < $5 + $7 && y >= $6 && y < $6 + $8)); then
                continue
            fi
            echo "$x $y"
            return 0
        done
    done
    return 1
}

# ---------------------------------------------------------------- pointer --

# xdotool talks to our Xvfb; weston turns what it gets there into Wayland input.
xdo() { timeout "$WAIT_SECS" xdotool "$@"; }
PARKED=0
park() { xdo mousemove "${PARK[@]}"; PARKED=1; }          # hover effects and cursor away
move_to() { xdo mousemove $(($1 + $3)) $(($2 + $4)); PARKED=0; } # move_to OX OY X Y
click_at() { move_to "$@"; xdo click 1; park; }           # click_at OX OY X Y, then rest

# ------------------------------------------------------------- the windows --

QX="" QY="" # the question window's client area on the screen
PX="" PY="" # the prompt's
DA=()       # "Да" in the prompt: left top width height, client-relative

# locate_quiz: the question window, by its heading and question (which nothing covers).
locate_quiz() {
    find_one "$REF/quiz.png:0,0,${QUIZ_SIZE[0]},100" || return 1
    read -r QX QY <<<"$FOUND"
}
quiz_gone() { ! find_img --max 1 "$NOW" "$REF/quiz.png:0,0,${QUIZ_SIZE[0]},100"; }

# locate_prompt: the prompt, by "Нет", which "Да" may slip under but never covers.
locate_prompt() {
    find_one "$REF/prompt.png:$(rect "${NET[@]}")" || return 1
    read -r PX PY <<<"$FOUND"
    PX=$((PX - NET[0])) PY=$((PY - NET[1]))
}
# prompt_gone: neither "Нет" anywhere nor the label row at the prompt's last place.
prompt_gone() {
    ! find_img --max 1 "$NOW" "$REF/prompt.png:$(rect "${NET[@]}")" &&
        ! same_at $((PX + LABEL_ROW[0])) $((PY + LABEL_ROW[1])) \
            "$REF/prompt.png:$(rect "${LABEL_ROW[@]}")" "$(screen_rect "$PX" "$PY" "${DA[@]}")"
}
prompt_window() { # the screen box the prompt's frame may cover: "x y w h"
    echo $((PX - FRAME[0])) $((PY - FRAME[1])) $((PROMPT_SIZE[0] + FRAME[0] + FRAME[2])) \
        $((PROMPT_SIZE[1] + FRAME[1] + FRAME[3]))
}

# locate_da: "Да", wholly inside the prompt's client area; parts of it under "Нет" aside.
# When it is not found, DA_HIDDEN=1 says it lies (almost) wholly under "Нет": what shows
# of it fits more than one place, or none of it shows at all.
DA_HIDDEN=0
locate_da() {
    DA_HIDDEN=0
    if ! find_one "$REF/prompt.png:$(rect "${DA_HOME[@]}")" \
        --in "$(rect "$PX" "$PY" "${PROMPT_SIZE[@]}")" \
        --ignore "$(screen_rect "$PX" "$PY" "${NET[@]}")"; then
        if ((AMBIGUOUS)) ||
            same_at "$PX" "$PY" "$WORK/prompt-without-da.png" "$(screen_rect "$PX" "$PY" "${NET[@]}")"; then
            DA_HIDDEN=1
        fi
        return 1
    fi
    local x y
    read -r x y <<<"$FOUND"
    DA=($((x - PX)) $((y - PY)) "${DA_HOME[2]}" "${DA_HOME[3]}")
}
da_moved_from() { # da_moved_from L T: "Да" found elsewhere, or hidden under "Нет"
    if locate_da; then [[ "${DA[0]} ${DA[1]}" != "$1 $2" ]]; else ((DA_HIDDEN)); fi
}
# Where "Да" may be when it is almost wholly under "Нет" and cannot be told apart.
DA_UNDER_NET=($((NET[0] - DA_HOME[2])) $((NET[1] - DA_HOME[3])) $((NET[2] + 2 * DA_HOME[2]))
    $((NET[3] + 2 * DA_HOME[3])))

# radio_states: which choices the indicators show checked, e.g. "1:off 2:off 4:on 8:off 16:off".
RADIOS=""
radio_states() {
    local k x y states=()
    for k in "${!CHOICES[@]}"; do
        x=$((QX + INDICATOR[0])) y=$((QY + INDICATOR[1] + RADIO_STEP * k))
        if same_at "$x" "$y" "$REF/quiz.png:$(rect "${INDICATOR[@]}")"; then
            states+=("${CHOICES[k]}:on")
        elif same_at "$x" "$y" "$REF/quiz.png:$(rect "${INDICATOR[0]}" \
            $((INDICATOR[1] + RADIO_STEP)) "${INDICATOR[2]}" "${INDICATOR[3]}")"; then
            states+=("${CHOICES[k]}:off")
        else
            states+=("${CHOICES[k]}:?")
        fi
    done
    RADIOS="${states[*]}"
}
radios_are() { radio_states && [[ "$RADIOS" == "$1" ]]; }
ONLY_4="1:off 2:off 4:on 8:off 16:off"

quiz_is() { # quiz_is TEMPLATE [IGNORE-RECT]...: the question window's client area
    same_at "$QX" "$QY" "$@"
}

# open_prompt: "Узнать ответ", then find the prompt.
open_prompt() {
    click_at "$QX" "$QY" "${ASK[@]}"
    poll locate_prompt
}
close_prompt_by_no() { # close_prompt_by_no: "Нет" is on top, so its middle is always it
    click_at "$PX" "$PY" $((NET[0] + NET[2] / 2)) $((NET[1] + NET[3] / 2))
    poll prompt_gone
}

# chase ROUND: move the pointer onto "Да" from a spot in the prompt it never reaches,
# then away; it must turn up elsewhere, wholly inside the prompt. False if it cannot go on.
chase() {
    local round="$1" from aim cx cy
    from=("${DA[@]}")
    aim="$(aim_at "${DA[@]}" "${NET[@]}")" || { echo "wayland tour: 'Да' is all under 'Нет'"; return 1; }
    read -r cx cy <<<"$aim"
    move_to "$PX" "$PY" "${PROMPT_FREE[@]}"
    move_to "$PX" "$PY" "$cx" "$cy"
    park
    if ! poll da_moved_from "${from[0]}" "${from[1]}"; then
        if ! locate_prompt; then
            fail "[flow] the prompt is no longer to be seen (round $round)"
        elif locate_da; then
            fail "[flow] 'Да' at ${from[0]},${from[1]} did not jump when the pointer moved onto it at $cx,$cy (round $round)"
        else
            fail "[flow] 'Да' jumped from ${from[0]},${from[1]} but is not wholly inside the prompt (round $round)"
        fi
        shot "da-round-$round"
        return 1
    fi
    settle || true
    if ! locate_da && ((DA_HIDDEN)); then
        pass "[flow] 'Да' jumped when the pointer moved onto it: ${from[0]},${from[1]} -> almost wholly under 'Нет' (round $round)"
        echo "wayland tour: 'Да' cannot be told apart under 'Нет'; chase stopped"
        DA=("${DA_UNDER_NET[@]}")
        shot "da-round-$round"
        return 1
    fi
    locate_da || { fail "[flow] 'Да' lost after it jumped (round $round)"; return 1; }
    if ((DA[0] <= DA_RANGE[0] && DA[1] <= DA_RANGE[1])); then
        pass "[flow] 'Да' jumped when the pointer moved onto it: ${from[0]},${from[1]} -> ${DA[0]},${DA[1]}, wholly inside the prompt (round $round)"
    else
        fail "[flow] 'Да' jumped to ${DA[0]},${DA[1]}, beyond left 0..${DA_RANGE[0]}, top 0..${DA_RANGE[1]} (round $round)"
    fi
    shot "da-round-$round"
}

# ---------------------------------------------------------- the compositor --

echo "wayland tour: $BINARY -> $OUTDIR"
# The prompt as it looks with "Да" (almost) wholly under "Нет": its home painted over with
# the colour around it.
convert "$REF/prompt.png" -fill "#$(convert "$REF/prompt.png" -format '%[hex:p{0,0}]' info:)" \
    -draw "rectangle ${DA_HOME[0]},${DA_HOME[1]} $((DA_HOME[0] + DA_HOME[2] - 1)),$((DA_HOME[1] + DA_HOME[3] - 1))" \
    "$WORK/prompt-without-da.png"

vk_start_xvfb "$WORK" "$OUTDIR" "${SCREEN[0]}x${SCREEN[1]}" || fatal "[flow] no X server"
echo "wayland tour: X server on $DISPLAY"

vk_start_weston "$WORK" "$OUTDIR" "${OUTPUT[0]}x${OUTPUT[1]}" "$BACKGROUND" ||
    fatal "[flow] weston did not start (see $OUTDIR/weston.log)"
weston_ready() { # its desktop shell has drawn the background
    [[ "$(pixel $((OUTPUT[0] / 2)) $((OUTPUT[1] / 2)))" == "$BACKGROUND" ]]
}
poll weston_ready || fatal "[flow] weston not up within ${WAIT_SECS}s (see $OUTDIR/weston.log)"
pass "[flow] weston is up: $(sed -n 's/^.*\(weston [0-9][0-9.]*\)$/\1/p' "$OUTDIR/weston.log" | head -n 1)"

# One pointer for X and weston (see OUTPUT above); weston draws its cursor itself, so the
# empty desktop shows where weston has it.
xdo mousemove "${OUTSIDE[@]}"
move_to 0 0 $((OUTPUT[0] / 2)) $((OUTPUT[1] / 2))
cursor_at_middle() {
    [[ "$(convert "$NOW" -crop "16x16+$((OUTPUT[0] / 2))+$((OUTPUT[1] / 2))" +repage \
        -format '%k' info:)" -gt 1 ]]
}
poll cursor_at_middle || fatal "[flow] weston's cursor is not where the X pointer is"
park

# ------------------------------------------------------------ the program --

# Wayland only: with no DISPLAY the program cannot end up on the X server instead.
(cd "$WORK" && exec setsid env -u DISPLAY XDG_RUNTIME_DIR="$VK_WAYLAND_RUNTIME" \
    WAYLAND_DISPLAY="$VK_WAYLAND_SOCKET" QT_QPA_PLATFORM=wayland "$BINARY") >"$OUTDIR/vokrinta.log" 2>&1 &
APP_PID=$!
park

poll locate_quiz || fatal "[flow] no question window on the screen within ${WAIT_SECS}s"
pass "[flow] question window shown, its client area at $QX,$QY"
# An active window frames its focused control; the offscreen render has no active window.
status=0
poll quiz_is "$REF/quiz.png" "$(screen_rect "$QX" "$QY" "${FOCUS_1[@]}")" || status=1
verdict $status "[looks] question window matches quiz.png (the focus frame around '1' aside)" "$DIFF"
shot quiz

status=0
click_at "$QX" "$QY" "$RADIO_X" $((RADIO_Y0 + 2 * RADIO_STEP))
poll radios_are "$ONLY_4" || status=1
verdict $status "[flow] a click on '4' checks it alone" "$RADIOS"
settle || true
keep four
shot four

status=0
click_at "$QX" "$QY" "${ANSWER[@]}"
poll quiz_is "$REF/verdict-4.png" || status=1
verdict $status "[flow] 'Ответить' shows the verdict for '4', as verdict-4.png" "$DIFF"
shot verdict

status=0
click_at "$QX" "$QY" "${OK_PANEL[@]}"
poll quiz_is "$WORK/four.png:$(rect "$QX" "$QY" "${QUIZ_SIZE[@]}")" || status=1
verdict $status "[flow] 'Ну ладно' brings back the quiz as it was before the answer" "$DIFF"
shot back

# ------------------------------------------------------------- the prompt --

open_prompt || fatal "[flow] no prompt on the screen after 'Узнать ответ'"
pass "[flow] 'Узнать ответ' opens the prompt, its client area at $PX,$PY"
DA=("${DA_HOME[@]}")
status=0
poll same_at "$PX" "$PY" "$REF/prompt.png" || status=1
verdict $status "[looks] prompt matches prompt.png" "$DIFF"
shot prompt

# The prompt is modal: a click on a choice of the question window must change nothing.
# Weston puts the prompt where it likes; if it covers every choice, ask again.
target=""
for _ in 1 2 3; do
    read -r wx wy ww wh < <(prompt_window)
    for k in 1 3 4 0; do
        if ! boxes_meet $((QX + RADIO_BOX[0])) $((QY + RADIO_BOX[1] + RADIO_STEP * k)) \
            "${RADIO_BOX[2]}" "${RADIO_BOX[3]}" "$wx" "$wy" "$ww" "$wh"; then
            target="$k"
            break 2
        fi
    done
    echo "wayland tour: the prompt covers the question window's choices; asking again"
    close_prompt_by_no || fatal "[flow] 'Нет' did not close the prompt"
    open_prompt || fatal "[flow] no prompt on the screen after 'Узнать ответ' (again)"
done
[[ -n "$target" ]] || fatal "[modal] the prompt covered the question window's choices three times"
read -r wx wy ww wh < <(prompt_window)
prompt_box="$(rect "$wx" "$wy" "$ww" "$wh")"
settle || true
keep before-click
click_at "$QX" "$QY" "$RADIO_X" $((RADIO_Y0 + RADIO_STEP * target))

# The first jump of "Да" comes after the click in the program's input, so once it shows,
# whatever the click did shows too.
chase 1 && chased=1 || chased=0
settle || true
status=0
quiz_is "$WORK/before-click.png:$(rect "$QX" "$QY" "${QUIZ_SIZE[@]}")" "$prompt_box" || status=1
verdict $status "[modal] a click on '${CHOICES[target]}' in the question window under the prompt changes nothing there" "$DIFF"
poll locate_prompt || fatal "[modal] the prompt is gone after the click under it"

for round in 2 3 4; do
    ((chased)) || break
    chase "$round" || break
done
settle || true
keep last-prompt
last=("${DA[@]}") last_at=("$PX" "$PY")

close_prompt_by_no || fatal "[flow] 'Нет' did not close the prompt"
pass "[flow] 'Нет' closes the prompt: its pixels are gone"
status=0
poll radios_are "$ONLY_4" || status=1
verdict $status "[modal] after the prompt, '4' is still the only choice checked" "$RADIOS"
shot after-no

# Again: "Да" waits where it last landed, so the prompt looks just as it did when it closed.
open_prompt || fatal "[flow] no prompt on the screen after 'Узнать ответ' (second time)"
status=0 why=""
poll same_at "$PX" "$PY" "$WORK/last-prompt.png:$(rect "${last_at[@]}" "${PROMPT_SIZE[@]}")" ||
    status=1
if ((status)); then
    why="$DIFF"
    locate_da && why+="; 'Да' is at ${DA[0]},${DA[1]}"
fi
verdict $status "[flow] the prompt opens again as it closed, 'Да' where it last landed, at ${last[0]},${last[1]}" "$why"
DA=("${last[@]}")   # or the box it is somewhere in, if it went under "Нет"
status=0
same_at "$PX" "$PY" "$REF/prompt.png" "$(screen_rect "$PX" "$PY" "${DA_HOME[@]}")" \
    "$(screen_rect "$PX" "$PY" "${DA[@]}")" || status=1
verdict $status "[looks] the prompt opened again matches prompt.png but for where 'Да' is" "$DIFF"
shot prompt-again

# Alt+F4 reaches the active window, the prompt, as a key; the program closes it.
xdo key --clearmodifiers alt+F4
status=0
poll prompt_gone || status=1
verdict $status "[keys] Alt+F4 closes the prompt"
status=0
app_alive && poll locate_quiz || status=1
verdict $status "[keys] the program goes on after Alt+F4 on the prompt, the question window at $QX,$QY"
shot prompt-closed

# Alt+F4 on the question window, made active by a click where nothing is, ends the program.
# Weston hands the keyboard to the window it was clicked on in its own time: under load a key
# sent at once may reach no window. It is sent again until the program ends (it is the only
# window left, so the key cannot go anywhere else).
click_at "$QX" "$QY" "${QUIZ_BLANK[@]}"
end=$((SECONDS + WAIT_SECS))
while app_alive && ((SECONDS < end)); do
    xdo key --clearmodifiers alt+F4
    for ((i = 0; i < 20; i++)); do
        app_alive || break
        sleep 0.1
    done
done
if app_alive; then
    vk_show_threads "$APP_PID" # where it is stuck, for whoever looks into it
    fatal "[keys] program still running ${WAIT_SECS}s after Alt+F4 on the question window"
fi
status=0
wait "$APP_PID" || status=$?
APP_PID=""
verdict "$status" "[keys] Alt+F4 on the question window ends the program with exit status 0" "status $status"
status=0
poll quiz_gone || status=1
verdict $status "[flow] the question window is gone from the screen"
shot closed

summary
[[ ${#FAILED[@]} -eq 0 ]]
