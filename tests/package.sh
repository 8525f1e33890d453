#!/usr/bin/env bash
# The Debian package as a user gets it: made by CPack from the build directory, passed by
# lintian, its files where a desktop looks for them and valid, and the program in it starts
# and shows its window on a private X server.
#
#   tests/package.sh CPACK BUILD_DIR APP_ID VERSION
#
# Prints one line per failed check and exits non-zero if any failed. Everything goes to a
# temporary directory that is removed at the end.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
source "$VK_REPO/scripts/xsession.sh"

if [[ $# -ne 4 ]]; then
    echo "usage: $0 CPACK BUILD_DIR APP_ID VERSION" >&2
    exit 2
fi
CPACK="$1" BUILD="$2" APP_ID="$3" VERSION="$4"
vk_require_packages dpkg-dev file lintian appstream desktop-file-utils man-db xvfb xauth \
    xdotool || exit 1

export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

WORK="$(mktemp -d "${TMPDIR:-/tmp}/vokrinta-package.XXXXXX")"
APP_PID=""
cleanup() {
    local status=$?
    trap - EXIT INT TERM
    vk_stop_pid "$APP_PID"
    vk_stop_pid "$VK_XVFB_PID"
    rm -rf "$WORK"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

FAILED=0
fail() { echo "FAIL $*"; FAILED=$((FAILED + 1)); }
# run NAME COMMAND...: run it, show its output, and fail NAME if it fails.
run() {
    local name="$1"
    shift
    echo "--- $name: $*"
    "$@" || fail "$name"
}

# ------------------------------------------------------------ the package --

# Packed outside the build tree, so that a test run leaves nothing behind.
if ! (cd "$BUILD" && "$CPACK" -G DEB -B "$WORK/out") >"$WORK/cpack.log" 2>&1; then
    cat "$WORK/cpack.log"
    fail "cpack -G DEB"
    exit 1
fi
debs=("$WORK"/out/*.deb)
DEB_NAME="vokrinta_${VERSION}_$(dpkg --print-architecture).deb"
if [[ ${#debs[@]} -ne 1 || "$(basename "${debs[0]}")" != "$DEB_NAME" ]]; then
    fail "cpack made ${debs[*]##*/}, expected just $DEB_NAME"
    exit 1
fi
DEB="${debs[0]}"

# Shows every tag, down to pedantic ones; only errors and warnings fail.
run lintian lintian --fail-on error,warning --display-info --pedantic "$DEB"

field() { dpkg-deb --field "$DEB" "$1"; }
for pair in Package=vokrinta "Version=$VERSION" Section=games Priority=optional; do
    [[ "$(field "${pair%%=*}")" == "${pair#*=}" ]] ||
        fail "control field ${pair%%=*}: expected '${pair#*=}', got '$(field "${pair%%=*}")'"
done
# The libraries come from dpkg-shlibdeps; the font is named by hand.
depends="$(field Depends)"
for dep in fonts-liberation2 libqt6widgets6 libc6; do
    grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

# -------------------------------------------------------------- its files --

ROOT="$WORK/root"
dpkg-deb -x "$DEB" "$ROOT"
PROGRAM="$ROOT/usr/games/vokrinta"
DESKTOP="$ROOT/usr/share/applications/$APP_ID.desktop"
METAINFO="$ROOT/usr/share/metainfo/$APP_ID.metainfo.xml"
MANPAGE="$ROOT/usr/share/man/man6/vokrinta.6.gz"
DOC="$ROOT/usr/share/doc/vokrinta"

for file in "$PROGRAM" "$DESKTOP" "$METAINFO" "$MANPAGE" "$DOC/copyright" "$DOC/changelog.gz" \
    "$ROOT/usr/share/icons/hicolor/scalable/apps/$APP_ID.svg"; do
    [[ -f "$file" ]] || fail "missing ${file#"$ROOT"}"
done
[[ ! -e "$ROOT/usr/bin" ]] || fail "usr/bin in the package: $(ls "$ROOT/usr/bin")"

if [[ -f "$PROGRAM" ]]; then
    [[ -x "$PROGRAM" ]] || fail "usr/games/vokrinta is not executable"
    sections="$(readelf --section-headers --wide "$PROGRAM" | grep -oE '\.(symtab|debug_[a-z]+)' | sort -u)"
    [[ -z "$sections" ]] || fail "usr/games/vokrinta is not stripped: it has" $sections
fi

for size in 16 32 48 64 128 256; do
    png="$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/$APP_ID.png"
    got="$(file --brief "$png" 2>&1)"
    [[ "$got" == "PNG image data, $size x $size,"* ]] || fail "icon ${size}x${size}: $got"
done

run desktop-file-validate desktop-file-validate "$DESKTOP"
entry() { sed -n "s/^$1=//p" "$DESKTOP"; }
for pair in Name=Vokrinta "Icon=$APP_ID" "StartupWMClass=$APP_ID" Exec=vokrinta; do
    [[ "$(entry "${pair%%=*}")" == "${pair#*=}" ]] ||
        fail "desktop entry ${pair%%=*}: expected '${pair#*=}', got '$(entry "${pair%%=*}")'"
done

# Any hint, pedantic ones included, is a fault. validate-tree also matches the metadata
# with the desktop entry next to it.
appstream() {
    local out status
    out="$(appstreamcli "$@" 2>&1)"
    status=$?
    echo "$out"
    [[ $status -eq 0 ]] && ! grep -Eq '^ *[EWIP]: ' <<<"$out"
}
run "appstreamcli validate" appstream validate --pedantic --no-net "$METAINFO"
run "appstreamcli validate-tree" appstream validate-tree --pedantic --no-net "$ROOT"

if [[ -f "$MANPAGE" ]]; then
    warnings="$(man --warnings -E UTF-8 -l -Tutf8 -Z "$MANPAGE" 2>&1 >/dev/null)"
    [[ -z "$warnings" ]] || fail "manual page: $warnings"
fi

if [[ -f "$DOC/changelog.gz" ]]; then
    zcat "$DOC/changelog.gz" >"$WORK/changelog"
    got="$(dpkg-parsechangelog --file "$WORK/changelog" --show-field Version)"
    [[ "$got" == "$VERSION" ]] || fail "changelog: version '$got', expected '$VERSION'"
fi

# The copyright file, in Debian's machine-readable format: every licence named in a Files
# paragraph has its text in a License paragraph of its own, and every Files pattern still
# matches a file of the source tree.
if [[ -f "$DOC/copyright" ]]; then
    copyright="$DOC/copyright"
    [[ "$(head -n 1 "$copyright")" == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
        fail "copyright: not in the machine-readable format: $(head -n 1 "$copyright")"
    # One line per paragraph: its Files value (or "-" for a stand-alone licence), a tab,
    # its License short name, a tab, the number of lines of licence text.
    paragraphs="$(awk '
        function flush() { if (lic != "") print (files == "" ? "-" : files) "\t" lic "\t" text
                           files = ""; lic = ""; text = 0; field = "" }
        /^$/ { flush(); next }
        /^[A-Za-z-]+:/ { field = $1; sub(/^[^:]*: */, "")
                         if (field == "Files:") files = $0
                         if (field == "License:") lic = $0
                         next }
        /^[ \t]/ { if (field == "Files:") files = files " " $1
                   if (field == "License:") text++ }
        END { flush() }' "$copyright")"
    mapfile -t SOURCES < <(cd "$VK_REPO" && find . \( -path ./.git -o -path './build*' -o -name node_modules \) \
        -prune -o -type f -print | sed 's|^\./||')
    texts="$(awk -F'\t' '$1 == "-" && $3 > 0 { print $2 }' <<<"$paragraphs")"
    while IFS=$'\t' read -r files lic text; do
        [[ "$files" == "-" ]] && continue
        grep -qxF "$lic" <<<"$texts" || fail "copyright: no text for licence '$lic' (Files: $files)"
        [[ "$files" == "*" ]] && continue
        read -r -a patterns <<<"$files"
        for pattern in "${patterns[@]}"; do
            # In this format * matches across slashes too, as it does here.
            found=""
            for path in "${SOURCES[@]}"; do
                # shellcheck disable=SC2053
                [[ "$path" == $pattern ]] && { found=1; break; }
            done
            [[ -n "$found" ]] || fail "copyright: Files pattern '$pattern' matches no file"
        done
    done <<<"$paragraphs"
fi

# ------------------------------------------------------------ the program --

if [[ -x "$PROGRAM" ]]; then
    if vk_start_xvfb "$WORK" "$WORK"; then
        (cd "$WORK" && exec setsid env QT_QPA_PLATFORM=xcb "$PROGRAM") >"$WORK/vokrinta.log" 2>&1 &
        APP_PID=$!
        if window="$(timeout "${VK_X_WAIT:-20}" xdotool search --sync --onlyvisible --name '^Вокринта$' 2>/dev/null)"; then
            echo "--- the packaged program's window: $window"
        else
            fail "the packaged program showed no window titled Вокринта"
            cat "$WORK/vokrinta.log"
        fi
    else
        fail "no X server for the packaged program"
    fi
fi

[[ $FAILED -eq 0 ]] && echo "package: all checks passed" || echo "package: $FAILED checks failed"
[[ $FAILED -eq 0 ]]
