#!/usr/bin/env python3
"""Draws the program's logo (a page with a folded corner under a magnifying glass, on a round
blue badge) as PNG icons of the sizes a desktop's icon theme asks for. Pure Python: shapes are
sampled 4 x 4 per pixel for their soft edges.

Usage: tools/data/make_logo.py OUT_DIR   (writes OUT_DIR/orvex-scryva-SIZE.png)
The icons are the project's own work, under the project's licence.
"""

import math
import os
import struct
import sys
import zlib

SIZES = (48, 64, 128, 256)
BADGE = (26, 74, 140)
PAGE = (250, 250, 247)
FOLD = (200, 208, 220)
LINES = (150, 160, 178)
LENS = (242, 153, 36)


def colour_at(x, y):
    """The logo's colour at (x, y) in a 1 x 1 square, or None outside it."""
    cx, cy = x - 0.5, y - 0.5
    if cx * cx + cy * cy > 0.5 * 0.5:
        return None
    colour = BADGE
    # The page with its top-right corner folded down.
    left, right, top, bottom, fold = 0.27, 0.69, 0.18, 0.82, 0.13
    if left <= x <= right and top <= y <= bottom and not (x > right - fold and y < top + fold and
                                                          (x - (right - fold)) > (y - top)):
        colour = PAGE
        if x > right - fold and y < top + fold:
            colour = FOLD
        for line in range(5):
            ly = 0.36 + line * 0.08
            if abs(y - ly) < 0.013 and left + 0.06 <= x <= right - 0.06 - (0.1 if line == 4 else 0):
                colour = LINES
    # The magnifying glass: a ring and its handle.
    gx, gy, radius, ring = 0.56, 0.58, 0.14, 0.035
    distance = math.hypot(x - gx, y - gy)
    if abs(distance - radius) < ring:
        colour = LENS
    hx, hy = x - gx, y - gy
    along = (hx + hy) / math.sqrt(2)
    across = (hx - hy) / math.sqrt(2)
    if radius + ring * 0.5 < along < radius + 0.2 and abs(across) < 0.04:
        colour = LENS
    return colour


def render(size):
    rows = []
    samples = 4
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            total = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at((px + (sx + 0.5) / samples) / size,
                                  (py + (sy + 0.5) / samples) / size)
                    if c is not None:
                        total[0] += c[0]
                        total[1] += c[1]
                        total[2] += c[2]
                        total[3] += 1
            n = total[3]
            if n == 0:
                row += bytes(4)
            else:
                row += bytes([total[0] // n, total[1] // n, total[2] // n,
                              n * 255 // (samples * samples)])
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for size in SIZES:
        with open(os.path.join(out_dir, "orvex-scryva-%d.png" % size), "wb") as handle:
            handle.write(png(size, render(size)))


if __name__ == "__main__":
    main()
