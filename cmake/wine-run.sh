#!/bin/sh
# wine-run.sh PREFIX PROGRAM.exe [ARG...]: runs a Windows console program under Wine and
# exits with its exit status. The cross build's CMAKE_CROSSCOMPILING_EMULATOR, so that ctest
# runs the .exe tests (see cmake/mingw-w64-x86_64.cmake).
#
# The Wine prefix PREFIX is made on the first run (wineboot, a few seconds to a minute) and
# kept. Nothing is fetched and nothing asks: Mono and Gecko are switched off, so Wine offers
# to download neither, and no menu entries or file associations are written to $HOME.
# Console programs need no display: Wine runs them with DISPLAY unset as well.
#
# Wine's crash debugger is switched off: with it, a program that crashes may exit with status
# 0. Without it the status is the low byte of the exception code (5 for an access violation).
set -eu

if [ "$#" -lt 2 ]; then
    echo "usage: $0 PREFIX PROGRAM [ARG...]" >&2
    exit 2
fi
if ! command -v wine >/dev/null 2>&1 || ! command -v wineserver >/dev/null 2>&1; then
    echo "wine-run: missing Debian packages: wine wine64 (scripts/test installs them)" >&2
    exit 1
fi
WINEPREFIX="$1"
shift
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"

# Make the prefix once, under a lock, since ctest may start several tests at a time. A prefix
# whose set-up did not finish is made afresh.
ready="$WINEPREFIX/.vokrinta-ready"
if [ ! -e "$ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    exec 9>"$WINEPREFIX.lock"
    flock 9
    if [ ! -e "$ready" ]; then
        echo "wine-run: making the Wine prefix $WINEPREFIX" >&2
        rm -rf "$WINEPREFIX"
        if ! timeout 300 wineboot -i >/dev/null 2>&1; then
            echo "wine-run: wineboot failed or timed out" >&2
            wineserver -k 2>/dev/null || true
            exit 1
        fi
        # Wait for the server to write the registry and quit.
        timeout 120 wineserver -w || true
        touch "$ready"
    fi
    exec 9>&-
fi

# Debian's Wine 8 looks for its own fonts (fonts-wine) in a folder it names so that it cannot
# open it; without Marlett, whose glyphs are the title bar's buttons and the system menu's
# marks, it draws them as "0 1 r". A link in the prefix's Fonts is found as a Windows font is.
wine_fonts=/usr/share/wine/fonts
prefix_fonts="$WINEPREFIX/drive_c/windows/Fonts"
if [ -e "$wine_fonts/marlett.ttf" ] && [ -d "$prefix_fonts" ] && [ ! -e "$prefix_fonts/marlett.ttf" ]; then
    ln -sf "$wine_fonts/marlett.ttf" "$prefix_fonts/marlett.ttf"
fi

# Wine can fail to start a program, with no word, while a wineserver of an earlier run is
# going away (seen once, on a fresh prefix with tests starting side by side). A program of
# ours always prints something (doctest ends with its summary), so a failure with no output
# at all is Wine's: wait for the old server to go, and try again.
out="$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")"
trap 'rm -f "$out"' EXIT
attempt=1
while :; do
    status=0
    wine "$@" >"$out" 2>&1 || status=$?
    cat "$out"
    if [ "$status" -eq 0 ] || [ -s "$out" ] || [ "$attempt" -ge 3 ]; then
        exit "$status"
    fi
    echo "wine-run: Wine did not start $1 (status $status, no output); trying again" >&2
    timeout 60 wineserver -w || true
    attempt=$((attempt + 1))
done
