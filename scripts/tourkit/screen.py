"""Screenshots and what the tour reads from them, with the standard library alone.

An Image is 8-bit RGB, row by row. The screen comes from ImageMagick's `import` as a PPM,
other pictures through `convert`; the tour writes its screenshots as PNG itself.
"""

from __future__ import annotations

import struct
import subprocess
import zlib
from pathlib import Path

from .forms import Box


class Image:
    def __init__(self, w: int, h: int, data: bytes):
        if len(data) != w * h * 3:
            raise ValueError(f"{w}x{h} RGB needs {w * h * 3} bytes, not {len(data)}")
        self.w, self.h, self.data = w, h, bytes(data)

    @classmethod
    def from_ppm(cls, ppm: bytes) -> Image:
        fields, pos = [], 0
        while len(fields) < 4:  # magic, width, height, maximum, then one whitespace byte
            while ppm[pos:pos + 1].isspace():
                pos += 1
            if ppm[pos:pos + 1] == b"#":
                pos = ppm.index(b"\n", pos)
                continue
            start = pos
            while not ppm[pos:pos + 1].isspace():
                pos += 1
            fields.append(ppm[start:pos])
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("not an 8-bit PPM")
        w, h = int(fields[1]), int(fields[2])
        return cls(w, h, ppm[pos + 1:pos + 1 + w * h * 3])

    @classmethod
    def load(cls, path: str | Path) -> Image:
        out = subprocess.run(["convert", str(path), "-depth", "8", "ppm:-"], capture_output=True,
                             check=True, timeout=60).stdout
        return cls.from_ppm(out)

    def __eq__(self, other) -> bool:
        return isinstance(other, Image) and (self.w, self.h, self.data) == (other.w, other.h, other.data)

    def row(self, y: int, x: int = 0, w: int | None = None) -> bytes:
        w = self.w - x if w is None else w
        start = (y * self.w + x) * 3
        return self.data[start:start + w * 3]

    def pixel(self, x: int, y: int) -> str:
        """"RRGGBB"."""
        return self.row(y, x, 1).hex()

    def crop(self, box: Box) -> Image:
        box = box.overlap(Box(0, 0, self.w, self.h)) or Box(0, 0, 0, 0)
        return Image(box.w, box.h, b"".join(self.row(y, box.x, box.w) for y in range(box.y, box.bottom)))

    def painted(self, boxes, colour: str) -> Image:
        """A copy with the boxes filled with colour (RRGGBB)."""
        data = bytearray(self.data)
        fill = bytes.fromhex(colour)
        for box in boxes:
            box = box.overlap(Box(0, 0, self.w, self.h))
            if box is None:
                continue
            for y in range(box.y, box.bottom):
                start = (y * self.w + box.x) * 3
                data[start:start + box.w * 3] = fill * box.w
        return Image(self.w, self.h, bytes(data))

    def colours(self) -> int:
        return len({self.data[i:i + 3] for i in range(0, len(self.data), 3)})

    def ppm(self) -> bytes:
        return b"P6\n%d %d\n255\n" % (self.w, self.h) + self.data

    def save_png(self, path: str | Path) -> None:
        def chunk(kind: bytes, body: bytes) -> bytes:
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        raw = b"".join(b"\0" + self.row(y) for y in range(self.h))
        Path(path).write_bytes(b"\x89PNG\r\n\x1a\n"
                               + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
                               + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def grab(env: dict, timeout: float) -> Image:
    """The whole X screen."""
    out = subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True,
                         check=True, env=env, timeout=timeout).stdout
    return Image.from_ppm(out)


def changed_box(before: Image, after: Image, area: Box, leave_out=()) -> Box | None:
    """The bounding box, relative to area, of the pixels that differ between the two
    images inside area, leaving out the given boxes (relative to area); None if none."""
    left = top = None
    right = bottom = -1
    for ry in range(area.h):
        y = area.y + ry
        a, b = before.row(y, area.x, area.w), after.row(y, area.x, area.w)
        if a == b:
            continue
        for rx in range(area.w):
            i = rx * 3
            if a[i:i + 3] == b[i:i + 3] or any(box.contains(rx, ry) for box in leave_out):
                continue
            left = rx if left is None else min(left, rx)
            top = ry if top is None else top
            right, bottom = max(right, rx), ry
    if left is None:
        return None
    return Box(left, top, right - left + 1, bottom - top + 1)


def difference(screen: Image, x: int, y: int, templ: Image, ignore=()) -> tuple[int, Box | None]:
    """How many pixels of templ, put at x,y of screen, differ from it, and their bounding
    box on the screen; pixels of the screen inside an ignored box (screen coordinates)
    match anything, and parts of templ off the screen differ."""
    count, xs, ys = 0, [], []
    for ty in range(templ.h):
        sy = y + ty
        want = templ.row(ty)
        on_screen = 0 <= sy < screen.h
        if on_screen and x >= 0 and x + templ.w <= screen.w and screen.row(sy, x, templ.w) == want:
            continue
        for tx in range(templ.w):
            sx = x + tx
            if on_screen and 0 <= sx < screen.w and (
                    screen.row(sy, sx, 1) == want[tx * 3:tx * 3 + 3]
                    or any(r.contains(sx, sy) for r in ignore)):
                continue
            count += 1
            xs.append(sx)
            ys.append(sy)
    if not count:
        return 0, None
    return count, Box(min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


class Finder:
    """tests/find_image (the Linux build's), which finds a picture in a screenshot."""

    def __init__(self, program: Path, work: Path):
        self.program, self.file = program, work / "screen.ppm"
        self.written: Image | None = None

    def find(self, screen: Image, template: str, max_places: int, within: Box | None = None,
             ignore=()) -> list[tuple[int, int]]:
        if self.written is not screen:
            self.file.write_bytes(screen.ppm())
            self.written = screen
        argv = [str(self.program), "--max", str(max_places)]
        if within is not None:
            argv += ["--in", str(within)]
        for box in ignore:
            argv += ["--ignore", str(box)]
        out = subprocess.run(argv + [str(self.file), template], capture_output=True, text=True, timeout=60)
        if out.returncode >= 2:
            raise RuntimeError(f"find_image {' '.join(argv[1:])} {template} failed: {out.stderr.strip()}")
        return [tuple(map(int, line.split())) for line in out.stdout.splitlines()]
