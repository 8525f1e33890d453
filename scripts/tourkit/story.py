"""The tour's story and its checks, written once for every platform (Tour), and the forms
as their resources lay them out (Layout). A mode, a subclass of Tour, starts the desktop
and the program, finds the windows, works the pointer and follows «Да» its own way, and adds
the checks only its platform can make."""

from __future__ import annotations

import os
import re
import shutil
import tempfile
import time
import traceback
from pathlib import Path

from . import forms, session
from .forms import Box
from .report import Fatal, Report
from .screen import Image, difference, grab
from .session import Process, poll
from .x11 import X

REPO = Path(__file__).resolve().parents[2]

# The application's title, for taskbars (the project's name), and its desktop id, which is
# the window class; the build sets both at the top of CMakeLists.txt.
_CMAKE = (REPO / "CMakeLists.txt").read_text()
APP_TITLE = re.search(r"^project\((\w+)", _CMAKE, re.M).group(1)
APP_ID = re.search(r"^set\(VOKRINTA_APP_ID ([^ )]+)\)$", _CMAKE, re.M).group(1)


class Layout:
    """The forms as their resources lay them out."""

    # A radio button's indicator, with the gap before its caption, in the Windows style.
    INDICATOR_W = 14

    def __init__(self):
        self.form1 = f1 = forms.load(REPO / "src/app/TFORM1")
        self.form2 = f2 = forms.load(REPO / "src/app/TFORM2")
        self.main_title, self.prompt_title = f1.string("Caption"), f2.string("Caption")
        self.main_place, self.main_size = f1.place, f1.client
        self.prompt_place, self.prompt_size = f2.place, f2.client
        self.answer = f1.captioned("Ответить").box
        self.ask = f1.captioned("Узнать ответ").box
        self.ok_panel = f1.captioned("Ну ладно").box
        self.radios = [r.box for r in f1.of_kind("TRadioButton")]
        self.choices = [r.string("Caption") for r in f1.of_kind("TRadioButton")]
        self.checked = next(i for i, r in enumerate(f1.of_kind("TRadioButton")) if r.flag("Checked", False))
        self.four = self.choices.index("4")
        self.da, self.net = f2.captioned("Да").box, f2.captioned("Нет").box
        # The largest left and top edges that keep «Да» wholly inside the prompt.
        self.da_range = (self.prompt_size[0] - self.da.w, self.prompt_size[1] - self.da.h)
        self.prompt_label = f2.of_kind("TLabel")[0].box
        # The heading and the question, which nothing covers.
        self.heading = Box(0, 0, self.main_size[0],
                           max(c.box.bottom for c in f1.of_kind("TLabel") if c.parent is f1))

    def focus_frame(self, k) -> Box:
        """Where the focus frame around choice k's caption is drawn."""
        b = self.radios[k]
        return Box(b.x + self.INDICATOR_W, b.y, b.w - self.INDICATOR_W, b.h)

    def indicator(self, k) -> Box:
        b = self.radios[k]
        return Box(b.x, b.y, self.INDICATOR_W, b.h)

    def blank_spot(self) -> tuple[int, int]:
        """A point of the question window with no visible control on it: between the
        controls' rightmost edge and the window's, half-way down."""
        shown = [c for c in self.form1.walk() if "Width" in c.props and c.visible
                 and (c.parent is self.form1 or c.parent.visible)]
        x = (max(c.box.right for c in shown) + self.main_size[0]) // 2
        y = self.main_size[1] // 2
        assert not any(c.box.contains(x, y) for c in shown)
        return x, y


