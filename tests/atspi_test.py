#!/usr/bin/python3
"""What a screen reader gets of the program, read and worked through AT-SPI with pyatspi.

Run by tests/atspi.sh, which brings up the private X server, session bus, accessibility bus
and registry, and exports DISPLAY and DBUS_SESSION_BUS_ADDRESS for them:

    atspi_test.py --pid-file FILE --outdir DIR -- PROGRAM [ARGUMENTS...]

It starts the program with Qt's AT-SPI bridge always on, writes its pid to FILE, and checks:
the application and its question window; the captions, roles and states of the question
window's controls; choosing «4» and answering, through the controls' actions, shows the
verdict for «4», and «Ну ладно» hides it; «Узнать ответ» opens the prompt as a dialog, whose
«Да» changes nothing and whose «Нет» closes it. Each check prints one PASS or FAIL line;
after a step with a failed check, the tree as AT-SPI has it (role, name, text, states and
actions of each node) follows, so that the gap shows. The trees of every step are also
written to DIR/tree-STEP.txt. Exits 1 if any check failed.

What is accepted:
- a label is found by its accessible name or, failing that, by the text of its Text
  interface; push buttons and radio buttons by their name alone;
- the verdict's caption separates its lines with a lone CR; the name (or text) read must be
  those lines, every character of each, the blanks at their ends included, with one line
  break between each two of them: CR, LF or CR LF (they may differ from one break to the
  next), and nothing before the first line or after the last;
- "shown" is STATE_SHOWING and STATE_VISIBLE both; a window that is closed may leave the
  tree or stay in it without them;
- a control is worked by its first action named press or click (any case); a radio button
  also by one named toggle, which is what Qt calls the action of a checkable button.
"""

import argparse
import os
import re
import signal
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
import pyatspi  # noqa: E402

WAIT = float(os.environ.get("VK_ATSPI_WAIT", "20"))  # the longest wait for any one thing
SETTLE = 1.0  # how long a change is given to happen when none is expected

APP_NAMES = ("io.github.vokrinta.vokrinta", "vokrinta")
MAIN_TITLE = "Вокринта"
PROMPT_TITLE = "Ответ"

# What the question window holds: (role, caption, whether a Text interface's text may stand
# for the name).
QUESTION_ROWS = [
    (pyatspi.ROLE_LABEL, "Вокринта", True),
    (pyatspi.ROLE_LABEL, "Сколько нужно спектрумистов,", True),
    (pyatspi.ROLE_LABEL, "чтобы вкрутить одну лампочку", True),
    (pyatspi.ROLE_RADIO_BUTTON, "1", False),
    (pyatspi.ROLE_RADIO_BUTTON, "2", False),
    (pyatspi.ROLE_RADIO_BUTTON, "4", False),
    (pyatspi.ROLE_RADIO_BUTTON, "8", False),
    (pyatspi.ROLE_RADIO_BUTTON, "16", False),
    (pyatspi.ROLE_PUSH_BUTTON, "Ответить", False),
    (pyatspi.ROLE_PUSH_BUTTON, "Узнать ответ", False),
]
ANSWERS = ["1", "2", "4", "8", "16"]
FIRST_CHECKED = "1"
CHOSEN = "4"
VERDICT_ROWS = [(pyatspi.ROLE_PUSH_BUTTON, "Ну ладно", False)]
VERDICT_4 = [
    "Ответ неправильный.",
    "Четыре спектрумиста не ",
    "смогут закрутить ",
    "лампочку, так как ",
    "дедлаин прошел, а дема ",
    "готова только на половину",
]
PROMPT_ROWS = [
    (pyatspi.ROLE_LABEL, "Узнать правильный ответ?", True),
    (pyatspi.ROLE_PUSH_BUTTON, "Да", False),
    (pyatspi.ROLE_PUSH_BUTTON, "Нет", False),
]
PRESS_ACTIONS = ("press", "click")
RADIO_ACTIONS = ("click", "press", "toggle")

LINE_BREAK = re.compile(r"\r\n|\r|\n")
MAX_NODES = 2000  # a tree larger than this one could ever be is a loop


# ------------------------------------------------------------------ reading --

