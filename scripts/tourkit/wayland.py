"""The wayland mode: the Qt program natively under weston."""

from __future__ import annotations

import os
import re
import sys
from pathlib import Path

from . import session
from .forms import Box
from .screen import Finder
from .story import REPO, Tour, aim_at

class WaylandTour(Tour):
    """wayland: the program natively under weston, which runs on its X11 backend inside a
    private Xvfb, so that xdotool can work weston's pointer and keyboard and the screen can
    be read. Weston places the windows where it likes, so they are found by their pixels;
    it draws its pointer into the screen the tour reads, so the pointer rests in a corner
    between steps, and «Да» is found by its look."""

    name = "wayland tour"
    # Weston's output window fills the X screen but for a strip along the bottom. Weston's
    # X11 backend moves its pointer by the differences between X motion events, and takes the
    # absolute place only when the X pointer enters its window: a trip through the strip puts
    # both pointers in one place, and from then on they move together.
    OUTPUT = Tour.SCREEN
    X_SCREEN = (OUTPUT[0], OUTPUT[1] + 32)
    OUTSIDE = (OUTPUT[0] // 2, OUTPUT[1] + 22)  # in the strip, outside weston's window
    BACKGROUND = "404040"  # weston's desktop
    # How far a window's frame reaches beyond its client area, at most: Qt draws the title
    # bar and borders itself, as weston offers no server-side decorations.
    FRAME = (8, 40, 8, 8)  # left, top, right, bottom

    def __init__(self, binary, outdir):
        super().__init__(binary, outdir)
        find = os.environ.get("VK_FIND_IMAGE") or str(binary.parent / "tests/find_image")
        if not os.access(find, os.X_OK):
            sys.exit(f"wayland tour: no find_image helper at {find}")
        self.finder = Finder(Path(find), self.work)
        self.ref = REPO / "tests/reference"
        L = self.layout
        self.da = L.da
        # «Да» can be told apart from «Нет» nowhere in here when it lies (almost) wholly under it.
        n, d = L.net, L.da
        self.da_under_net = Box(n.x - d.w, n.y - d.h, n.w + 2 * d.w, n.h + 2 * d.h)

    def counts(self, screen):
        # While the pointer is parked, only screenshots that show weston's cursor in its
        # corner count, so that the cursor is not drawn over what the tour looks at.
        return not self.parked or screen.pixel(*self.PARK) != self.BACKGROUND

    def tail_logs(self):
        super().tail_logs()
        log = self.outdir / "weston.log"
        if log.exists() and log.stat().st_size:
            print("--- weston log:")
            print("\n".join(log.read_text(errors="replace").splitlines()[-10:]), flush=True)

    def find_one(self, ref: str, box: Box, within=None, ignore=()):
        """The one place where that part of the reference is on the screen; None if it is
        nowhere, or in more than one place (self.ambiguous)."""
        places = self.finder.find(self.screen, f"{self.ref / ref}:{box}", 2, within, ignore)
        self.ambiguous = len(places) > 1
        return places[0] if len(places) == 1 else None

    def move_to(self, origin: Box, x, y):
        # Weston's pointer follows the X one in weston's own time; the tour looks for what
        # a move did, not for the move.
        self.xdo("mousemove", origin.x + x, origin.y + y)
        self.parked = False

    # ---------------------------------------------------------------- the desktop --
    def start(self):
        self.start_x(self.X_SCREEN)
        try:
            weston, self.runtime = session.start_weston(self.work, self.outdir, self.env, self.OUTPUT,
                                                        self.BACKGROUND, self.wait)
        except RuntimeError as e:
            self.note(str(e))
            self.fatal(f"[flow] weston did not start (see {self.outdir}/weston.log)")
        self.servers.append(weston)
        mid = Box(self.OUTPUT[0] // 2, self.OUTPUT[1] // 2, 16, 16)
        if not self.poll(lambda: self.screen.pixel(mid.x, mid.y) == self.BACKGROUND):  # its shell is up
            self.fatal(f"[flow] weston not up within {self.wait:g}s (see {self.outdir}/weston.log)")
        m = re.search(r"(weston [0-9][0-9.]*)$", (self.outdir / "weston.log").read_text(errors="replace"), re.M)
        self.ok(f"[flow] weston is up: {m.group(1) if m else ''}")
        # One pointer for X and weston (see OUTPUT above); weston draws its cursor itself, so
        # the empty desktop shows where weston has it.
        self.xdo("mousemove", *self.OUTSIDE)
        self.move_to(Box(0, 0, 0, 0), mid.x, mid.y)
        if not self.poll(lambda: self.screen.crop(mid).colours() > 1):
            self.fatal("[flow] weston's cursor is not where the X pointer is")
        self.park()

    def start_program(self):
        # Wayland only: with no DISPLAY the program cannot end up on the X server instead.
        env = {k: v for k, v in self.env.items() if k != "DISPLAY"}
        env.update(XDG_RUNTIME_DIR=str(self.runtime), WAYLAND_DISPLAY=session.WAYLAND_SOCKET,
                   QT_QPA_PLATFORM="wayland")
        self.launch([str(self.binary)], env)
        self.park()

    def question_checks(self):
        self.skip("[desktop] the windows as the window manager sees them",
                  "a Wayland client is told nothing of another's windows")

    # ---------------------------------------------------------------- the windows --
    def find_question(self) -> bool:
        """By its heading and question, which nothing covers."""
        found = self.find_one("quiz.png", self.layout.heading)
        if found:
            self.q = Box(*found, *self.layout.main_size)
        return bool(found)

    def find_prompt(self) -> bool:
        """By «Нет», which «Да» may slip under but never covers."""
        net = self.layout.net
        found = self.find_one("prompt.png", net)
        if found:
            self.p = Box(found[0] - net.x, found[1] - net.y, *self.layout.prompt_size)
        return bool(found)

    def prompt_gone(self) -> bool:
        """Neither «Нет» anywhere nor the label row at the prompt's last place."""
        L = self.layout
        row = Box(0, L.prompt_label.y, L.prompt_size[0], L.prompt_label.h)
        return (not self.finder.find(self.screen, f"{self.ref / 'prompt.png'}:{L.net}", 1) and
                not self.same_at(self.p.x, self.p.y + row.y, self.template("prompt.png", row),
                                 self.da.moved(self.p.x, self.p.y)))

    def prompt_frame(self) -> Box:
        fl, ft, fr, fb = self.FRAME
        return Box(self.p.x - fl, self.p.y - ft, self.p.w + fl + fr, self.p.h + ft + fb)

    # ---------------------------------------------------------------- «Да» --
    def start_chase(self):
        self.da = self.layout.da
        # The prompt as it looks with «Да» (almost) wholly under «Нет»: its home painted over
        # with the colour around it.
        ref = self.template("prompt.png")
        self.without_da = ref.painted([self.layout.da], ref.pixel(0, 0))

    def da_box(self) -> Box:
        return self.da

    def locate_da(self) -> bool:
        """«Да», wholly inside the prompt's client area, parts of it under «Нет» aside. When
        it is not found, da_hidden says it lies (almost) wholly under «Нет»: what shows of
        it fits more than one place, or none of it shows at all."""
        L = self.layout
        self.da_hidden = False
        net = L.net.moved(self.p.x, self.p.y)
        found = self.find_one("prompt.png", L.da, self.p, [net])
        if not found:
            if self.ambiguous or self.same_at(self.p.x, self.p.y, self.without_da, net):
                self.da_hidden = True
            return False
        self.da = Box(found[0] - self.p.x, found[1] - self.p.y, L.da.w, L.da.h)
        return True

    def free_spot(self) -> tuple[int, int]:
        """A point of the prompt's client area off «Да» and «Нет»: a corner."""
        w, h = self.layout.prompt_size
        for spot in ((5, h - 5), (w - 5, h - 5), (5, 5), (w - 5, 5)):
            if not self.da.contains(*spot) and not self.layout.net.contains(*spot):
                return spot
        raise AssertionError("«Да» covers every corner of the prompt")

    def chase(self, round_no) -> bool:
        """The pointer moves onto «Да» from a spot of the prompt off it, then away; it must
        turn up elsewhere, wholly inside the prompt."""
        L = self.layout
        start = self.da
        aim = aim_at(self.da, L.net, more=True)
        if aim is None:
            self.note("'Да' is all under 'Нет'")
            return False
        self.move_to(self.p, *self.free_spot())
        self.move_to(self.p, *aim)
        self.park()
        was = f"{start.x},{start.y}"

        def moved():
            if self.locate_da():
                return (self.da.x, self.da.y) != (start.x, start.y)
            return self.da_hidden

        if not self.poll(moved):
            if not self.find_prompt():
                self.fail(f"[flow] the prompt is no longer to be seen (round {round_no})")
            elif self.locate_da():
                self.fail(f"[flow] 'Да' at {was} did not jump when the pointer moved onto it at "
                          f"{aim[0]},{aim[1]} (round {round_no})")
            else:
                self.fail(f"[flow] 'Да' jumped from {was} but is not wholly inside the prompt (round {round_no})")
            self.shot(f"da-round-{round_no}")
            return False
        self.settle()
        if not self.locate_da() and self.da_hidden:
            self.ok(f"[flow] 'Да' jumped when the pointer moved onto it: {was} -> almost wholly under 'Нет' "
                    f"(round {round_no})")
            self.note("'Да' cannot be told apart under 'Нет'; chase stopped")
            self.da = self.da_under_net
            self.shot(f"da-round-{round_no}")
            return False
        if not self.locate_da():
            self.fail(f"[flow] 'Да' lost after it jumped (round {round_no})")
            return False
        rx, ry = L.da_range
        if self.da.x <= rx and self.da.y <= ry:
            self.ok(f"[flow] 'Да' jumped when the pointer moved onto it: {was} -> {self.da.x},{self.da.y}, "
                    f"wholly inside the prompt (round {round_no})")
        else:
            self.fail(f"[flow] 'Да' jumped to {self.da.x},{self.da.y}, beyond left 0..{rx}, top 0..{ry} "
                      f"(round {round_no})")
        self.shot(f"da-round-{round_no}")
        return True

    def press_da(self):
        self.skip("[flow] a press on 'Да'", "weston draws its pointer into the screen the tour reads, "
                  "so the pointer rests away from 'Да' while the tour looks where it went; "
                  "forms_test presses it in-process")
