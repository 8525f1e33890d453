#!/usr/bin/env bash
# The scripts' check of what Debian packages are installed (scripts/common.sh), against a
# dpkg-query of the test's own: a package counts as installed in every state in which its
# files are unpacked and configured, triggers still to run included, and in no other.
#
#   tests/packages_test.sh
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/vokrinta-packages.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
# The fake answers from $WORK/status: one line per package, "NAME|STATUS|PROVIDES".
cat >"$WORK/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
format="${2#-f=}" want="${3:-}"
while IFS='|' read -r name status provides; do
    [[ -n "$want" && "$name" != "$want" ]] && continue
    line="${format//\$\{Status\}/$status}"
    line="${line//\$\{Provides\}/$provides}"
    printf "${line//%/%%}"
    found=1
done <"$(dirname "$0")/status"
[[ -n "${found:-}" ]]
FAKE
chmod +x "$WORK/dpkg-query"
PATH="$WORK:$PATH"

failures=0
# case STATUS PRESENT: a package in STATUS is taken for installed (1) or not (0), both by
# its own name and as what another package in STATUS provides.
case_() {
    local status="$1" want="$2" got_own got_provided
    printf 'pkg|%s|\nother|%s|virtual (= 1), npm\n' "$status" "$status" >"$WORK/status"
    vk_pkg_present pkg && got_own=1 || got_own=0
    vk_pkg_present npm && got_provided=1 || got_provided=0
    if [[ $got_own != "$want" || $got_provided != "$want" ]]; then
        echo "FAIL '$status': installed by its name $got_own, as provided $got_provided (want $want)"
        failures=$((failures + 1))
    fi
}
case_ "install ok installed" 1
case_ "install ok triggers-pending" 1
case_ "install ok triggers-awaited" 1
case_ "install ok unpacked" 0
case_ "install ok half-configured" 0
case_ "install ok half-installed" 0
case_ "deinstall ok config-files" 0
case_ "install reinstreq half-installed" 0
case_ "unknown ok not-installed" 0

# What is missing is named, and only that.
printf 'a|install ok installed|\nb|install ok triggers-pending|\nc|deinstall ok config-files|\n' \
    >"$WORK/status"
vk_missing_packages a b c d
[[ "${VK_MISSING[*]}" == "c d" ]] || {
    echo "FAIL missing packages: '${VK_MISSING[*]}', want 'c d'"
    failures=$((failures + 1))
}

[[ $failures -eq 0 ]] && echo "packages: all cases passed"
[[ $failures -eq 0 ]]
