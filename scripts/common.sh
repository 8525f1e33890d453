# shellcheck shell=bash
# Shared helpers for the scripts in this folder; source it, don't run it.
#   VK_REPO       repository root
#   VK_BUILD_DIR  build directory (default: $VK_REPO/build)

VK_REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VK_BUILD_DIR="${VK_BUILD_DIR:-$VK_REPO/build}"

# Package lists, used by the scripts that source this file.
# shellcheck disable=SC2034
# What it takes to build the program, its Debian package (cpack -G DEB needs
# dpkg-shlibdeps and file) and its tests; Qt's private headers and libwayland-client's for
# the end of a Wayland connection (src/vcl/qt/Wayland.cpp), Xlib's for WM_NAME.
VK_BUILD_PACKAGES=(
    cmake g++ ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-qpa-plugins libgl-dev libxcb1-dev
    libx11-dev
    libwayland-dev
    librsvg2-bin fonts-liberation2 dpkg-dev file doctest-dev
)
# shellcheck disable=SC2034
# The cross build for Windows and what runs its tests: mingw-w64 and Wine (the wine package
# gives the `wine` command) with its own fonts (fonts-wine: without its Marlett, Wine draws the
# title bar's buttons as "0 1 r"); icotool (icoutils) makes the program's .ico from the PNGs
# that rsvg-convert renders.
VK_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine64 wine fonts-wine icoutils)
# shellcheck disable=SC2034
# What the screen tour needs on top: Python 3, which it is written in, a private X server,
# a window manager, pointer/keyboard driving, window inspection and screenshots; and what
# the package test checks the package with; the locales' sources, from which the WM_NAME
# test compiles the CP1251 and KOI8-R locales it runs in.
VK_TOUR_PACKAGES=(python3 xvfb xauth xdotool x11-utils openbox imagemagick
    lintian appstream desktop-file-utils man-db locales)
# shellcheck disable=SC2034
# What the Wayland tour needs on top of the tour's: a compositor that runs in an X
# window, and Qt's Wayland platform plugin (gdb to show where a program that will not end is).
VK_WAYLAND_PACKAGES=(weston qt6-wayland gdb)
# shellcheck disable=SC2034
# What the accessibility test needs: the AT-SPI bus and registry, and pyatspi for Debian's
# python3 to read the program's tree with (dbus-daemon for the test's private session bus).
VK_ATSPI_PACKAGES=(at-spi2-core python3-pyatspi dbus-daemon)
# shellcheck disable=SC2034
# What scripts/fuzz needs on top of the build's: clang, and libFuzzer with the sanitizers'
# runtimes for it (clang only recommends them); llvm-symbolizer names the frames of a report.
VK_FUZZ_PACKAGES=(clang libclang-rt-14-dev llvm)
# shellcheck disable=SC2034
# What the test that the program leaves nothing behind needs: strace, a private session bus,
# and dbus-x11, with which libdbus could start a bus of its own; unshare (util-linux) for a
# private /tmp.
VK_TRACE_PACKAGES=(strace dbus-daemon dbus-x11 python3 util-linux)
# shellcheck disable=SC2034
# What bench/run needs on top of the build's: a private X server, the probe's X libraries
# (XTest, DAMAGE, XFixes), strace for the idle system calls; and perf, for a look at where
# the time goes (perf record / perf report on the bench's build).
VK_BENCH_PACKAGES=(xvfb xauth libxcb-xtest0-dev libxcb-damage0-dev
    libxcb-xfixes0-dev strace linux-perf)

# shellcheck disable=SC2034
# The web build and its browser tests: Emscripten (3.1.6 in Debian 12), the web fonts' subsetter
# (fonttools with brotli for WOFF2, and the fonts-liberation2 of the build's packages), Node
# and npm for playwright-core and axe-core (tests/web/package-lock.json) and for the bench's
# Lighthouse (bench/web/package-lock.json), and the browser
# playwright-core drives.
VK_WEB_PACKAGES=(emscripten python3-fonttools python3-brotli nodejs npm chromium)

vk_log() { printf '[vokrinta] %s\n' "$*" >&2; }

