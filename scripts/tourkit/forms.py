"""The program's form resources (src/app/TFORM1, TFORM2), read for what they lay out.

A resource is nested text:

    object Form1: TForm1
      Left = 327
      Caption = 'Вокринта'
      object Button1: TButton
        Left = 72
        ...
      end
    end

A form's Left and Top are its place on the screen, ClientWidth and ClientHeight the size of
its client area; a control's Left, Top, Width and Height are its box in its parent's client
area. This reader keeps every property's text as it is and reads numbers, strings and
booleans on demand; it refuses what it cannot read rather than guess.

    python3 scripts/tourkit/forms.py RESOURCE NAME PROPERTY...   prints the values, one a line
"""

from __future__ import annotations

import re
import sys
from dataclasses import dataclass, field
from pathlib import Path


class FormError(ValueError):
    pass


@dataclass(frozen=True)
class Box:
    x: int
    y: int
    w: int
    h: int

    @property
    def centre(self) -> tuple[int, int]:
        return self.x + self.w // 2, self.y + self.h // 2

    @property
    def right(self) -> int:
        return self.x + self.w

    @property
    def bottom(self) -> int:
        return self.y + self.h

    def contains(self, x: int, y: int) -> bool:
        return self.x <= x < self.x + self.w and self.y <= y < self.y + self.h

    def meets(self, other: Box) -> bool:
        return (self.x < other.right and other.x < self.right and
                self.y < other.bottom and other.y < self.bottom)

    def moved(self, dx: int, dy: int) -> Box:
        return Box(self.x + dx, self.y + dy, self.w, self.h)

    def overlap(self, other: Box) -> Box | None:
        left, top = max(self.x, other.x), max(self.y, other.y)
        right, bottom = min(self.right, other.right), min(self.bottom, other.bottom)
        if right <= left or bottom <= top:
            return None
        return Box(left, top, right - left, bottom - top)

    def __iter__(self):
        return iter((self.x, self.y, self.w, self.h))

    def __str__(self) -> str:
        return f"{self.x},{self.y},{self.w},{self.h}"


@dataclass
class Component:
    name: str
    kind: str
    props: dict[str, str] = field(default_factory=dict)
    children: list[Component] = field(default_factory=list)
    parent: Component | None = None

    def __getitem__(self, prop: str) -> str:
        if prop not in self.props:
            raise FormError(f"{self.name} has no {prop}")
        return self.props[prop]

    def number(self, prop: str) -> int:
        text = self[prop]
        if not re.fullmatch(r"-?\d+", text):
            raise FormError(f"{self.name}.{prop} is not a number: {text}")
        return int(text)

    def string(self, prop: str) -> str:
        return parse_string(self[prop], f"{self.name}.{prop}")

    def flag(self, prop: str, default: bool) -> bool:
        if prop not in self.props:
            return default
        if self.props[prop] not in ("True", "False"):
            raise FormError(f"{self.name}.{prop} is not a boolean: {self.props[prop]}")
        return self.props[prop] == "True"

    @property
    def visible(self) -> bool:
        return self.flag("Visible", True)

    @property
    def client(self) -> tuple[int, int]:
        """A form's client size."""
        return self.number("ClientWidth"), self.number("ClientHeight")

    @property
    def place(self) -> tuple[int, int]:
        """A form's laid-out place on the screen."""
        return self.number("Left"), self.number("Top")

    @property
    def box(self) -> Box:
        """A control's box in its form's client area (its parents' places added)."""
        x, y = self.number("Left"), self.number("Top")
        up = self.parent
        while up is not None and up.parent is not None:
            x, y = x + up.number("Left"), y + up.number("Top")
            up = up.parent
        return Box(x, y, self.number("Width"), self.number("Height"))

    def walk(self):
        for child in self.children:
            yield child
            yield from child.walk()

    def __call__(self, name: str) -> Component:
        """The component of that name anywhere inside."""
        for c in self.walk():
            if c.name == name:
                return c
        raise FormError(f"{self.name} has no component {name}")

    def of_kind(self, kind: str) -> list[Component]:
        return [c for c in self.walk() if c.kind == kind]

    def captioned(self, caption: str) -> Component:
        for c in self.walk():
            if "Caption" in c.props and c.string("Caption") == caption:
                return c
        raise FormError(f"{self.name} has nothing captioned {caption!r}")


def parse_string(text: str, what: str = "a string") -> str:
    """A string value: quoted parts ('it''s') and character codes (#1042), side by side."""
    out, pos = [], 0
    for m in re.finditer(r"'((?:[^']|'')*)'|#(\d+)|(\S)", text):
        if m.group(3) is not None or m.start() != pos and text[pos:m.start()].strip():
            raise FormError(f"{what} is not a string: {text}")
        pos = m.end()
        out.append(m.group(1).replace("''", "'") if m.group(1) is not None else chr(int(m.group(2))))
    if not out:
        raise FormError(f"{what} is not a string: {text}")
    return "".join(out)


def parse(text: str, source: str = "form") -> Component:
    root: Component | None = None
    stack: list[Component] = []
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        number, line = i + 1, lines[i].strip()
        i += 1
        if not line:
            continue
        where = f"{source}:{number}"
        m = re.fullmatch(r"(?:object|inherited|inline)\s+(\w+)\s*:\s*(\w+)", line)
        if m:
            if root is not None and not stack:
                raise FormError(f"{where}: a second form in one resource")
            c = Component(m.group(1), m.group(2), parent=stack[-1] if stack else None)
            if stack:
                stack[-1].children.append(c)
            else:
                root = c
            stack.append(c)
            continue
        if line == "end":
            if not stack:
                raise FormError(f"{where}: 'end' with no object open")
            stack.pop()
            continue
        m = re.fullmatch(r"([\w.]+)\s*=\s*(.*)", line)
        if not m or not stack:
            raise FormError(f"{where}: cannot read {line!r}")
        name, value = m.groups()
        # A list or binary value may run over several lines, to its closing bracket.
        for opening, closing in (("(", ")"), ("{", "}"), ("<", ">")):
            if value.startswith(opening):
                while not value.rstrip().endswith(closing):
                    if i >= len(lines):
                        raise FormError(f"{where}: {name} is not closed")
                    value += "\n" + lines[i].strip()
                    i += 1
        stack[-1].props[name] = value
    if root is None:
        raise FormError(f"{source}: no object")
    if stack:
        raise FormError(f"{source}: {stack[-1].name} has no 'end'")
    return root


def load(path: str | Path) -> Component:
    path = Path(path)
    return parse(path.read_text(encoding="utf-8"), path.name)


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit("usage: forms.py RESOURCE NAME PROPERTY...")
    form = load(sys.argv[1])
    target = form if sys.argv[2] == form.name else form(sys.argv[2])
    for prop in sys.argv[3:]:
        if prop == "box":
            print(*target.box)
        elif prop == "centre":
            print(*target.box.centre)
        else:
            print(target[prop])
