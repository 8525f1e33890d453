#!/usr/bin/env bash
# Two builds of the same source give the same bytes: the Debian package, the Windows .exe and
# the site are each built twice, as the README's commands build them, from two copies of the
# source in two folders (one build inside its copy, one beside it), with umasks 0022 and
# 0002, in two time zones, one after the other, with no SOURCE_DATE_EPOCH given. Then every
# file is compared (tests/reproducible_diff.py), and one that differs is named with where.
#
#   tests/reproducible.sh [WORKDIR]
#
# WORKDIR (default: a new temporary folder, removed at the end) holds the copies and the
# builds. VK_JOBS sets the build's jobs (default: every core). Exits non-zero if any file
# differs or a build fails; builds only what ships.
set -uo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/../scripts/common.sh"

if [[ $# -gt 1 ]]; then
    echo "usage: $0 [WORKDIR]" >&2
    exit 2
fi
vk_require_packages "${VK_BUILD_PACKAGES[@]}" g++-mingw-w64-x86-64-posix icoutils emscripten \
    python3-fonttools python3-brotli || exit 1

if [[ -n "${1:-}" ]]; then
    mkdir -p "$1" && WORK="$(realpath "$1")"
else
    WORK="$(mktemp -d "${TMPDIR:-/tmp}/vokrinta-reproducible.XXXXXX")"
    trap 'rm -rf "$WORK"' EXIT
fi
JOBS="${VK_JOBS:-$(nproc)}"
unset SOURCE_DATE_EPOCH

# copy_source DEST: the repository as it is, uncommitted changes and all, with its history
# (the build takes its time from the last commit); a source outside git as it is.
copy_source() {
    local dest="$1"
    rm -rf "$dest"
    if ! git -C "$VK_REPO" rev-parse --git-dir >/dev/null 2>&1; then
        mkdir -p "$dest" &&
            (cd "$VK_REPO" && tar --exclude='./build*' --exclude=node_modules -cf - .) |
            tar -xf - -C "$dest"
        return
    fi
    git clone --quiet --no-hardlinks "$VK_REPO" "$dest" || return
    # What differs from the last commit, staged or not, and what git does not track yet.
    (cd "$VK_REPO" && { git diff -z --name-only --diff-filter=d HEAD &&
        git ls-files -z --others --exclude-standard; } |
        tar --null --files-from=- --create --file=-) | tar --extract --file=- --directory="$dest" ||
        return
    (cd "$VK_REPO" && git diff -z --name-only --diff-filter=D HEAD) |
        (cd "$dest" && xargs -0r rm -f --)
}

# build SOURCE OUT: the three artefacts, from SOURCE, into OUT/{deb,windows,web}, and copies
# of what ships into OUT/ship.
build() {
    local source="$1" out="$2"
    local args=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF)
    cmake -S "$source" -B "$out/deb" "${args[@]}" >"$out.log" 2>&1 &&
        cmake --build "$out/deb" --parallel "$JOBS" >>"$out.log" 2>&1 &&
        (cd "$out/deb" && cpack -G DEB) >>"$out.log" 2>&1 &&
        cmake -S "$source" -B "$out/windows" "${args[@]}" \
            -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64-x86_64.cmake" >>"$out.log" 2>&1 &&
        cmake --build "$out/windows" --parallel "$JOBS" --target vokrinta >>"$out.log" 2>&1 &&
        emcmake cmake -S "$source" -B "$out/web" "${args[@]}" >>"$out.log" 2>&1 &&
        cmake --build "$out/web" --parallel "$JOBS" --target vokrinta >>"$out.log" 2>&1 || {
            echo "reproducible: the build in $out failed; the end of $out.log:"
            tail -n 30 "$out.log"
            return 1
        }
    mkdir -p "$out/ship"
    cp "$out"/deb/*.deb "$out/windows/vokrinta.exe" "$out/ship/" && cp -r "$out/web/site" "$out/ship/"
}

FIRST="$WORK/first/vokrinta" SECOND="$WORK/the-second-copy/src"
for copy in "$FIRST" "$SECOND"; do
    mkdir -p "$(dirname "$copy")"
    copy_source "$copy" || { echo "reproducible: cannot copy the source to $copy"; exit 1; }
done
started=$SECONDS
(umask 0022 && TZ=UTC build "$FIRST" "$FIRST/build-ship") || exit 1
echo "reproducible: the first build took $((SECONDS - started)) s"
started=$SECONDS
(umask 0002 && TZ=VLAT-10 build "$SECOND" "$WORK/the-second-copy/out") || exit 1
echo "reproducible: the second build took $((SECONDS - started)) s"

/usr/bin/python3 "$HERE/reproducible_diff.py" "$FIRST/build-ship/ship" "$WORK/the-second-copy/out/ship"
