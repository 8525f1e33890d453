"""What an X desktop tells of its windows (xdotool, xprop, xwininfo), and the pointer and
keyboard (xdotool), on the tour's own X server."""

from __future__ import annotations

import re

from .forms import Box
from .session import run


class X:
    def __init__(self, env: dict, timeout: float):
        self.env, self.timeout = env, timeout

    def tool(self, *argv) -> str:
        return run(list(argv), self.timeout, env=self.env).stdout

    def xdo(self, *args) -> bool:
        """xdotool; with --sync it would wait for the X server with no limit of its own."""
        return run(["xdotool", *map(str, args)], self.timeout, env=self.env).returncode == 0

    def find_window(self, title: str) -> int | None:
        """The visible window titled exactly title."""
        out = self.tool("xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(title)}$")
        ids = out.split()
        return int(ids[0]) if ids else None

    def name(self, wid: int) -> str:
        return self.tool("xdotool", "getwindowname", str(wid)).rstrip("\n")

    def active(self) -> int | None:
        out = self.tool("xdotool", "getactivewindow").strip()
        return int(out) if out.isdigit() else None

    def prop(self, wid: int, name: str) -> str:
        """xprop's line for the property: "NAME(TYPE) = value", or what it says instead."""
        return self.tool("xprop", "-id", str(wid), name).rstrip("\n")

    def prop_value(self, wid: int, name: str) -> str | None:
        m = re.match(rf"{re.escape(name)}\([^)]*\) = (.*)$", self.prop(wid, name), re.S)
        return m.group(1) if m else None

    def string_prop(self, wid: int, name: str) -> str | None:
        v = self.prop_value(wid, name)
        m = re.fullmatch(r'"(.*)"', v or "", re.S)
        return m.group(1) if m else None

    def numbers(self, wid: int, name: str) -> list[int] | None:
        v = self.prop_value(wid, name)
        return None if v is None else [int(n, 0) for n in re.split(r"[,\s]+", v.strip()) if n]

    def window_id(self, wid: int, name: str) -> int | None:
        m = re.search(r"window id # (0x[0-9a-f]+|\d+)", self.prop(wid, name))
        return int(m.group(1), 0) if m else None

    def geometry(self, wid: int) -> Box:
        """The client area on the screen."""
        out = self.tool("xwininfo", "-id", str(wid))
        value = {}
        for key, pattern in (("x", r"Absolute upper-left X:\s*(-?\d+)"), ("y", r"Absolute upper-left Y:\s*(-?\d+)"),
                             ("w", r"^\s*Width:\s*(\d+)"), ("h", r"^\s*Height:\s*(\d+)")):
            m = re.search(pattern, out, re.M)
            value[key] = int(m.group(1)) if m else 0
        return Box(value["x"], value["y"], value["w"], value["h"])

    def frame_origin(self, wid: int) -> tuple[int, int]:
        """Where the frame the window manager put around the window begins."""
        g = self.geometry(wid)
        ext = self.numbers(wid, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0]
        return g.x - ext[0], g.y - ext[2]

    def stacking(self) -> list[int]:
        """The window manager's windows, bottom first."""
        out = self.tool("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
        if "window id # " not in out:
            return []
        return [int(w, 0) for w in out.split("window id # ", 1)[1].replace(",", " ").split()]

    def pointer(self) -> tuple[int, int]:
        m = re.search(r"x:(-?\d+) y:(-?\d+)", self.tool("xdotool", "getmouselocation"))
        return (int(m.group(1)), int(m.group(2))) if m else (-1, -1)

    def motif_functions(self, wid: int) -> str:
        """Whether the window's Motif hints let the window manager move and minimize it
        ("move: yes, minimize: no"); no functions given means all of them."""
        move = minimize = "yes"
        v = self.numbers(wid, "_MOTIF_WM_HINTS")
        if v and len(v) >= 2 and v[0] & 1:  # the functions are given
            fns = v[1]
            if fns & 1:  # all but the ones listed
                move = "no" if fns & 4 else move
                minimize = "no" if fns & 8 else minimize
            else:
                move = move if fns & 4 else "no"
                minimize = minimize if fns & 8 else "no"
        return f"move: {move}, minimize: {minimize}"
