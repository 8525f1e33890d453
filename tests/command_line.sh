#!/usr/bin/env bash
# The program's command line, with no display to open: Qt's options are Qt's, --help and
# --version need no display, and whatever stops start-up is told in one line with a failure
# status of the program's own, never by a signal (so no core dump).
#
#   tests/command_line.sh BINARY VERSION
set -u
program=$1 version=$2
failures=0
# Nothing of the caller's desktop reaches the program.
base=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u QT_STYLE_OVERRIDE)

# case NAME STATUS LINES PATTERN [VAR=VALUE...] -- [ARGUMENT...]
#   STATUS: the exit status expected; LINES: how many lines the program writes (stdout and
#   stderr together), or - for any number; PATTERN: an extended regular expression that a
#   line of its output must match.
case_() {
    local name=$1 want_status=$2 want_lines=$3 pattern=$4 vars=() output status lines
    shift 4
    while [[ $# -gt 0 && $1 != -- ]]; do vars+=("$1"); shift; done
    shift
    output=$(timeout 20 "${base[@]}" "${vars[@]}" "$program" "$@" 2>&1)
    status=$?
    lines=$(printf '%s' "$output" | grep -c '')
    if [[ $status -ne $want_status || ($want_lines != - && $lines -ne $want_lines) ]] ||
        ! grep -Eq -- "$pattern" <<<"$output"; then
        echo "FAIL $name: status $status (want $want_status), $lines lines (want $want_lines), output:"
        printf '%s\n' "$output" | sed 's/^/    /'
        failures=$((failures + 1))
    else
        echo "PASS $name: status $status: $(head -n 1 <<<"$output")"
    fi
}

case_ "no display at all" 1 1 '^vokrinta: cannot open a display: .*display' --
# Display numbers far above those that Xvfb -displayfd hands out.
case_ "a display that is set but not there" 1 1 '^vokrinta: cannot open a display: .*:4711' \
    DISPLAY=:4711 --
case_ "-display naming one that is not there" 1 1 '^vokrinta: cannot open a display: .*:4712' \
    -- -display :4712
case_ "a platform Qt does not know" 1 1 '^vokrinta: cannot open a display: .*"bogus"' \
    -- -platform bogus
case_ "QT_QPA_PLATFORM naming one Qt does not know" 1 1 '"bogus"' QT_QPA_PLATFORM=bogus --
# Qt's switch that makes warnings fatal stops the run at the first one, plainly too.
case_ "QT_FATAL_WARNINGS and a display that is not there" 1 1 \
    '^vokrinta: could not connect to display :4713$' QT_FATAL_WARNINGS=1 DISPLAY=:4713 --
case_ "--version, without a display" 0 1 "^vokrinta $version\$" -- --version
case_ "-v" 0 1 "^vokrinta $version\$" -- -v
case_ "--help, without a display" 0 - '^Usage: .*vokrinta \[options\]$' -- --help
case_ "--help lists -platform" 0 - '-platform <name> ' -- --help
case_ "--help lists -display" 0 - '-display <display> ' -- -h
case_ "--help lists -style" 0 - '-style <style> ' -- '-?'
case_ "--help says what the program is" 0 - '^A one-question joke quiz$' -- --help
case_ "a value of Qt's options is not ours" 1 1 "unexpected argument 'extra'" \
    -- -platform offscreen -qwindowtitle --help extra
case_ "an option nobody knows" 1 1 "^vokrinta: unknown option 'bogus' \\(--help" \
    -- -platform offscreen --bogus
case_ "an argument" 1 1 "^vokrinta: unexpected argument 'answer'" -- -platform offscreen answer
# What the argument holds reaches the terminal on one line, escaped, and cut short.
case_ "an argument with a line feed" 1 1 "unexpected argument 'one\\\\ntwo'" \
    -- -platform offscreen $'one\ntwo'
case_ "an argument with an escape sequence" 1 1 "unexpected argument '\\\\x1b\\[2J'" \
    -- -platform offscreen $'\e[2J'
case_ "an argument that is not UTF-8" 1 1 "unexpected argument 'a\\\\xffb'" \
    -- -platform offscreen $'a\xffb'
case_ "an argument of 100,000 characters" 1 1 "^vokrinta: unexpected argument 'a{80}\\.\\.\\.' \\(--help lists the options\\)\$" \
    -- -platform offscreen "$(printf 'a%.0s' $(seq 100000))"
case_ "an option with a line feed" 1 1 "unknown option 'x\\\\ny'" -- -platform offscreen $'--x\ny'

# in_loop PID: the program has loaded the offscreen platform and its main thread waits in
# poll, as its event loop does; on three polls in a row, so that it is not a moment of
# start-up. False if it ends, or is not there within 20 s.
in_loop() {
    local i seen=0
    for ((i = 0; i < 200; i++)); do
        kill -0 "$1" 2>/dev/null || return 1
        if grep -q qoffscreen "/proc/$1/maps" 2>/dev/null && grep -q poll "/proc/$1/wchan" 2>/dev/null; then
            seen=$((seen + 1))
            ((seen >= 3)) && return 0
        else
            seen=0
        fi
        sleep 0.1
    done
    return 1
}

# Qt's own options start the program where the environment names no display: it runs until
# it is told to stop.
for how in "-platform offscreen" "QT_QPA_PLATFORM=offscreen"; do
    if [[ $how == -* ]]; then
        "${base[@]}" "$program" $how >/dev/null 2>&1 &
    else
        "${base[@]}" "$how" "$program" >/dev/null 2>&1 &
    fi
    pid=$!
    if in_loop "$pid"; then
        echo "PASS $how: the program runs"
        kill "$pid"
        wait "$pid" 2>/dev/null
    elif ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        echo "FAIL $how: the program ended at once with status $?"
        failures=$((failures + 1))
    else
        echo "FAIL $how: the program did not reach its event loop within 20 s"
        kill "$pid"
        wait "$pid" 2>/dev/null
        failures=$((failures + 1))
    fi
done

[[ $failures -eq 0 ]]
