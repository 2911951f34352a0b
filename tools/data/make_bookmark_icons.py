#!/usr/bin/env python3
"""Writes app/data/bookmark_icons.bin: the bookmark tree's two item images (an entry that is
read, and one still being read) at 13 x 16 pixels and twice that size.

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
COLOURS = {
    ".": (255, 255, 255),
    "o": (64, 80, 112),
    "p": (244, 246, 250),
    "f": (176, 188, 208),
    "r": (200, 40, 40),
    "d": (96, 96, 96),
}


def image(art, scale):
    rows = []
    for line in art:
        row = b"".join(bytes(COLOURS[c]) * scale for c in line)
        rows.extend([row] * scale)
    width, height = len(art[0]) * scale, len(art) * scale
    return width, height, b"".join(rows)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "app/data/bookmark_icons.bin"
    data = b""
    for number, art, scale in ((604, LOADED, 1), (605, LOADED, 2), (606, PENDING, 1),
                               (607, PENDING, 2)):
        width, height, pixels = image(art, scale)
        data += struct.pack("<HHH", number, width, height) + pixels
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
