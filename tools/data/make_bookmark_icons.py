#!/usr/bin/env python3
"""Writes app/data/bookmark_icons.bin: the bookmark tree's two item images (an entry that is
read, and one still being read) at 13 x 16 pixels and twice that size; and
app/data/browser_icons.bin: the file browser's strips of three images (open folder, closed
folder, document) at 16 x 15, 32 x 30, 18 x 18 and 22 x 22 pixels (600 to 603).

Format: four records of u16 resource number, u16 width, u16 height (little-endian), then the
rows top-down as R, G, B bytes. Run from the repository root: python3 tools/data/make_bookmark_icons.py
"""
import struct
import sys

# The art: one character per pixel. '.' background, 'o' outline, 'p' paper, 'f' the folded
# corner, 'r' the ribbon, 'd' the dots of an entry still being read.
LOADED = [
    ".............",
    ".ooooooo.....",
    ".opppppoo....",
    ".opprpppfo...",
    ".opprppppo...",
    ".opprppppo...",
    ".oprrrpppo...",
    ".opppppppo...",
    ".opppppppo...",
    ".opppppppo...",
    ".opppppppo...",
    ".opppppppo...",
    ".opppppppo...",
    ".ooooooooo...",
    ".............",
    ".............",
]
PENDING = [
    ".............",
    ".ooooooo.....",
    ".opppppoo....",
    ".oppppppfo...",
    ".opppppppo...",
    ".opppppppo...",
    ".opppppppo...",
    ".opdpdpdpo...",
    ".opppppppo...",
    ".opppppppo...",
    ".opppppppo...",
    ".opppppppo...",
    ".opppppppo...",
    ".ooooooooo...",
    ".............",
    ".............",
]
OPEN_FOLDER = [
    "................",
    "................",
    ".yyyy...........",
    "yhhhhy..........",
    "yhhhhhyyyyyyy...",
    "yhhhhhhhhhhhy...",
    "yhhyyyyyyyyyyyy.",
    "yhyhhhhhhhhhhhy.",
    "yhyhhhhhhhhhhy..",
    "yyhhhhhhhhhhhy..",
    "yyhhhhhhhhhhy...",
    "yhhhhhhhhhhhy...",
    "yyyyyyyyyyyy....",
    "................",
    "................",
]
CLOSED_FOLDER = [
    "................",
    "................",
    ".yyyy...........",
    "yhhhhy..........",
    "yyyyyyyyyyyyyy..",
    "yhhhhhhhhhhhhy..",
    "yhhhhhhhhhhhhy..",
    "yhhhhhhhhhhhhy..",
    "yhhhhhhhhhhhhy..",
    "yhhhhhhhhhhhhy..",
    "yhhhhhhhhhhhhy..",
    "yhhhhhhhhhhhhy..",
    "yyyyyyyyyyyyyy..",
    "................",
    "................",
]
DOCUMENT = [
    "...oooooooo.....",
    "...oppppppoo....",
    "...opppppppfo...",
    "...oprrrrpppo...",
    "...opppppppo....",
    "...oprrrrrrpo...",
    "...opppppppo....",
    "...oprrrrrrpo...",
    "...opppppppo....",
    "...oprrrrrppo...",
    "...opppppppo....",
    "...opppppppo....",
    "...opppppppo....",
    "...ooooooooo....",
    "................",
]
# Align the document's rows (the art above is hand-drawn; every row is cut or padded to 16).
DOCUMENT = [(row + "................")[:16] for row in DOCUMENT]
COLOURS = {
    ".": (255, 255, 255),
    "o": (64, 80, 112),
    "p": (244, 246, 250),
    "f": (176, 188, 208),
    "r": (200, 40, 40),
    "d": (96, 96, 96),
    "y": (176, 128, 24),
    "h": (248, 208, 96),
}


def image(art, scale):
    rows = []
    for line in art:
        row = b"".join(bytes(COLOURS[c]) * scale for c in line)
        rows.extend([row] * scale)
    width, height = len(art[0]) * scale, len(art) * scale
    return width, height, b"".join(rows)


def scaled(art, width, height):
    """The art resized to width x height by nearest pixels."""
    rows = []
    for y in range(height):
        line = art[y * len(art) // height]
        rows.append("".join(line[x * len(line) // width] for x in range(width)))
    return rows


def strip(width, height):
    """The three images side by side."""
    images = [scaled(art, width, height) for art in (OPEN_FOLDER, CLOSED_FOLDER, DOCUMENT)]
    return ["".join(image[y] for image in images) for y in range(height)]


def browser_icons():
    data = b""
    for number, width, height in ((600, 16, 15), (601, 32, 30), (602, 18, 18), (603, 22, 22)):
        w, h, pixels = image(strip(width, height), 1)
        data += struct.pack("<HHH", number, w, h) + pixels
    return data


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "app/data/bookmark_icons.bin"
    browser_out = sys.argv[2] if len(sys.argv) > 2 else "app/data/browser_icons.bin"
    with open(browser_out, "wb") as f:
        f.write(browser_icons())
    data = b""
    for number, art, scale in ((604, LOADED, 1), (605, LOADED, 2), (606, PENDING, 1),
                               (607, PENDING, 2)):
        width, height, pixels = image(art, scale)
        data += struct.pack("<HHH", number, width, height) + pixels
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