def safe(read, default=None):
    """What read() gives, or default when the call fails (the node or program went away)."""
    try:
        return read()
    except Exception:  # GLib.Error, NotImplementedError, RuntimeError from pyatspi
        return default


def name_of(node):
    return safe(lambda: node.name, "") or ""


def role_of(node):
    return safe(node.getRole)


def role_name(role):
    return safe(lambda: Atspi.role_get_name(role), str(role)) if role is not None else "?"


def text_of(node):
    """The whole text of the node's Text interface, or None if it has none."""
    def read():
        text = node.queryText()
        return text.getText(0, text.characterCount)
    return safe(read)


def states_of(node):
    return set(safe(lambda: node.getState().getStates(), []))


def shown(node):
    states = states_of(node)
    return pyatspi.STATE_SHOWING in states and pyatspi.STATE_VISIBLE in states


def children_of(node):
    count = safe(lambda: node.childCount, 0) or 0
    found = []
    for i in range(count):
        child = safe(lambda: node.getChildAtIndex(i))
        if child is not None:
            found.append(child)
    return found


def walk(node, depth=0, seen=None):
    """(depth, node) for the node and everything under it, depth first."""
    seen = [0] if seen is None else seen
    seen[0] += 1
    if seen[0] > MAX_NODES:
        return
    yield depth, node
    for child in children_of(node):
        yield from walk(child, depth + 1, seen)


def descendants(node):
    return [n for depth, n in walk(node) if depth > 0]


def action_names(node):
    def read():
        action = node.queryAction()
        return [action.getName(i) for i in range(action.nActions)]
    return safe(read, [])


def state_names(states):
    return sorted(safe(lambda: s.value_nick, str(s)) for s in states)


def describe(node):
    """One line for a node: role, name, the text where it differs, states, actions."""
    name, text = name_of(node), text_of(node)
    line = f"{role_name(role_of(node))} {name!r}"
    if text is not None and text != name:
        line += f" text={text!r}"
    line += " [" + " ".join(state_names(states_of(node))) + "]"
    actions = action_names(node)
    if actions:
        line += " actions=" + ",".join(actions)
    return line


def dump(node):
    return "\n".join("  " * depth + describe(n) for depth, n in walk(node))


def snapshot(node):
    """What a screen reader could tell apart of a tree: role, name, text and states."""
    def line(node):
        name, text = name_of(node), text_of(node)
        return (f"{role_name(role_of(node))} {name!r}" + (f" text={text!r}" if text not in (None, name) else "")
                + " [" + " ".join(state_names(states_of(node))) + "]")
    return [(depth, line(n)) for depth, n in walk(node)]


def wait_until(find, timeout=WAIT):
    """find()'s first true value within timeout seconds, else None."""
    end = time.monotonic() + timeout
    while True:
        value = safe(find)
        if value:
            return value
        if time.monotonic() >= end:
            return None
        time.sleep(0.1)


def named(root, caption, by_text):
    """The nodes under root whose name (or, with by_text, text) is caption."""
    return [n for n in descendants(root)
            if name_of(n) == caption or (by_text and text_of(n) == caption)]


def find(root, role, caption, by_text=False):
    """The shown node under root of that role and caption, or None."""
    for node in named(root, caption, by_text):
        if role_of(node) == role and shown(node):
            return node
    return None


def window(app, title):
    for node in children_of(app):
        if name_of(node) == title:
            return node
    return None


def lines_of(caption):
    return LINE_BREAK.split(caption)


# ------------------------------------------------------------------ checking --

