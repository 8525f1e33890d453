#!/usr/bin/python3
"""Makes a web font: the characters the forms can show, as WOFF2, optionally renamed.

    webfont.py INPUT.ttf OUTPUT.woff2 [FAMILY]

A face whose licence reserves its name for the original (Liberation's does) is renamed
FAMILY in the subset, which is a modified version of it. Debian's python3-fonttools and
python3-brotli; the output is the same for the same input.
"""

import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# Latin-1, Cyrillic, and the punctuation of Russian text (dashes, quotes, ellipsis).
UNICODES = [*range(0x20, 0x7F), *range(0xA0, 0x100), *range(0x400, 0x460),
            0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2026, 0x2116]


def rename(font, family):
    """Gives the face FAMILY for its family, full and PostScript names."""
    style = font["name"].getDebugName(2) or "Regular"
    names = {1: family, 4: f"{family} {style}" if style != "Regular" else family,
             6: f"{family.replace(' ', '')}-{style.replace(' ', '')}", 16: family}
    for record in font["name"].names:
        if record.nameID in names:
            record.string = names[record.nameID]
        elif record.nameID == 3:
            record.string = names[6]


def main(argv):
    if len(argv) not in (3, 4):
        sys.exit(__doc__.strip().splitlines()[2].strip())
    source, target = argv[1], argv[2]
    options = subset.Options()
    options.flavor = "woff2"
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.drop_tables += ["FFTM"]
    font = TTFont(source, recalcTimestamp=False)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=UNICODES)
    subsetter.subset(font)
    if len(argv) == 4:
        rename(font, argv[3])
    subset.save_font(font, target, options)


if __name__ == "__main__":
    main(sys.argv)
