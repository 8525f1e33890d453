#!/usr/bin/env bash
# The program ends when its window closes, on Wayland too, however soon that is: it is
# started under weston (on its X11 backend, in a private Xvfb) again and again, its question
# window is closed with Alt+F4 a moment after it shows, and each time the process must be
# gone within a few seconds of its window. Half of the runs have every processor kept busy
# by a CPU hog that this script starts and stops, as on a loaded machine.
#
#   tests/wayland_exit.sh BINARY OUTDIR [BASELINE]
#
# Prints one line per run that failed and a count at the end; exits non-zero if any process
# outlived its window, or a run could not be made. A process that does is shown thread by
# thread (gdb) before it is killed. OUTDIR keeps weston's log and each failed run's output.
# With BASELINE, another build of the program takes a run of its own after each run, under the
# same load, and its count is printed beside; it fails nothing.
#
#   VK_EXIT_RUNS    how many runs (default 40), every second one beside the hog
#   VK_EXIT_AFTER   seconds from the window showing to Alt+F4 (default 0.3)
#   VK_EXIT_WAIT    seconds the process may take to end once its window has gone (default 5)
#   VK_FIND_IMAGE   the find_image helper (default: tests/find_image beside BINARY)
set -Eeuo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/../scripts/common.sh"
source "$HERE/../scripts/xsession.sh"