def aim_at(box: Box, avoid: Box | None = None, more: bool = False):
    """A point inside box (its middle if it can) clear of avoid; None if there is none."""
    xs = [box.x + box.w // 2, box.x + 3, box.x + box.w - 4]
    ys = [box.y + box.h // 2, box.y + 3, box.y + box.h - 4]
    if more:
        xs += [box.x + 1, box.x + box.w - 2]
        ys += [box.y + 1, box.y + box.h - 2]
    for y in ys:
        for x in xs:
            if avoid is None or not avoid.contains(x, y):
                return x, y
    return None


class Tour:
    """The story and its checks. A mode (the subclasses) starts the desktop and the
    program, finds the windows, works the pointer and follows «Да»."""

    name = "tour"
    default_wait = 20
    references = True  # the windows look as tests/reference/ has them
    focus_cues = False  # the focus frame shows only once the keyboard or the program moves focus
    SCREEN = (1024, 768)
    PARK = (1023, 767)  # where the pointer rests between steps: a corner no window reaches

    def __init__(self, binary: Path, outdir: Path):
        self.binary, self.outdir = binary, outdir
        self.layout = Layout()
        self.report = Report(self.name)
        self.wait = float(os.environ.get("VK_TOUR_WAIT", self.default_wait))
        self.work = Path(tempfile.mkdtemp(prefix=f"vokrinta-{self.name.replace(' ', '-')}.",
                                          dir=os.environ.get("TMPDIR", "/tmp")))
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.env["LC_ALL"] = "C.UTF-8"
        self.servers: list[Process] = []  # stopped last first
        self.app: Process | None = None
        self.reaped = False  # the program's exit status has been taken
        self.screen: Image | None = None
        self.x: X | None = None
        self.shot_no = 0
        self.diff = ""
        self.templates: dict[str, Image] = {}
        self.parked = False
        self.q = Box(0, 0, *self.layout.main_size)    # the question window's client area on the screen
        self.p = Box(0, 0, *self.layout.prompt_size)  # the prompt's

    # ---------------------------------------------------------------- checks --
    def ok(self, what):
        self.report.ok(what)

    def fail(self, what):
        self.report.fail(what)

    def fatal(self, what):
        self.report.fatal(what)

    def skip(self, what, why):
        self.report.skip(what, why)

    def check(self, what, expected, actual):
        return self.report.check(what, expected, actual)

    def verdict(self, good, what, why=""):
        return self.report.verdict(good, what, why)

    def note(self, text):
        self.report.note(text)

    # ---------------------------------------------------------------- the screen --
    def snap(self) -> Image:
        self.screen = grab(self.env, self.wait)
        return self.screen

    def shot(self, name):
        """The latest screenshot as OUTDIR/NN-NAME.png."""
        self.shot_no += 1
        self.save(self.screen.crop(Box(0, 0, *self.SCREEN)), f"{self.shot_no:02d}-{name}")

    def save(self, image: Image, name: str):
        path = self.outdir / f"{name}.png"
        image.save_png(path)
        self.report.shots.append(str(path))

    def failure_shot(self):
        self.save(self.snap(), "failure")

    def counts(self, screen: Image) -> bool:
        """Whether a screenshot shows what the program drew, with no pointer over it."""
        return True

    def poll(self, condition) -> bool:
        """Takes screenshots until condition(), which looks at self.screen, holds; false if
        it has not within the wait, or if the program has died meanwhile."""
        def tried():
            return self.counts(self.snap()) and condition()

        return bool(poll(tried, self.wait, interval=0.1,
                         give_up=lambda: self.app is not None and not self.reaped and not self.alive()))

    def settle(self) -> bool:
        """Until the screen stops changing: the same picture on three polls in a row, so
        that a late repaint shows too."""
        if not self.poll(lambda: True):
            return False
        prev, same = self.screen, 0

        def still():
            nonlocal prev, same
            cur = self.snap()
            if not self.counts(cur):
                return False
            same = same + 1 if cur == prev else 0
            prev = cur
            return same >= 2

        if poll(still, self.wait, interval=0.1, first_after=True):
            return True
        self.note(f"the screen kept changing for {self.wait:g}s")
        return False

    def template(self, name: str, box: Box | None = None) -> Image:
        key = f"{name}:{box}"
        if key not in self.templates:
            image = self.templates.get(name) or Image.load(REPO / "tests/reference" / name)
            self.templates[name] = image
            self.templates[key] = image.crop(box) if box else image
        return self.templates[key]

    def same_at(self, x, y, templ: Image, *ignore: Box) -> bool:
        count, box = difference(self.screen, x, y, templ, ignore)
        self.diff = "" if not count else f"{count} pixels differ, within {box.w}x{box.h} at {box.x},{box.y} on the screen"
        return count == 0

    def looks(self, what, ref, origin: Box, ignore=(), but="") -> None:
        """[looks] the window whose client area is at origin matches a reference render,
        but for the ignored boxes (screen coordinates)."""
        name = f"[looks] {what} matches {ref}" + (f" but for {but}" if but else "")
        if not self.references:
            self.skip(name, self.no_references)
            return
        templ = self.template(ref)
        self.verdict(self.poll(lambda: self.same_at(origin.x, origin.y, templ, *ignore)), name, self.diff)

    def view(self, box: Box) -> Image:
        return self.screen.crop(box)

    def radio_states(self) -> str:
        """Which choices the indicators show checked, e.g. "1:off 2:off 4:on 8:off 16:off",
        by the indicators of the question window's first look."""
        L, states = self.layout, []
        for k, choice in enumerate(L.choices):
            b = L.indicator(k).moved(self.q.x, self.q.y)
            if self.same_at(b.x, b.y, self.indicator_on):
                states.append(f"{choice}:on")
            elif self.same_at(b.x, b.y, self.indicator_off):
                states.append(f"{choice}:off")
            else:
                states.append(f"{choice}:?")
        self.radios = " ".join(states)
        return self.radios

    def only_four(self) -> str:
        L = self.layout
        return " ".join(f"{c}:{'on' if k == L.four else 'off'}" for k, c in enumerate(L.choices))

    # ---------------------------------------------------------------- the pointer --
    def xdo(self, *args):
        return self.x.xdo(*args)

    def park(self):
        self.xdo("mousemove", *self.PARK)  # hover effects out of the way
        self.parked = True

    def move_to(self, origin: Box, x, y):
        self.xdo("mousemove", "--sync", origin.x + x, origin.y + y)
        self.parked = False

    def click_at(self, origin: Box, point):
        self.move_to(origin, *point)
        self.xdo("click", 1)
        self.park()

    def key(self, key):
        self.xdo("key", "--clearmodifiers", key)

    # ---------------------------------------------------------------- the program --
    def launch(self, argv, env) -> None:
        self.app = Process(argv, log=self.outdir / "vokrinta.log", cwd=self.work, env=env)

    def alive(self) -> bool:
        return self.app is not None and self.app.alive()

    def start_x(self, size) -> None:
        try:
            xvfb, display = session.start_xvfb(self.work, self.outdir, f"{size[0]}x{size[1]}", self.wait)
        except RuntimeError as e:
            self.note(str(e))
            self.fatal("[flow] no X server")
        self.servers.append(xvfb)
        self.env["DISPLAY"] = display
        self.x = X(self.env, self.wait)
        self.note(f"X server on {display}")

    def tail_logs(self) -> None:
        log = self.outdir / "vokrinta.log"
        if log.exists() and log.stat().st_size:
            print("--- program output:")
            print("\n".join(log.read_text(errors="replace").splitlines()[-20:]), flush=True)

    def stop(self) -> None:
        if self.app is not None:
            self.app.stop()
        for server in reversed(self.servers):
            server.stop()
        shutil.rmtree(self.work, ignore_errors=True)

    def main(self) -> int:
        print(f"{self.name}: {self.binary} -> {self.outdir}", flush=True)
        try:
            self.tour()
        except Exception as e:  # noqa: BLE001 - a fault of the tour's own fails it too
            if not isinstance(e, Fatal):
                traceback.print_exc()
                self.report.fail(f"[tour] {type(e).__name__}: {e}")
            if "DISPLAY" in self.env and self.servers:
                try:
                    self.failure_shot()
                except Exception as e2:  # noqa: BLE001 - the failure at hand matters more
                    self.note(f"no screenshot of the failure: {e2}")
            self.tail_logs()
        finally:
            self.stop()
        self.report.summary()
        return 0 if self.report.good else 1

    # ---------------------------------------------------------------- what a mode gives --
    no_references = ""

    def start(self):
        """The desktop, up."""
        raise NotImplementedError

    def start_program(self):
        raise NotImplementedError

    def find_question(self) -> bool:
        """The question window on the screen now: sets self.q."""
        raise NotImplementedError

    def question_checks(self):
        """What only this platform can check of the question window, once it shows."""

    def find_prompt(self) -> bool:
        """The prompt on the screen now: sets self.p."""
        raise NotImplementedError

    def prompt_gone(self) -> bool:
        raise NotImplementedError

    def prompt_frame(self) -> Box:
        """The screen box the prompt's frame covers (at most)."""
        raise NotImplementedError

    def prompt_checks(self, first: bool):
        """What only this platform can check of the prompt once it shows."""

    def under_prompt_checks(self):
        """What only this platform can check after a click on the question window under
        the prompt."""

    def start_chase(self):
        """«Да» is at home in the prompt as it first shows."""

    def chase(self, round_no) -> bool:
        """The pointer onto «Да»: it must jump, and stay inside the prompt. False if the
        chase cannot go on."""
        raise NotImplementedError

    def da_box(self) -> Box:
        """The box «Да» is in, client-relative, as far as the tour knows."""
        raise NotImplementedError

    def press_da(self):
        raise NotImplementedError

    def focus(self, window: str):
        """Make sure the window ("question" or "prompt") has the keyboard."""

    def after_prompt_closed(self, how: str):
        """What only this platform can check once the prompt has closed."""

    def finish(self):
        """Once the program has ended."""

    # ---------------------------------------------------------------- the story --
    def open_prompt(self) -> bool:
        self.click_at(self.q, self.layout.ask.centre)
        return self.poll(self.find_prompt)

    def close_prompt_by_no(self) -> bool:
        """A click on a part of «Нет» that «Да» does not cover (where they overlap, «Нет» is
        drawn above)."""
        net = self.layout.net
        self.click_at(self.p, aim_at(net, self.da_box()) or net.centre)
        return self.poll(self.prompt_gone)

    def tour(self):
        L = self.layout
        self.start()
        self.start_program()

        # The question window.
        if not self.poll(self.find_question):
            self.fatal(f"[flow] no question window on the screen within {self.wait:g}s")
        self.ok(f"[flow] question window shown, its client area at {self.q.x},{self.q.y}")
        self.question_checks()
        self.settle()
        # An active window frames its focused control; the offscreen render has no active window.
        self.looks("question window", "quiz.png", self.q, [L.focus_frame(L.checked).moved(self.q.x, self.q.y)],
                   f"the focus frame around '{L.choices[L.checked]}'")
        first = self.view(self.q)
        # The indicators of a checked and an unchecked choice, as the window shows them first.
        self.indicator_on = first.crop(L.indicator(L.checked))
        self.indicator_off = first.crop(L.indicator(next(k for k in range(len(L.radios)) if k != L.checked)))
        self.shot("quiz")

        # Pick «4» and answer: the verdict covers the quiz; «Ну ладно» brings it back.
        self.click_at(self.q, L.radios[L.four].centre)
        good = self.poll(lambda: self.radio_states() == self.only_four())
        self.verdict(good, "[flow] a click on '4' checks it alone", self.radios)
        self.settle()
        with_four = self.view(self.q)
        self.shot("four")

        self.click_at(self.q, L.answer.centre)
        good = self.poll(lambda: self.view(self.q) != with_four) and self.settle()
        self.verdict(good, "[flow] 'Ответить' shows the verdict")
        self.looks("the verdict for '4'", "verdict-4.png", self.q)
        self.shot("verdict")

        self.click_at(self.q, L.ok_panel.centre)
        cue = [L.focus_frame(L.four).moved(self.q.x, self.q.y)] if self.focus_cues else []
        good = self.poll(lambda: self.same_at(self.q.x, self.q.y, with_four, *cue))
        self.verdict(good, "[flow] 'Ну ладно' brings back the quiz as it was before the answer"
                     + (" (the focus frame around '4' aside)" if cue else ""), self.diff)
        self.shot("back")

        # The prompt.
        if not self.open_prompt():
            self.fatal(f"[flow] no prompt '{L.prompt_title}' on the screen after 'Узнать ответ'")
        self.ok(f"[flow] 'Узнать ответ' opens the prompt '{L.prompt_title}', its client area at {self.p.x},{self.p.y}")
        self.prompt_checks(first=True)
        self.settle()
        self.first_prompt = self.screen
        self.shot("prompt")
        self.looks("prompt", "prompt.png", self.p)
        self.start_chase()

        # The prompt is modal: a click on a choice of the question window must change nothing.
        # The window manager may put the prompt where it likes; if it covers every choice,
        # ask again.
        others = sorted((k for k in range(len(L.radios)) if k != L.four), key=lambda k: k == 0)
        target = None
        for _ in range(3):
            frame = self.prompt_frame()
            target = next((k for k in others if not L.radios[k].moved(self.q.x, self.q.y).meets(frame)), None)
            if target is not None:
                break
            self.note("the prompt covers the question window's choices; asking again")
            if not self.close_prompt_by_no():
                self.fatal("[flow] 'Нет' did not close the prompt")
            if not self.open_prompt():
                self.fatal("[flow] no prompt on the screen after 'Узнать ответ' (again)")
            self.start_chase()
        if target is None:
            self.fatal("[modal] the prompt covered the question window's choices three times")
        frame = self.prompt_frame()
        self.settle()
        before_click = self.view(self.q)
        self.click_at(self.q, L.radios[target].centre)
        # The first jump of «Да» comes after the click in the program's input, so once it
        # shows, whatever the click did shows too.
        chased = self.chase(1)
        self.settle()
        good = self.same_at(self.q.x, self.q.y, before_click, frame)
        self.verdict(good, f"[modal] a click on '{L.choices[target]}' in the question window under "
                     "the prompt changes nothing there", self.diff)
        if not self.poll(self.find_prompt):
            self.fatal("[modal] the prompt is gone after the click on the question window under it")
        self.ok("[modal] prompt still open after the click on the question window under it")
        self.under_prompt_checks()

        # Chase «Да»: every time the pointer moves onto it, it jumps.
        for round_no in (2, 3, 4):
            if not chased or not self.chase(round_no):
                break
        if self.poll(self.find_prompt):
            self.ok("[flow] prompt still open after chasing 'Да'")
        else:
            self.fatal("[flow] prompt closed while chasing 'Да'")

        # The prompt has nothing the keyboard can reach, no default and no cancel button:
        # Enter and Esc leave it as it is.
        self.focus("prompt")
        for key in ("Return", "Escape"):
            self.settle()
            before = self.screen
            self.key(key)
            self.settle()
            if not self.find_prompt():
                self.fatal(f"[flow] {key} closed the prompt")
            elif self.screen == before:
                self.ok(f"[flow] {key} on the prompt changes nothing")
            else:
                self.fail(f"[flow] {key} on the prompt changed the screen")
                self.save(self.screen, f"fail-key-{key}")
        self.shot("keys")

        # A press that begins on «Да» keeps every pointer move for it, even outside the prompt.
        self.press_da()

        # The prompt as it is left, for the next opening: «Да» stays where it last landed.
        self.park()
        self.settle()
        left = self.view(self.p).painted([L.net], "000000")
        last = self.da_box()

        if not self.close_prompt_by_no():
            self.fatal("[flow] prompt still open after 'Нет'")
        self.ok("[flow] 'Нет' closes the prompt")
        self.after_prompt_closed("Нет")
        good = self.poll(lambda: self.radio_states() == self.only_four())
        self.verdict(good, "[modal] after the prompt, '4' is still the only choice checked", self.radios)
        self.shot("after-no")

        # Again: «Да» waits where it last landed, so the prompt looks just as it did when it
        # closed.
        if not self.open_prompt():
            self.fatal("[flow] no prompt on the screen after 'Узнать ответ' (second time)")
        self.prompt_checks(first=False)
        good = self.poll(lambda: self.view(self.p).painted([L.net], "000000") == left)
        where = f"{last.x},{last.y}"
        self.verdict(good, f"[flow] the prompt opens again as it was left, 'Да' at {where}")
        self.looks("the prompt opened again", "prompt.png", self.p,
                   [L.da.moved(self.p.x, self.p.y), last.moved(self.p.x, self.p.y)], "where 'Да' is")
        self.shot("prompt-again")

        # Alt+F4 on the prompt closes just the prompt.
        self.focus("prompt")
        self.key("alt+F4")
        if not self.poll(self.prompt_gone):
            self.fatal("[keys] prompt still open after Alt+F4")
        self.ok("[keys] Alt+F4 closes the prompt")
        good = self.alive() and self.poll(self.find_question)
        if not good:
            self.fatal("[keys] program gone after Alt+F4 on the prompt")
        self.ok(f"[keys] the program goes on after Alt+F4 on the prompt, the question window at {self.q.x},{self.q.y}")
        self.after_prompt_closed("Alt+F4")
        self.shot("prompt-closed")

        # Alt+F4 on the question window, made active by a click where nothing is, ends the
        # program. A window manager hands the keyboard to the window clicked on in its own
        # time: under load a key sent at once may reach no window. It is sent again until the
        # program ends (it is the only window left, so the key cannot go anywhere else).
        self.click_at(self.q, L.blank_spot())
        self.focus("question")
        end = time.monotonic() + self.wait
        while self.alive() and time.monotonic() < end:
            self.key("alt+F4")
            poll(lambda: not self.alive(), 2)
        if self.alive():
            session.show_threads(self.app.pid)  # where it is stuck, for whoever looks into it
            self.fatal(f"[keys] program still running {self.wait:g}s after Alt+F4 on the question window")
        status = self.app.popen.wait()
        self.reaped = True
        self.finish()
        self.check("[keys] exit status after Alt+F4 on the question window", 0, status)
        self.verdict(self.poll(lambda: not self.find_question()), "[flow] the question window is gone from the screen")
        self.shot("closed")