class Checks:
    def __init__(self, outdir):
        self.outdir = outdir
        self.passed = 0
        self.failed = 0
        self.failed_in_step = 0

    def check(self, ok, what, detail=""):
        print(("PASS " if ok else "FAIL ") + what + (f": {detail}" if detail else ""), flush=True)
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            self.failed_in_step += 1
        return ok

    def step_done(self, step, root):
        """Keeps the tree of the step, and shows it if one of the step's checks failed."""
        tree = dump(root) if root is not None else "(no tree)"
        with open(os.path.join(self.outdir, f"tree-{step}.txt"), "w", encoding="utf-8") as f:
            f.write(tree + "\n")
        if self.failed_in_step:
            print(f"--- what AT-SPI holds after '{step}' (role 'name' text=... [states] actions=...):")
            print(tree, flush=True)
        self.failed_in_step = 0

    def rows(self, where, root, rows):
        for role, caption, by_text in rows:
            what = f"{where}: {role_name(role)} {caption!r}"
            nodes = named(root, caption, by_text)
            good = [n for n in nodes if role_of(n) == role]
            if good and any(shown(n) for n in good):
                how = "" if any(name_of(n) == caption for n in good) else " (by its text; its name is empty or other)"
                self.check(True, what + how)
            elif good:
                self.check(False, what, "it is there but not shown: " + describe(good[0]))
            elif nodes:
                self.check(False, what, "the node is " + "; ".join(describe(n) for n in nodes))
            else:
                self.check(False, what, "no node has this " + ("name or text" if by_text else "name"))


def do_action(checks, node, wanted, what):
    """Does node's first action named one of wanted; a FAIL line if it has none or fails."""
    names = action_names(node)
    index = next((i for i, n in enumerate(names) if n.lower() in wanted), None)
    if index is None:
        checks.check(False, what, f"no action named {'/'.join(wanted)}; it has {names}")
        return False
    try:
        done = node.queryAction().doAction(index)
    except Exception as error:
        checks.check(False, what, f"action {names[index]!r} failed: {error}")
        return False
    if not done:
        checks.check(False, what, f"action {names[index]!r} returned false")
        return False
    return True


def verdict_shown(question):
    """The shown node under question whose name or text begins with the verdict's first line."""
    for node in descendants(question):
        for caption in (name_of(node), text_of(node)):
            if caption and lines_of(caption)[0] == VERDICT_4[0] and shown(node):
                return node
    return None


def line_gaps(caption, expected):
    """What differs between caption's lines and the expected ones, or '' if nothing."""
    got = lines_of(caption)
    gaps = [f"line {i + 1}: expected {e!r}, got {g!r}"
            for i, (e, g) in enumerate(zip(expected, got)) if e != g]
    if len(got) != len(expected):
        gaps.append(f"{len(got)} lines, expected {len(expected)}")
    return "; ".join(gaps)


# ------------------------------------------------------------------ the steps --

def checks_of_question(checks, app, question):
    checks.check(role_of(question) == pyatspi.ROLE_FRAME, f"window {MAIN_TITLE!r} is a frame",
                 describe(question))
    checks.rows("question window", question, QUESTION_ROWS)
    checked = [a for a in ANSWERS
               if any(pyatspi.STATE_CHECKED in states_of(n) for n in named(question, a, False))]
    checks.check(checked == [FIRST_CHECKED], f"only {FIRST_CHECKED!r} is checked at start",
                 f"checked: {checked}")


def choose_and_answer(checks, question):
    radio = next(iter(named(question, CHOSEN, False)), None)
    if radio is None:
        checks.check(False, f"choose {CHOSEN!r}", "no node has this name")
        return
    if do_action(checks, radio, RADIO_ACTIONS, f"choose {CHOSEN!r} by its action"):
        def only_chosen():
            checked = [a for a in ANSWERS
                       if any(pyatspi.STATE_CHECKED in states_of(n) for n in named(question, a, False))]
            return checked if checked == [CHOSEN] else None
        ok = wait_until(only_chosen, 5)
        checked = [a for a in ANSWERS
                   if any(pyatspi.STATE_CHECKED in states_of(n) for n in named(question, a, False))]
        checks.check(bool(ok), f"only {CHOSEN!r} is checked once chosen", f"checked: {checked}")

    answer = find(question, pyatspi.ROLE_PUSH_BUTTON, "Ответить") or \
        next(iter(named(question, "Ответить", False)), None)
    if answer is None:
        checks.check(False, "press «Ответить»", "no node has this name")
        return
    if not do_action(checks, answer, PRESS_ACTIONS, "press «Ответить» by its action"):
        return
    verdict = wait_until(lambda: verdict_shown(question), 5)
    if not checks.check(verdict is not None, "«Ответить» shows a verdict",
                        "" if verdict is not None else
                        f"no shown node's name or text begins with {VERDICT_4[0]!r}"):
        return
    checks.check(role_of(verdict) == pyatspi.ROLE_LABEL, "the verdict is a label", describe(verdict))
    name, text = name_of(verdict), text_of(verdict)
    if not line_gaps(name, VERDICT_4):
        checks.check(True, f"the verdict for {CHOSEN!r}, every line", "by its name")
    elif text is not None and not line_gaps(text, VERDICT_4):
        checks.check(True, f"the verdict for {CHOSEN!r}, every line", f"by its text (name {name!r})")
    else:
        checks.check(False, f"the verdict for {CHOSEN!r}, every line",
                     f"name: {line_gaps(name, VERDICT_4)}"
                     + (f"; text: {line_gaps(text, VERDICT_4)}" if text is not None else ""))