if [[ $# -lt 2 || $# -gt 3 ]]; then
    echo "usage: $0 BINARY OUTDIR [BASELINE]" >&2
    exit 2
fi
BINARY="$(realpath "$1")" OUTDIR="$2" BASELINE="${3:+$(realpath "$3")}"
for program in "$BINARY" ${BASELINE:+"$BASELINE"}; do
    [[ -x "$program" ]] || { echo "wayland exit: not an executable: $program" >&2; exit 2; }
done
FIND="${VK_FIND_IMAGE:-$(dirname "$BINARY")/tests/find_image}"
[[ -x "$FIND" ]] || { echo "wayland exit: no find_image helper at $FIND" >&2; exit 2; }
mkdir -p "$OUTDIR"
OUTDIR="$(realpath "$OUTDIR")"
rm -f "$OUTDIR"/*.log "$OUTDIR"/weston.out
vk_require_packages xvfb xauth xdotool imagemagick weston qt6-wayland gdb || exit 1

RUNS="${VK_EXIT_RUNS:-40}"
AFTER="${VK_EXIT_AFTER:-0.3}"
EXIT_WAIT="${VK_EXIT_WAIT:-5}"
WAIT_SECS=20 # for the window to show, and for Alt+F4 to take it away
export VK_X_WAIT="$WAIT_SECS" LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR

# The question window is found by its heading and question, which nothing covers.
HEADING="$VK_REPO/tests/reference/quiz.png:0,0,298,100"
BACKGROUND=404040
PARK=(1023 767) # a corner of weston's output that no window reaches

WORK="$(mktemp -d "${TMPDIR:-/tmp}/vokrinta-wl-exit.XXXXXX")"
APP_PID="" HOG_PIDS=()
stop_hog() {
    local pid
    for pid in "${HOG_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${HOG_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    HOG_PIDS=()
}
start_hog() { # one busy loop per processor
    local i
    for ((i = 0; i < $(nproc); i++)); do
        (trap - EXIT INT TERM; exec sh -c 'while :; do :; done') &
        HOG_PIDS+=($!)
    done
}
cleanup() {
    local status=$?
    trap - EXIT INT TERM
    stop_hog
    [[ -n "$APP_PID" ]] && kill -9 "$APP_PID" 2>/dev/null
    vk_stop_pid "$VK_WESTON_PID"
    vk_stop_pid "$VK_XVFB_PID"
    rm -rf "$WORK"
    exit "$status"
}
trap cleanup EXIT
trap 'echo "wayland exit: stopped at line $LINENO: $BASH_COMMAND" >&2' ERR
trap 'echo "wayland exit: interrupted" >&2; exit 130' INT
trap 'echo "wayland exit: terminated" >&2; exit 143' TERM

shown() { # the question window is on weston's output
    timeout "$WAIT_SECS" import -silent -window root "$WORK/now.png" &&
        "$FIND" --max 1 "$WORK/now.png" "$HEADING" >/dev/null
}
alive() { kill -0 "$APP_PID" 2>/dev/null; }

vk_start_xvfb "$WORK" "$OUTDIR" 1024x800 || exit 1
vk_start_weston "$WORK" "$OUTDIR" 1024x768 "$BACKGROUND" || exit 1
# weston's pointer away from where windows open, so that it covers none of the heading.
timeout "$WAIT_SECS" xdotool mousemove 512 790 mousemove "${PARK[@]}"

# run PROGRAM LOADED: one run; WHAT says how it failed ("" if it did not), HUNG=1 if the
# process outlived its window.
WHAT="" HUNG=0
run() {
    local program="$1" loaded="$2" end i status
    WHAT="" HUNG=0
    ((loaded)) && start_hog
    (cd "$WORK" && exec setsid env XDG_RUNTIME_DIR="$VK_WAYLAND_RUNTIME" \
        WAYLAND_DISPLAY="$VK_WAYLAND_SOCKET" QT_QPA_PLATFORM=wayland "$program") \
        >"$WORK/run.log" 2>&1 &
    APP_PID=$!
    end=$((SECONDS + WAIT_SECS))
    until shown; do
        if ! alive; then WHAT="ended before its window showed"; break; fi
        if ((SECONDS >= end)); then WHAT="no window within ${WAIT_SECS}s"; break; fi
        sleep 0.05
    done
    if [[ -z "$WHAT" ]]; then
        sleep "$AFTER"
        # Weston gives a new window the keyboard in its own time: the key goes again until
        # the window has gone.
        end=$((SECONDS + WAIT_SECS))
        while shown; do
            if ((SECONDS >= end)); then WHAT="its window still there ${WAIT_SECS}s after Alt+F4"; break; fi
            timeout "$WAIT_SECS" xdotool key --clearmodifiers alt+F4
            sleep 0.2
        done
    fi
    if [[ -z "$WHAT" ]]; then
        for ((i = 0; i < EXIT_WAIT * 10; i++)); do
            alive || break
            sleep 0.1
        done
        if alive; then
            WHAT="still running ${EXIT_WAIT}s after its window went" HUNG=1
        else
            status=0
            wait "$APP_PID" || status=$?
            ((status == 0)) || WHAT="ended with status $status"
        fi
    fi
    ((loaded)) && stop_hog
    return 0
}
end_run() { # the process, however the run went
    kill -9 "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
}

hung=0 loaded_hung=0 failed=0 base_hung=0 base_loaded_hung=0
for ((n = 1; n <= RUNS; n++)); do
    loaded=$((n % 2 == 0))
    beside=""
    ((loaded)) && beside=" (beside the hog)"
    run "$BINARY" "$loaded"
    if ((HUNG)); then
        hung=$((hung + 1))
        ((loaded)) && loaded_hung=$((loaded_hung + 1))
        echo "--- run $n$beside:"
        vk_show_threads "$APP_PID"
    fi
    end_run
    if [[ -n "$WHAT" ]]; then
        failed=$((failed + 1))
        echo "FAIL run $n$beside: $WHAT"
        cp "$WORK/run.log" "$OUTDIR/run-$n.log"
        tail -n 5 "$WORK/run.log"
    fi
    if [[ -n "$BASELINE" ]]; then
        run "$BASELINE" "$loaded"
        end_run
        if ((HUNG)); then
            base_hung=$((base_hung + 1))
            ((loaded)) && base_loaded_hung=$((base_loaded_hung + 1))
        fi
        [[ -n "$WHAT" ]] && echo "baseline, run $n$beside: $WHAT"
    fi
done
echo "wayland exit: $RUNS runs, $((RUNS / 2)) beside a CPU hog; $hung outlived their window" \
    "($loaded_hung beside the hog); $failed failed in all"
if [[ -n "$BASELINE" ]]; then
    echo "wayland exit: the baseline, in turn with it: $base_hung of $RUNS outlived their window" \
        "($base_loaded_hung beside the hog)"
fi
((failed == 0))
