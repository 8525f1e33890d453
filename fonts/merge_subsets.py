#!/usr/bin/env python3
"""Merge script subsets of one font face into a single TrueType file.

The web font packages split a face into per-script files (latin, cyrillic,
...). Text on our forms mixes Cyrillic letters with ASCII digits and
punctuation, and every character has to come from the same face, so the
subsets are put back together here:

    merge_subsets.py [--line-metrics ASCENT DESCENT] OUTPUT.ttf SUBSET.woff2 [SUBSET.woff2 ...]

Inputs may be WOFF2 or plain TrueType. They must be the same face (same
family, style, units per em and vertical metrics); the output keeps those
metrics unchanged, since they decide line heights in the layouts.

--line-metrics sets the line ascent and descent (font units, both positive)
instead: hhea ascent/descent and the OS/2 typo and win values, with no line
gap. Text laid out in the face then gets the line height and baseline those
numbers give, e.g. to match another face's line spacing exactly.
"""

import argparse
import sys

from fontTools.merge import Merger
from fontTools.ttLib import TTFont

# Fields that decide how tall a line of text is. The merged face must keep
# them exactly as the designers shipped them.
METRIC_FIELDS = {
    "head": ("unitsPerEm",),
    "hhea": ("ascent", "descent", "lineGap"),
    "OS/2": ("sTypoAscender", "sTypoDescender", "sTypoLineGap",
             "usWinAscent", "usWinDescent", "fsSelection", "usWeightClass"),
}

# The merger recomputes these (the average width from the glyphs it ends up
# with, the dates from the clock); the subsets carry the values of the
# complete face, which is what we want to keep.
RESTORED_FIELDS = {
    "OS/2": ("xAvgCharWidth",),
    "head": ("created", "modified"),
}

NAME_IDS = (1, 2)  # family, subfamily


def fail(message):
    sys.exit("merge_subsets: " + message)


def face_name(font, name_id):
    name = font["name"].getName(name_id, 3, 1, 0x409) or font["name"].getName(name_id, 1, 0, 0)
    return name.toUnicode() if name else None


def common_value(fonts, paths, table, field):
    values = {getattr(f[table], field) for f in fonts}
    if len(values) != 1:
        detail = ", ".join(f"{p}: {getattr(f[table], field)}" for f, p in zip(fonts, paths))
        fail(f"inputs disagree on {table}.{field} ({detail})")
    return values.pop()


def set_line_metrics(font, ascent, descent):
    hhea, os2 = font["hhea"], font["OS/2"]
    hhea.ascent, hhea.descent, hhea.lineGap = ascent, -descent, 0
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ascent, -descent, 0
    os2.usWinAscent, os2.usWinDescent = ascent, descent


def main(argv):
    parser = argparse.ArgumentParser(prog="merge_subsets.py")
    parser.add_argument("--line-metrics", nargs=2, type=int, metavar=("ASCENT", "DESCENT"))
    parser.add_argument("output")
    parser.add_argument("inputs", nargs="+")
    args = parser.parse_args(argv[1:])
    output, inputs = args.output, args.inputs
    if args.line_metrics and min(args.line_metrics) <= 0:
        fail("--line-metrics takes two positive numbers")

    fonts = [TTFont(p) for p in inputs]
    if any("glyf" not in f for f in fonts):
        fail("only TrueType-outline fonts are supported")

    for name_id in NAME_IDS:
        names = {face_name(f, name_id) for f in fonts}
        if len(names) != 1:
            fail(f"inputs are not the same face (name id {name_id}: {sorted(map(str, names))})")

    expected = {(t, fld): common_value(fonts, inputs, t, fld)
                for t, fields in list(METRIC_FIELDS.items()) + list(RESTORED_FIELDS.items())
                for fld in fields}

    merged = Merger().merge(inputs)
    merged.flavor = None
    merged.recalcTimestamp = False  # keep head.modified: reproducible output

    for table, fields in RESTORED_FIELDS.items():
        for field in fields:
            setattr(merged[table], field, expected[(table, field)])

    for (table, field), value in expected.items():
        got = getattr(merged[table], field)
        if got != value:
            fail(f"merged {table}.{field} is {got}, expected {value}")

    merged_cmap = merged.getBestCmap()
    for font, path in zip(fonts, inputs):
        missing = sorted(set(font.getBestCmap()) - set(merged_cmap))
        if missing:
            fail(f"characters of {path} lost in merge: " + " ".join(f"U+{c:04X}" for c in missing[:10]))

    if args.line_metrics:
        set_line_metrics(merged, *args.line_metrics)

    merged.save(output)


if __name__ == "__main__":
    main(sys.argv)