def dismiss_verdict(checks, question):
    checks.rows("verdict", question, VERDICT_ROWS)
    if verdict_shown(question) is None:
        checks.check(False, "«Ну ладно» hides the verdict", "no verdict is shown to hide")
        return
    ok_button = find(question, pyatspi.ROLE_PUSH_BUTTON, "Ну ладно") or \
        next(iter(n for n in named(question, "Ну ладно", False) if shown(n)), None)
    if ok_button is None:
        checks.check(False, "«Ну ладно» hides the verdict", "no shown node has this name")
        return
    if do_action(checks, ok_button, PRESS_ACTIONS, "press «Ну ладно» by its action"):
        hidden = wait_until(lambda: verdict_shown(question) is None, 5)
        checks.check(bool(hidden), "«Ну ладно» hides the verdict",
                     "" if hidden else "still shown: " + describe(verdict_shown(question)))


def open_prompt(checks, app, question):
    know = find(question, pyatspi.ROLE_PUSH_BUTTON, "Узнать ответ") or \
        next(iter(named(question, "Узнать ответ", False)), None)
    if know is None:
        checks.check(False, "press «Узнать ответ»", "no node has this name")
        return None
    if not do_action(checks, know, PRESS_ACTIONS, "press «Узнать ответ» by its action"):
        return None
    prompt = wait_until(lambda: (lambda w: w if w is not None and shown(w) else None)(
        window(app, PROMPT_TITLE)), WAIT)
    if not checks.check(prompt is not None, f"«Узнать ответ» shows the window {PROMPT_TITLE!r}",
                        "" if prompt else "no shown child of the application has this name"):
        return None
    checks.check(role_of(prompt) == pyatspi.ROLE_DIALOG, f"window {PROMPT_TITLE!r} is a dialog",
                 describe(prompt))
    windows = sorted(name_of(w) for w in children_of(app))
    checks.check(windows == sorted([MAIN_TITLE, PROMPT_TITLE]),
                 "the application has two windows, the question and the prompt",
                 f"its children: {windows}")
    checks.rows("prompt", prompt, PROMPT_ROWS)
    for caption in ("Да", "Нет"):
        for node in named(prompt, caption, False):
            names = action_names(node)
            checks.check(any(n.lower() in PRESS_ACTIONS for n in names),
                         f"«{caption}» has a press or click action", f"actions: {names}")
            break
    return prompt


def work_prompt(checks, app, prompt):
    yes = next(iter(named(prompt, "Да", False)), None)
    if yes is None:
        checks.check(False, "«Да» changes nothing", "no node has this name")
    else:
        before = snapshot(app)
        if do_action(checks, yes, PRESS_ACTIONS, "«Да» by its action"):
            time.sleep(SETTLE)
            checks.check(shown(prompt) and window(app, PROMPT_TITLE) is not None,
                         "the prompt stays open after «Да»", describe(prompt))
            after = snapshot(app)
            changed = [f"{b[1]} became {a[1]}" for b, a in zip(before, after) if a != b]
            if len(before) != len(after):
                changed.append(f"{len(before)} nodes before, {len(after)} after")
            checks.check(not changed, "«Да» changes nothing in the tree", "; ".join(changed[:5]))

    no = next(iter(named(prompt, "Нет", False)), None)
    if no is None:
        checks.check(False, "«Нет» closes the prompt", "no node has this name")
        return
    if do_action(checks, no, PRESS_ACTIONS, "«Нет» by its action"):
        def closed():
            w = window(app, PROMPT_TITLE)
            return w is None or not shown(w)
        ok = wait_until(closed, 5)
        checks.check(bool(ok), "«Нет» closes the prompt",
                     "" if ok else "still shown: " + describe(window(app, PROMPT_TITLE)))
        question = window(app, MAIN_TITLE)
        checks.check(question is not None and shown(question),
                     "the question window is still shown after the prompt closed",
                     describe(question) if question is not None else "it has gone")


