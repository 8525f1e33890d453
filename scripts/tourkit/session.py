"""Processes, waiting by polling, and the private display servers a tour runs on.

Every wait is a poll with a deadline: `poll` tries a condition again and again until it
holds, until the deadline passes, or until what it waits on can no longer come (a process
gone). Every process is started in a session of its own (so that a Ctrl-C reaches only the
tour), and is stopped by its own id.
"""

from __future__ import annotations

import os
import select
import signal
import subprocess
import time
from pathlib import Path

INTERVAL = 0.05  # between two tries of a condition


def poll(condition, timeout: float, give_up=None, interval: float = INTERVAL,
         first_after: bool = False):
    """The first true value of condition() within timeout seconds; None if there is none,
    or once give_up() is true. With first_after, the first try comes an interval after the
    call, as for a condition that compares with what was there just before."""
    end = time.monotonic() + timeout
    if first_after:
        time.sleep(interval)
    while True:
        value = condition()
        if value:
            return value
        if give_up is not None and give_up():
            return None
        if time.monotonic() >= end:
            return None
        time.sleep(interval)


def run(argv, timeout: float, **kw) -> subprocess.CompletedProcess:
    """A command's output as text; a command that does not end in time counts as failed."""
    try:
        return subprocess.run(argv, capture_output=True, text=True, timeout=timeout, **kw)
    except subprocess.TimeoutExpired as e:
        return subprocess.CompletedProcess(argv, 124, e.stdout or "", e.stderr or "")


class Process:
    """A process of the tour's own, in a session of its own."""

    def __init__(self, argv, log: Path | None = None, cwd=None, env=None, **kw):
        self.argv = argv
        out = open(log, "ab") if log else subprocess.DEVNULL
        try:
            self.popen = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out,
                                          stderr=subprocess.STDOUT, cwd=cwd, env=env,
                                          start_new_session=True, **kw)
        finally:
            if log:
                out.close()
        self.pid = self.popen.pid

    def alive(self) -> bool:
        return self.popen.poll() is None

    def gone(self) -> bool:
        return not self.alive()

    @property
    def status(self) -> int | None:
        return self.popen.poll()

    def stop(self) -> None:
        """TERM, then KILL if it lingers."""
        if not self.alive():
            return
        try:
            self.popen.send_signal(signal.SIGTERM)
            self.popen.wait(5)
        except subprocess.TimeoutExpired:
            self.popen.kill()
            self.popen.wait()
        except ProcessLookupError:
            pass


def start_xvfb(work: Path, logs: Path, size: str, timeout: float) -> tuple[Process, str]:
    """Xvfb on a display number it picks itself (-displayfd); the process and its DISPLAY."""
    read_end, write_end = os.pipe()
    try:
        xvfb = Process(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size}x24",
                        "-nolisten", "tcp", "-noreset"], log=logs / "xvfb.log", cwd=work,
                       pass_fds=(write_end,))
    finally:
        os.close(write_end)
    number = b""
    end = time.monotonic() + timeout
    try:
        while not number.endswith(b"\n"):
            left = end - time.monotonic()
            ready, _, _ = select.select([read_end], [], [], max(0.0, left))
            if not ready:
                xvfb.stop()
                raise RuntimeError(f"Xvfb did not report a display within {timeout:g}s")
            chunk = os.read(read_end, 64)
            if not chunk:
                xvfb.stop()
                raise RuntimeError(f"Xvfb failed to start (see {logs}/xvfb.log)")
            number += chunk
    finally:
        os.close(read_end)
    return xvfb, ":" + number.decode().strip()


def start_openbox(work: Path, logs: Path, env: dict, timeout: float) -> Process:
    """openbox with its stock configuration, once it manages the screen."""
    for d in ("config", "runtime"):
        (work / d).mkdir(mode=0o700, exist_ok=True)
    env.update(XDG_CONFIG_HOME=str(work / "config"), XDG_RUNTIME_DIR=str(work / "runtime"))
    wm = Process(["openbox", "--sm-disable"], log=logs / "openbox.log", cwd=work, env=env)

    def managing():
        out = run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], timeout, env=env).stdout
        if "window id # " not in out:
            return False
        check = out.rsplit("window id # ", 1)[1].strip()
        name = run(["xprop", "-id", check, "_NET_WM_NAME"], timeout, env=env).stdout
        return '"Openbox"' in name

    if not poll(managing, timeout, give_up=wm.gone):
        wm.stop()
        raise RuntimeError(f"openbox is not managing the screen (see {logs}/openbox.log)")
    return wm


WAYLAND_SOCKET = "wayland-vokrinta"


def start_weston(work: Path, logs: Path, env: dict, size: tuple[int, int], background: str,
                 timeout: float) -> tuple[Process, Path]:
    """weston on the X display, in a window of that size on its X11 backend, a still
    desktop of colour background (RRGGBB); the process and its runtime directory, where its
    socket is WAYLAND_SOCKET."""
    runtime = work / "wayland-runtime"
    runtime.mkdir(mode=0o700, exist_ok=True)
    # No panel, no animations, no screen lock, no on-screen keyboard: a still desktop.
    (work / "weston.ini").write_text(f"""[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff{background}
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
[input-method]
path=
""")
    weston = Process(["weston", "--backend=x11-backend.so", "--use-pixman", f"--width={size[0]}",
                      f"--height={size[1]}", f"--socket={WAYLAND_SOCKET}", "--idle-time=0",
                      f"--config={work / 'weston.ini'}", f"--log={logs / 'weston.log'}"],
                     log=logs / "weston.out", cwd=work, env=dict(env, XDG_RUNTIME_DIR=str(runtime)))
    if not poll(lambda: (runtime / WAYLAND_SOCKET).is_socket(), timeout, give_up=weston.gone):
        weston.stop()
        raise RuntimeError(f"weston did not come up (see {logs}/weston.log)")
    return weston, runtime


def show_threads(pid: int) -> None:
    """Each thread's stack (gdb), for a program that will not end."""
    print("--- the program's threads:", flush=True)
    out = run(["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt 20"], 30).stdout
    for line in out.splitlines():
        if line.startswith(("Thread", "#")):
            print(line)