# True if PKG is installed, or an installed package provides it
# (e.g. npm bundled with a nodejs package from another vendor). A package whose triggers
# are still to run (another apt's, say) is installed and usable all the same.
vk_pkg_present() {
    local pkg="$1" installed='^install ok (installed|triggers-pending|triggers-awaited)$'
    if dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -Eqx "$installed"; then
        return 0
    fi
    dpkg-query -W -f='${Status}|${Provides}\n' 2>/dev/null |
        awk -F'|' -v want="$pkg" -v installed="$installed" '
            $1 ~ installed {
                n = split($2, p, ", ")
                for (i = 1; i <= n; i++) { sub(/ .*/, "", p[i]); if (p[i] == want) found = 1 }
            }
            END { exit !found }'
}

# Run a command as root: directly when we are root, else through sudo.
vk_as_root() {
    if [[ "$(id -u)" -eq 0 ]]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        vk_log "need root to run: $* (no sudo available)"
        return 1
    fi
}

# vk_missing_packages PKG...: VK_MISSING, those of the Debian packages not installed.
VK_MISSING=()
vk_missing_packages() {
    local pkg
    VK_MISSING=()
    for pkg in "$@"; do
        vk_pkg_present "$pkg" || VK_MISSING+=("$pkg")
    done
}

# How long apt waits for another apt or dpkg to let go of its lock, in seconds.
VK_APT_LOCK_WAIT="${VK_APT_LOCK_WAIT:-600}"

# vk_apt_update: apt-get update, waiting for the package lists' lock while another apt holds
# it (DPkg::Lock::Timeout covers dpkg's lock only).
vk_apt_update() {
    local out status deadline=$((SECONDS + VK_APT_LOCK_WAIT))
    while :; do
        status=0
        # In English whatever the locale, for the message looked for below.
        out="$(vk_as_root env DEBIAN_FRONTEND=noninteractive LC_ALL=C apt-get update -q 2>&1)" ||
            status=$?
        printf '%s\n' "$out" >&2
        [[ $status -eq 0 ]] && return 0
        if ! grep -q 'Could not get lock' <<<"$out" || ((SECONDS >= deadline)); then
            return "$status"
        fi
        vk_log "the package lists are locked by another apt: waiting"
        sleep 5
    done
}

# vk_need_packages PKG...: install whichever of the Debian packages are missing.
vk_need_packages() {
    vk_missing_packages "$@"
    [[ ${#VK_MISSING[@]} -eq 0 ]] && return 0
    vk_log "installing: ${VK_MISSING[*]}"
    if [[ -z "${VK_APT_UPDATED:-}" ]]; then
        vk_apt_update || return
        export VK_APT_UPDATED=1
    fi
    vk_as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends -o "DPkg::Lock::Timeout=$VK_APT_LOCK_WAIT" \
        "${VK_MISSING[@]}"
}

# vk_require_packages PKG...: for tests, which install nothing: true if every one of the
# Debian packages is installed, else one line naming the missing ones and false. The
# scripts that run tests (scripts/test, scripts/run) install them first.
vk_require_packages() {
    vk_missing_packages "$@"
    [[ ${#VK_MISSING[@]} -eq 0 ]] && return 0
    printf '%s: missing Debian packages: %s (scripts/test installs them)\n' \
        "$(basename "$0")" "${VK_MISSING[*]}" >&2
    return 1
}

# vk_npm_ci DIR: installs the npm packages that DIR's package-lock.json pins.
vk_npm_ci() {
    vk_log "installing the npm packages of ${1#"$VK_REPO"/}"
    (cd "$1" && npm ci --no-audit --no-fund --loglevel=error)
}

# What a build of the program alone takes, as it ships: Release, without the tests.
# shellcheck disable=SC2034
VK_SHIP_ARGS=(-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF)

# vk_build [extra cmake args]: configure and build into $VK_BUILD_DIR, with Ninja (a new build
# directory; an existing one keeps the generator it was made with) and every core, or
# $VK_JOBS jobs. $VK_TARGET, if set, is the one target to build, else everything.
vk_build() { _vk_build "" "$@"; }

# vk_build_web [extra cmake args]: the same with Emscripten (emcmake).
vk_build_web() { _vk_build emcmake "$@"; }

_vk_build() {
    local wrapper="$1" gen=()
    shift
    [[ -f "$VK_BUILD_DIR/CMakeCache.txt" ]] || gen=(-G Ninja)
    ${wrapper:+"$wrapper"} cmake -S "$VK_REPO" -B "$VK_BUILD_DIR" "${gen[@]}" "$@"
    cmake --build "$VK_BUILD_DIR" --parallel "${VK_JOBS:-$(nproc)}" \
        ${VK_TARGET:+--target "$VK_TARGET"}
}