# ------------------------------------------------------------------ the program --

def find_app(desktop, pid):
    """The application with that pid, else one named as the program or with its window."""
    apps = children_of(desktop)
    for app in apps:
        if safe(app.get_process_id) == pid:
            return app, "by its pid"
    for app in apps:
        if name_of(app) in APP_NAMES or window(app, MAIN_TITLE) is not None:
            return app, "by its name or window"
    return None


def start_program(command, pid_file, outdir):
    env = dict(os.environ)
    env.update(QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    # Qt is to find the accessibility bus the way it does on a desktop: through the session bus.
    env.pop("AT_SPI_BUS_ADDRESS", None)
    log = open(os.path.join(outdir, "program.log"), "wb")
    program = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=log,
                               stderr=subprocess.STDOUT, start_new_session=True,
                               cwd=env.get("HOME", "/"))
    with open(pid_file, "w") as f:
        f.write(f"{program.pid}\n")
    return program


def stop_program(program):
    if program.poll() is None:
        safe(lambda: os.killpg(program.pid, signal.SIGTERM))
        try:
            program.wait(5)
        except subprocess.TimeoutExpired:
            safe(lambda: os.killpg(program.pid, signal.SIGKILL))
            program.wait(5)


def run(checks, program, outdir):
    desktop = wait_until(lambda: pyatspi.Registry.getDesktop(0), WAIT)
    if desktop is None:
        checks.check(False, "the AT-SPI desktop", "the registry gave none")
        return
    # Every read goes to the program: nothing stale from libatspi's cache.
    safe(lambda: desktop.set_cache_mask(Atspi.Cache.NONE))

    found = wait_until(lambda: find_app(desktop, program.pid), WAIT)
    if not checks.check(found is not None, "the program is on the AT-SPI desktop",
                        found[1] if found else f"not within {WAIT:g}s (exit status "
                        f"{program.poll()}); the desktop holds: {[describe(a) for a in children_of(desktop)]}"):
        checks.step_done("start", desktop)
        return
    app = found[0]
    safe(lambda: app.set_cache_mask(Atspi.Cache.NONE))
    checks.check(name_of(app) in APP_NAMES, "the application's name",
                 f"{name_of(app)!r}, expected one of {list(APP_NAMES)}")
    question = wait_until(lambda: (lambda w: w if w is not None and shown(w) else None)(
        window(app, MAIN_TITLE)), WAIT)
    if not checks.check(question is not None, f"the window {MAIN_TITLE!r} is shown",
                        "" if question else f"no shown child of the application has this name "
                        f"within {WAIT:g}s"):
        checks.step_done("start", app)
        return

    checks_of_question(checks, app, question)
    checks.step_done("start", app)
    choose_and_answer(checks, question)
    checks.step_done("verdict", app)
    dismiss_verdict(checks, question)
    checks.step_done("verdict-dismissed", app)
    prompt = open_prompt(checks, app, question)
    checks.step_done("prompt", app)
    if prompt is not None:
        work_prompt(checks, app, prompt)
        checks.step_done("prompt-worked", app)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pid-file", required=True)
    parser.add_argument("--outdir", required=True)
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()

    # Every call to the program is answered within this or fails (milliseconds; the second is
    # for a program that has just started).
    Atspi.set_timeout(5000, 15000)
    checks = Checks(args.outdir)
    program = start_program(args.command, args.pid_file, args.outdir)
    try:
        run(checks, program, args.outdir)
        status = program.poll()
        checks.check(status is None, "the program is still running after the checks",
                     "" if status is None else f"it exited with status {status}")
    finally:
        stop_program(program)
    print(f"atspi: {checks.passed} passed, {checks.failed} failed", flush=True)
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
