#!/usr/bin/env bash
# The program writes nothing and starts nothing: run under strace through a short session
# on a private X server under openbox (the prompt opened, «Да» approached a few times, the
# prompt and the question window closed with Alt+F4), it must open no file for writing,
# create no directory, remove or rename nothing, execute no program, fork no process, and
# connect to no socket but the display's and the session bus it was given. dbus-x11 is
# installed, so libdbus could start a bus of its own if the program let it.
#
# Each case sets up the session differently:
#   no bus, no runtime directory   XDG_RUNTIME_DIR and DBUS_SESSION_BUS_ADDRESS unset
#   no private directory at all    the same, with a home directory of mode 0755 and, in
#                                  namespaces of its own (unshare, as any user), an empty
#                                  /tmp and /run/user: no directory that Qt would take for
#                                  a runtime directory, so Qt would make /tmp/runtime-USER
#   the runtime directory's bus    a session bus at $XDG_RUNTIME_DIR/bus, no address given
#   a bus given by its address     DBUS_SESSION_BUS_ADDRESS set, XDG_RUNTIME_DIR unset
#
#   tests/leaves_nothing.sh BINARY OUTDIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
source "$VK_REPO/scripts/xsession.sh"

vk_x_test "$1" "$2" "${VK_TOUR_PACKAGES[@]}" "${VK_TRACE_PACKAGES[@]}"
# The fallback this checks must come from the program, not from a parent's environment.
unset XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS

BUS_PID=""
cleanup() {
    vk_stop_pid "$APP_PID"
    vk_stop_pid "$BUS_PID"
    APP_PID="" BUS_PID=""
    vk_x_test_cleanup
}
trap cleanup EXIT

# «Узнать ответ»'s centre in the question window's client area, and «Да»'s box in the
# prompt's, from the form resources.
read -r -a ASK < <(python3 "$VK_REPO/scripts/tourkit/forms.py" "$VK_REPO/src/app/TFORM1" Button2 centre)
read -r -a DA < <(python3 "$VK_REPO/scripts/tourkit/forms.py" "$VK_REPO/src/app/TFORM2" SpeedButton1 box)


# start_bus SOCKET: a private session bus listening at SOCKET, with no services to start.
start_bus() {
    cat >"$WORK/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$1</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    setsid dbus-daemon --config-file="$WORK/bus.conf" --nofork --nopidfile \
        >"$OUTDIR/dbus.log" 2>&1 &
    BUS_PID=$!
    local i
    for ((i = 0; i < WAIT_SECS * 10; i++)); do
        [[ -S "$1" ]] && return 0
        sleep 0.1
    done
    return 1
}

# check_trace NAME TRACE ALLOWED_SOCKET...: what the trace shows the program did.
check_trace() {
    local name="$1" trace="$2"
    shift 2
    local findings
    findings="$(/usr/bin/python3 - "$trace" "$@" <<'EOF'
import re, sys

trace, allowed = sys.argv[1], set(sys.argv[2:])
findings = []
execs = 0
write_flags = re.compile(r"O_(WRONLY|RDWR|CREAT|TRUNC|APPEND)")
for line in open(trace, errors="replace"):
    line = line.rstrip("\n")
    m = re.match(r"\d+ +(\w+)\((.*)\) += (-?\d+|\?)", line)
    if not m:
        continue
    call, args, result = m.groups()
    ok = result not in ("?",) and not result.startswith("-")
    if call == "execve":
        execs += 1
        if execs > 1:
            findings.append("executed: " + line)
    elif call in ("fork", "vfork") and ok:
        findings.append("forked: " + line)
    elif call in ("clone", "clone3") and ok and "CLONE_THREAD" not in args:
        findings.append("made a process: " + line)
    elif call in ("open", "openat", "openat2") and write_flags.search(args):
        findings.append("opened for writing: " + line)
    elif call == "creat":
        findings.append("created a file: " + line)
    elif call in ("mkdir", "mkdirat") and ok:
        findings.append("made a directory: " + line)
    elif call in ("unlink", "unlinkat", "rmdir", "rename", "renameat", "renameat2",
                  "link", "linkat", "symlink", "symlinkat", "truncate") and ok:
        findings.append("changed the file system: " + line)
    elif call == "connect":
        path = re.search(r'sun_path=@?"([^"]*)"', args)
        if not path or path.group(1) not in allowed:
            findings.append("connected: " + line)
print("\n".join(findings))
EOF
)"
    if [[ -z "$findings" ]]; then
        pass "$name: no file written, no directory made, no process started, no other socket"
    else
        fail "$name: the program left traces (see $OUTDIR/$name.trace):"
        sed 's/^/    /' <<<"$findings" | head -n 20
    fi
}

# The program under strace (BINARY UID, the trace to fd 9) in a private /tmp and /run/user,
# with a home directory of mode 0755 in it. Any user can: a user namespace in which the user
# is root mounts them (mount(8) wants root), and one inside it gives the program its own
# user id back. BINARY and the trace file may be under the /tmp that is hidden: the program
# runs from a copy made inside, and the trace is written inside and copied out at the end.
# X clients find Xvfb's abstract socket, which is not a file.
PRIVATE_RUN='
binary="$1" uid="$2"
exec 8<"$binary" || exit 125
mount -t tmpfs -o mode=1777 vokrinta-tmp /tmp || exit 125
if [[ -d /run/user ]]; then mount -t tmpfs -o mode=755 vokrinta-run /run/user || exit 125; fi
mkdir -m 755 /tmp/home /tmp/bin && cp /proc/self/fd/8 /tmp/bin/vokrinta &&
    chmod 755 /tmp/bin/vokrinta || exit 125
