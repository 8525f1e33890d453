"""The modes on an X server under openbox: x11 (the Qt program) and wine (the Windows
one). The windows are known by their titles and watched through what the window manager is
told; the screen the tour reads shows no pointer, so «Да» is followed by what changes on it."""

from __future__ import annotations

import fcntl
import os
import re
from pathlib import Path

from . import session
from .forms import Box
from .screen import changed_box
from .session import poll, run
from .story import APP_ID, APP_TITLE, REPO, Tour, aim_at

class DesktopTour(Tour):
    """x11 and wine: an X server and openbox; the windows are known by their titles, and
    «Да» is followed by what changes on the screen."""

    app_class = ""

    def prepare(self):
        pass

    def laid_out_origin(self, wid) -> tuple[int, int]:
        """Where the window's layout puts the outer corner of its frame."""
        return self.x.frame_origin(wid)

    def on_linux_desktop(self, what, why) -> bool:
        """True on Linux; under Wine, notes a check that is not the program's there."""
        return True

    # ---------------------------------------------------------------- the windows --
    def start(self):
        self.prepare()
        self.start_x(self.SCREEN)
        try:
            self.servers.append(session.start_openbox(self.work, self.outdir, self.env, self.wait))
        except RuntimeError as e:
            self.note(str(e))
            self.fatal("[flow] no window manager")
        self.park()

    def find_question(self) -> bool:
        self.main = self.x.find_window(self.layout.main_title)
        if self.main:
            self.q = self.x.geometry(self.main)
        return bool(self.main)

    def find_prompt(self) -> bool:
        self.prompt = self.x.find_window(self.layout.prompt_title)
        if self.prompt:
            self.p = self.x.geometry(self.prompt)
        return bool(self.prompt)

    def prompt_gone(self) -> bool:
        return self.x.find_window(self.layout.prompt_title) is None

    def prompt_frame(self) -> Box:
        ext = self.x.numbers(self.prompt, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0]
        return Box(self.p.x - ext[0], self.p.y - ext[2], self.p.w + ext[0] + ext[1], self.p.h + ext[2] + ext[3])

    def wait_active(self, wid) -> bool:
        return bool(poll(lambda: self.x.active() == wid, self.wait))

    def comes_up_active(self, wid, label) -> None:
        """A window newly shown takes the focus. Under Wine on a loaded machine it has at
        times come up without it, as Wine and openbox passed the focus between them: there
        the tour gives it the focus as a click on it would, and goes on."""
        if self.wait_active(wid):
            return
        what = f"[desktop] {label} became the active window"
        if self.on_linux_desktop(what, "Wine showed it without the focus this time; it was "
                                       "given the focus as a click would give it"):
            self.fail(f"[desktop] {label} did not become the active window")
            return
        self.xdo("windowactivate", "--sync", wid)
        if not self.wait_active(wid):
            self.fail(f"[desktop] {label} could not be made the active window")

    def focus(self, window):
        wid = self.prompt if window == "prompt" else self.main
        if not self.wait_active(wid):
            self.xdo("windowactivate", "--sync", wid)

    def desktop_checks(self, label, wid, size, place):
        """How a window presents itself to the window manager."""
        x = self.x
        g = x.geometry(wid)
        m = re.fullmatch(r'"[^"]*", "([^"]*)"', x.prop_value(wid, "WM_CLASS") or "")
        self.check(f"[desktop] {label} WM_CLASS class", self.app_class, m.group(1) if m else "")
        w, h = size
        self.check(f"[desktop] {label} client size", f"{w}x{h}", f"{g.w}x{g.h}")
        hints = x.prop(wid, "WM_NORMAL_HINTS")
        for bound in ("min", "max"):
            m = re.search(rf"program specified {bound}imum size: (\d+) by (\d+)", hints)
            self.check(f"[desktop] {label} WM_NORMAL_HINTS {bound} size", f"{w}x{h}",
                       f"{m.group(1)}x{m.group(2)}" if m else "none")
        # Motif hints: flags, functions, decorations, ...; functions bit 0x01 means "all but
        # the ones listed", 0x10 is maximize.
        raw = x.prop_value(wid, "_MOTIF_WM_HINTS")
        if raw is None:
            self.fail(f"[desktop] {label} _MOTIF_WM_HINTS: not set, so every function is allowed")
        else:
            flags, fns = (x.numbers(wid, "_MOTIF_WM_HINTS") + [0, 0])[:2]
            if flags & 1 and bool(fns & 1) == bool(fns & 0x10):
                self.ok(f"[desktop] {label} _MOTIF_WM_HINTS without maximize: {raw}")
            else:
                self.fail(f"[desktop] {label} _MOTIF_WM_HINTS allows maximize: {raw}")
        actions = x.prop(wid, "_NET_WM_ALLOWED_ACTIONS")
        if "_NET_WM_ACTION_MAXIMIZE" in actions:
            self.fail(f"[desktop] {label} openbox offers maximize: {actions}")
        else:
            self.ok(f"[desktop] {label} openbox offers no maximize")
        ox, oy = self.laid_out_origin(wid)
        if (ox, oy) == place:
            self.ok(f"[desktop] {label} frame origin: {ox},{oy} (client origin {g.x},{g.y})")
        else:
            self.fail(f"[desktop] {label} frame origin: expected {place[0]},{place[1]}, "
                      f"got {ox},{oy} (client origin {g.x},{g.y})")

    def question_checks(self):
        L, x, main = self.layout, self.x, self.main
        self.check("[desktop] question window _NET_WM_NAME", L.main_title, x.string_prop(main, "_NET_WM_NAME"))
        self.comes_up_active(main, "question window")
        self.desktop_checks("question window", main, L.main_size, L.main_place)
        if self.on_linux_desktop("[desktop] question window _NET_WM_ICON_NAME and desktop entry",
                                 f"the title '{APP_TITLE}' goes to the Windows taskbar, and Wine "
                                 "names the X window after its title"):
            self.check("[desktop] question window _NET_WM_ICON_NAME", APP_TITLE,
                       x.string_prop(main, "_NET_WM_ICON_NAME"))
            # Taskbars match the window to its desktop entry by its class.
            entry = (REPO / "packaging/vokrinta.desktop.in").read_text().replace("@VOKRINTA_APP_ID@", APP_ID)

            def key(k):
                m = re.search(rf"^{k}=(.*)$", entry, re.M)
                return m.group(1) if m else ""

            self.check("[desktop] desktop entry Name", APP_TITLE, key("Name"))
            self.check("[desktop] desktop entry StartupWMClass", APP_ID, key("StartupWMClass"))

    def prompt_checks(self, first):
        L, x = self.layout, self.x
        self.comes_up_active(self.prompt, "prompt" if first else "prompt (second time)")
        if not first:
            return
        self.desktop_checks("prompt", self.prompt, L.prompt_size, L.prompt_place)
        owner = x.window_id(self.prompt, "WM_TRANSIENT_FOR")
        self.check("[desktop] prompt WM_TRANSIENT_FOR", self.main, owner if owner is not None else "none")
        if self.on_linux_desktop("[desktop] prompt _NET_WM_STATE_MODAL",
                                 "Wine does not set it; the clicks below check the modality"):
            state = x.prop_value(self.prompt, "_NET_WM_STATE")
            if state and "_NET_WM_STATE_MODAL" in state:
                self.ok("[desktop] prompt _NET_WM_STATE has _NET_WM_STATE_MODAL")
            else:
                self.fail(f"[desktop] prompt _NET_WM_STATE lacks _NET_WM_STATE_MODAL: {state or 'not set'}")

    def under_prompt_checks(self):
        x, main, prompt = self.x, self.main, self.prompt
        order = x.stacking()
        if main in order and prompt in order and order.index(prompt) > order.index(main):
            self.ok("[desktop] prompt stays above the question window")
        else:
            self.fail(f"[desktop] question window raised above the prompt (stacking bottom-up: "
                      f"{' '.join(map(str, order))})")
        self.check("[desktop] active window after a click on the question window", prompt, x.active() or "none")

        # Blocked, the question window asks the window manager for no move and no minimize
        # (openbox honours the first only), and cannot be dragged by its title bar.
        functions = x.motif_functions(main)
        if self.on_linux_desktop("[desktop] no move of the question window under the prompt",
                                 "Wine leaves moving a disabled window to the window manager"):
            self.check("[desktop] question window's Motif functions under the prompt",
                       "move: no, minimize: no", functions)
            if "_NET_WM_ACTION_MOVE" in x.prop(main, "_NET_WM_ALLOWED_ACTIONS"):
                self.fail("[desktop] openbox offers to move the question window under the prompt")
            else:
                self.ok("[desktop] openbox offers no move of the question window under the prompt")
            frame_before = x.frame_origin(main)
            g = self.q
            self.xdo("mousemove", "--sync", g.x + 60, g.y - 8, "mousedown", 1)
            self.xdo("mousemove", "--sync", g.x + 160, g.y + 40)
            self.xdo("mousemove", "--sync", g.x + 200, g.y + 60, "mouseup", 1)
            self.park()
            self.settle()
            fmt = "{},{}".format
            self.check("[desktop] question window after a drag of its title bar under the prompt",
                       fmt(*frame_before), fmt(*x.frame_origin(main)))
        else:
            self.check("[desktop] question window's Motif functions under the prompt", "minimize: no",
                       functions.split(", ", 1)[1])

    def after_prompt_closed(self, how):
        x, main = self.x, self.main
        if how == "Нет":
            if not self.wait_active(main):
                self.fail("[desktop] question window not active again after the prompt closed")
            return
        self.check("[desktop] question window's Motif functions once the prompt is gone",
                   "move: yes, minimize: yes", x.motif_functions(main))
        if "_NET_WM_ACTION_MOVE" in x.prop(main, "_NET_WM_ALLOWED_ACTIONS"):
            self.ok("[desktop] openbox offers to move the question window again")
        else:
            self.fail("[desktop] openbox still offers no move of the question window after the prompt")

    # ---------------------------------------------------------------- «Да» --
    # The screen the tour reads shows no pointer, so «Да» is followed by what changes on it.
    # After a jump, the changes away from its old place and from «Нет» are all part of it,
    # so their bounding box lies inside it. `seen` is that box; `full` says it is the whole
    # button, else its old place is only known to lie within `seen` grown by the button's
    # size.
    def start_chase(self):
        L = self.layout
        self.set_seen(L.da)
        # The prompt without «Да»: its first look, with the button's box painted in the face
        # colour around it.
        face = self.first_prompt.pixel(self.p.x + 2, self.p.y + 2)
        self.no_da = self.first_prompt.painted([L.da.moved(self.p.x, self.p.y)], face)

    def seen_at(self):
        return f"{self.seen.x},{self.seen.y}" + ("" if self.full else " (partly seen)")

    def set_seen(self, box):
        self.seen = box
        self.full = (box.w, box.h) == (self.layout.da.w, self.layout.da.h)

    def da_box(self) -> Box:
        da, seen = self.layout.da, self.seen
        if self.full:
            return seen
        return Box(seen.right - da.w, seen.bottom - da.h, 2 * da.w - seen.w, 2 * da.h - seen.h)

    def follow_jump(self, x, y) -> int:
        """Moves the pointer to x,y on the screen and follows the jump of «Да» it should
        make. 0: it jumped; 1: nothing changed; 2: only its look changed (when it was fully
        seen); 3: it jumped out of sight (only when it was partly seen)."""
        before = self.snap()
        old = self.da_box()
        self.xdo("mousemove", "--sync", x, y)
        self.parked = False
        if not self.poll(lambda: self.screen != before):
            return 1
        self.settle()
        new = changed_box(before, self.screen, self.p, [old, self.layout.net])
        if new is None:
            return 2 if self.full else 3
        self.set_seen(new)
        return 0

    def find_da(self) -> bool:
        """«Да» in the prompt as the screen shows it now, by what differs from the prompt
        without it; true, with seen and full set, if any of it is in sight."""
        box = changed_box(self.no_da, self.snap(), self.p, [self.layout.net])
        if box is None:
            return False
        self.set_seen(box)
        return True

    def check_da_range(self, when):
        """When «Да» was seen whole, that its left and top edges keep it inside the prompt."""
        rx, ry = self.layout.da_range
        if self.full and (self.seen.x > rx or self.seen.y > ry):
            self.fail(f"[flow] 'Да' landed at {self.seen.x},{self.seen.y}, outside 0..{rx} x 0..{ry} {when}")

    def chase_round(self, round_no, zone: Box | None = None) -> int:
        """Moves the pointer onto «Да» (within zone of the client area if it can) and checks
        that it jumps. 0 if it did and is still in sight; otherwise the chase is over."""
        net = self.layout.net
        target = self.seen.overlap(zone) if zone is not None else None
        aim = (aim_at(target, net) if target else None) or aim_at(self.seen, net)
        if aim is None:
            self.note("lost sight of 'Да' behind 'Нет'; chase stopped")
            return 1
        cx, cy = aim
        if self.x.pointer() == (self.p.x + cx, self.p.y + cy):
            cx += 1
        self.aim = (cx, cy)
        where = f"{self.seen.x},{self.seen.y}"
        status = self.follow_jump(self.p.x + cx, self.p.y + cy)
        if status == 0:
            self.check_da_range(f"(round {round_no})")
            self.ok(f"[flow] 'Да' jumped when the pointer moved onto it, now at {self.seen_at()} (round {round_no})")
        elif status == 1:
            if self.full:
                self.fail(f"[flow] 'Да' at {where} did not jump when the pointer moved onto it (round {round_no})")
            else:
                self.note(f"pointer at {cx},{cy} did not catch 'Да' (partly hidden); chase stopped")
        elif status == 2:
            # All that changed lies where it was: it only changed its look (or landed
            # exactly under «Нет», which is too rare to allow for).
            self.fail(f"[flow] 'Да' at {where} changed its look but did not jump (round {round_no})")
        else:
            self.ok(f"[flow] 'Да' jumped when the pointer moved onto it (round {round_no})")
            self.note("lost sight of 'Да' after it jumped; chase stopped")
        return status

    def chase(self, round_no) -> bool:
        status = self.chase_round(round_no)
        self.shot(f"da-round-{round_no}")
        return status == 0

    def press_da(self):
        """Only a jump that lands right under the pointer lets a press begin on «Да», so the
        pointer keeps moving onto it at points where it lands most often, until it does: the
        button's box at a random place covers a point of the zone below one time in ten or
        so (97 jumps without one come about four times in a hundred thousand tours)."""
        L = self.layout
        da, (rx, ry) = L.da, L.da_range
        catch_zone = Box(da.w, da.h, rx + 1 - da.w, ry + 1 - da.h)
        # These jumps print only what fails; the catch is one check. When what changed shows
        # only part of «Да», or none, it is looked for in the whole prompt.
        caught = lost = 0
        first = 5
        round_no = first - 1
        for round_no in range(first, first + 97):
            self.report.muted, passes = [], self.report.passes
            try:
                status = self.chase_round(round_no, catch_zone)
            finally:
                held, self.report.muted = self.report.muted, None
                self.report.passes = passes
            failures = [line for line in held if line.startswith("FAIL")]
            if failures:
                print("\n".join(failures), flush=True)
                break
            if (status != 0 or not self.full) and not self.find_da():
                lost = round_no
                break
            if self.seen.contains(*self.aim) and not L.net.contains(*self.aim):
                caught = round_no
                break
        jumps = (lost or caught or round_no) - first + 1
        if lost:
            self.skip("[flow] a press on 'Да'", f"it went wholly under 'Нет' after {jumps} jumps")
            return
        if not caught:
            # Chance, and on a loaded machine more often than the odds above: a jump seen late
            # may be taken for one that missed. The press itself is checked in-process
            # (forms_test).
            self.skip("[flow] a press on 'Да'", f"it never landed under the pointer in {jumps} jumps "
                      f"(last at {self.seen_at()})")
            return
        self.ok(f"[flow] 'Да' landed under the pointer at {self.seen_at()} after {jumps} jumps, "
                "and stayed while it was still")
        self.xdo("mousedown", 1)
        self.settle()
        # Outside the prompt, on the desktop to its right, clear of the question window.
        out_x, out_y = self.p.right + 60, self.p.y + 40
        for step in (1, 2):
            where = self.seen_at()
            status = self.follow_jump(out_x + 40 * step, out_y + 20 * step)
            if status == 0:
                self.check_da_range(f"(held press, move {step})")
            if status in (0, 3):
                self.ok(f"[flow] 'Да' pressed at {where} jumped when the held pointer moved outside "
                        f"the prompt, now at {self.seen_at()} (move {step})")
            else:
                self.fail(f"[flow] 'Да' pressed at {where} did not jump when the held pointer moved "
                          f"outside the prompt (move {step})")
            if status != 0 or not self.full:
                break
        self.shot("da-pressed")
        self.xdo("mouseup", 1)
        self.settle()
        if self.find_prompt():
            self.ok("[flow] prompt still open after the press on 'Да' ended outside it")
        else:
            self.fatal("[flow] prompt closed when the press on 'Да' ended outside it")
        if not self.full:
            self.find_da()


class X11Tour(DesktopTour):
    def __init__(self, *a):
        super().__init__(*a)
        self.app_class = APP_ID

    def start_program(self):
        self.launch([str(self.binary)], dict(self.env, QT_QPA_PLATFORM="xcb"))


class WineTour(DesktopTour):
    default_wait = 40
    references = False
    focus_cues = True
    no_references = "the Win32 port draws with the system's controls, not as Qt's renders in tests/reference"

    def __init__(self, *a):
        super().__init__(*a)
        # Wine names the windows' class after the program's file, in lower case.
        self.app_class = self.binary.name.lower()
        self.prefix = Path(os.environ.get("VK_WINEPREFIX") or self.outdir / "wineprefix")
        self.env.update(WINEPREFIX=str(self.prefix),
                        # As cmake/wine-run.sh has it: neither Mono nor Gecko (so no offer to
                        # download them), no menu entries or file associations, no crash debugger.
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d",
                        WINEDEBUG=os.environ.get("WINEDEBUG", "fixme-all"))
        self.lock = None

    def prepare(self):
        # One tour at a time in a prefix: a prefix has one wineserver, and that server's
        # desktop belongs to the display of the program that started it. Only the tour holds
        # the lock (no process it starts inherits it), so it goes with the tour however the
        # tour ends.
        self.prefix.parent.mkdir(parents=True, exist_ok=True)
        self.lock = open(f"{self.prefix}.tour-lock", "w")

        def locked():
            try:
                fcntl.flock(self.lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                return True
            except BlockingIOError:
                return False

        if not poll(locked, self.wait):
            self.note(f"waiting for another tour in {self.prefix}")
            fcntl.flock(self.lock, fcntl.LOCK_EX)
        env = {k: v for k, v in self.env.items() if k != "DISPLAY"}
        # What an earlier tour that was killed left running in the prefix goes first.
        if self.prefix.is_dir():
            run(["wineserver", "-k"], 60, env=env)
        # cmake/wine-run.sh makes the prefix once (under a lock of its own), with no display;
        # the server it leaves behind must be gone before the program starts on ours, or the
        # program would share that server's display-less desktop.
        made = run(["sh", str(REPO / "cmake/wine-run.sh"), str(self.prefix), "cmd", "/c", "echo",
                    "tour: Wine starts"], 600, env=env)
        if made.returncode != 0:
            print(made.stderr, end="")
            self.fatal(f"[flow] no Wine prefix at {self.prefix}")
        run(["wineserver", "-w"], 120, env=env)
        self.note(f"Wine prefix {self.prefix}")

    def start_program(self):
        self.launch(["wine", str(self.binary)], self.env)

    def finish(self):
        run(["wineserver", "-w"], 60, env=self.env)

    def stop(self):
        if self.app is not None:
            self.app.stop()
        run(["wineserver", "-k"], 60, env=self.env)
        super().stop()

    def laid_out_origin(self, wid):
        # Openbox frames the window and Wine draws no frame of its own, but Windows places a
        # window by the outer corner of its own frame: for a fixed-size window with a title
        # bar, a dialog frame of 3 pixels on every side and, above the client area, a title
        # bar of the prefix's caption height and one pixel.
        g = self.x.geometry(wid)
        caption = 18
        try:
            m = re.search(r'^"CaptionHeight"="(\d+)"', (self.prefix / "user.reg").read_text(errors="replace"), re.M)
            caption = int(m.group(1)) if m else caption
        except OSError:
            pass
        return g.x - 3, g.y - 3 - caption - 1

    def on_linux_desktop(self, what, why):
        self.skip(what, why)
        return False