exec 8<&-
status=0
HOME=/tmp/home unshare --user --map-user="$uid" \
    strace -f -qq -o /tmp/trace -e trace=%file,%process,%network /tmp/bin/vokrinta 9>&- ||
    status=$?
cat /tmp/trace >&9
exit $status
'

# run_case NAME: runs the session with the environment the case has set up in CASE_ENV
# (env arguments), allowing the sockets in CASE_SOCKETS besides the display's; with
# CASE_PRIVATE=1, in a private /tmp and /run/user (PRIVATE_RUN).
run_case() {
    local name="$1" main prompt status i x y display
    echo "--- $name"
    local trace="$OUTDIR/$name.trace"
    display="$(sed -n 1p "$WORK/display")"
    if [[ "${CASE_PRIVATE:-0}" == 1 ]]; then
        (cd "$WORK" && exec setsid env "${CASE_ENV[@]}" unshare --map-root-user --mount \
            bash -c "$PRIVATE_RUN" private-run "$BINARY" "$(id -u)" 9>"$trace") \
            >"$OUTDIR/$name.log" 2>&1 &
    else
        (cd "$WORK" && exec setsid env "${CASE_ENV[@]}" strace -f -qq -o "$trace" \
            -e trace=%file,%process,%network "$BINARY") >"$OUTDIR/$name.log" 2>&1 &
    fi
    APP_PID=$!

    if ! main="$(vk_wait_window "Вокринта" "$APP_PID")"; then
        fail "$name: the question window did not map (see $OUTDIR/$name.log)"
        return
    fi
    vk_wait_active "$main" || echo "$name: the question window did not become the active one"
    xdotool mousemove --sync --window "$main" "${ASK[@]}" click 1
    if prompt="$(vk_wait_window "Ответ" "$APP_PID")"; then
        vk_wait_active "$prompt" || echo "$name: the prompt did not become the active one"
        # At «Да» where it is laid out, then wherever it is, a few times; each move once the
        # program has drawn what the one before did.
        for ((i = 0; i < 5; i++)); do
            read -r x y < <(xdotool getwindowgeometry "$prompt" | awk '/Position/ {split($2, p, ","); print p[1], p[2]}')
            xdotool mousemove --sync $((x + DA[0] + DA[2] / 3 + i)) $((y + DA[1] + DA[3] / 2)) || true
            vk_wait_still "$prompt" || true
        done
        xdotool windowactivate --sync "$prompt" 2>/dev/null || true
        xdotool key --clearmodifiers alt+F4
        vk_wait_window_gone "Ответ" || fail "$name: Alt+F4 did not close the prompt"
    else
        fail "$name: 'Узнать ответ' opened no prompt"
    fi
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    xdotool key --clearmodifiers alt+F4
    for ((i = 0; i < WAIT_SECS * 10; i++)); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$APP_PID" 2>/dev/null; then
        # strace stays while anything it follows does: a process the program left running.
        fail "$name: still running after Alt+F4 on the question window"
        vk_stop_pid "$APP_PID"
    else
        status=0
        wait "$APP_PID" || status=$?
        if [[ $status -eq 0 ]]; then pass "$name: exit status 0"; else fail "$name: exit status $status"; fi
    fi
    APP_PID=""
    check_trace "$name" "$trace" "/tmp/.X11-unix/X$display" "${CASE_SOCKETS[@]}"
}

start_session() {
    WORK="$(mktemp -d "${TMPDIR:-/tmp}/vokrinta-leaves-nothing.XXXXXX")"
    mkdir -p "$WORK/home" "$WORK/run"
    chmod 700 "$WORK/home" "$WORK/run"
    vk_start_xvfb "$WORK" "$OUTDIR" 1024x768 && vk_start_openbox "$WORK" "$OUTDIR"
}

if start_session; then
    CASE_ENV=(-u XDG_RUNTIME_DIR -u DBUS_SESSION_BUS_ADDRESS HOME="$WORK/home")
    CASE_SOCKETS=()
    run_case no-bus
fi
cleanup

if start_session; then
    CASE_ENV=(-u XDG_RUNTIME_DIR -u DBUS_SESSION_BUS_ADDRESS -u TMPDIR)
    # Naming Qt's fallback takes the user's name, which glibc first asks the name service
    # cache for (there is none here).
    CASE_SOCKETS=(/var/run/nscd/socket /run/nscd/socket) CASE_PRIVATE=1
    run_case no-private-directory
    CASE_PRIVATE=0
    # Qt says where it would have made one, even when it makes none.
    if grep -q 'QStandardPaths' "$OUTDIR/no-private-directory.log"; then
        fail "no-private-directory: Qt's words on its runtime directory reached the user:"
        grep 'QStandardPaths' "$OUTDIR/no-private-directory.log" | head -n 3 | sed 's/^/    /'
    else
        pass "no-private-directory: nothing said of a runtime directory"
    fi
fi
cleanup

if start_session && start_bus "$WORK/run/bus"; then
    CASE_ENV=(-u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$WORK/run" HOME="$WORK/home")
    CASE_SOCKETS=("$WORK/run/bus")
    run_case runtime-bus
else
    fail "runtime-bus: no session to run in"
fi
cleanup

if start_session && start_bus "$WORK/bus"; then
    CASE_ENV=(-u XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/bus" HOME="$WORK/home")
    CASE_SOCKETS=("$WORK/bus")
    run_case given-bus
else
    fail "given-bus: no session to run in"
fi
cleanup

echo "leaves_nothing: $FAILED failed"
[[ $FAILED -eq 0 ]]
