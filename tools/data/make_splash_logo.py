#!/usr/bin/python3
"""Draws the splash logo into viewer/data/logo_header.z and viewer/data/logo_pixels.z.

The logo is 191 x 220 pixels of at most 256 palette colours, entry 0 white: shapes (a page
with a turned corner and a magnifier over lines of text) and the product's name in DejaVu
Sans. logo_header.z is the zlib stream of a 40-byte bitmap information header (size 40,
width 191, height 220, one plane, 8 bits per pixel, no compression) followed by the 256
palette entries as blue, green, red, 0; logo_pixels.z is the zlib stream of the palette
indices, the bottom row first, each row padded to 192 bytes. The font's licence is written
beside them. Run from the repository root:
    /usr/bin/python3 tools/data/make_splash_logo.py
"""
import pathlib
import shutil
import struct
import zlib

from PIL import Image, ImageDraw, ImageFont

WIDTH, HEIGHT = 191, 220
ROW = (WIDTH * 8 + 31) // 32 * 4
FONT = pathlib.Path("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
FONT_COPYRIGHT = pathlib.Path("/usr/share/doc/fonts-dejavu-core/copyright")
OUT = pathlib.Path("viewer/data")

PAPER = (255, 255, 255)
INK = (0x20, 0x30, 0x58)
ACCENT = (0x30, 0x70, 0xC8)
FOLD = (0xC8, 0xD4, 0xE8)
LINES = (0x9A, 0xA8, 0xC0)
LENS = (0xE4, 0xEE, 0xFA)


def draw():
    # Drawn at four times the size and reduced, for smooth edges.
    scale = 4
    img = Image.new("RGB", (WIDTH * scale, HEIGHT * scale), PAPER)
    d = ImageDraw.Draw(img)
    s = lambda *v: [int(x * scale) for x in v]
    # The page with its turned corner.
    d.polygon(s(40, 14, 122, 14, 150, 42, 150, 150, 40, 150), fill=PAPER, outline=INK,
              width=3 * scale)
    d.polygon(s(122, 14, 122, 42, 150, 42), fill=FOLD, outline=INK, width=2 * scale)
    for i, y in enumerate(range(56, 142, 12)):
        d.rectangle(s(54, y, 136 - (i % 3) * 14, y + 4), fill=LINES)
    # The magnifier over the text.
    d.ellipse(s(70, 62, 128, 120), fill=LENS, outline=ACCENT, width=6 * scale)
    d.line(s(121, 113, 150, 142), fill=ACCENT, width=10 * scale)
    img = img.resize((WIDTH, HEIGHT), Image.LANCZOS)
    # The name, drawn at its own size so that the letters stay crisp.
    d = ImageDraw.Draw(img)
    for text, size, y in (("Orvex", 22, 160), ("Scryva Nove", 20, 188)):
        font = ImageFont.truetype(str(FONT), size)
        width = d.textlength(text, font=font)
        d.text(((WIDTH - width) / 2, y), text, fill=INK, font=font)
    return img


def palettised(img):
    # White first: the palette's entry 0 must be the paper.
    pal = img.quantize(colors=255, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    colours = pal.getpalette()[: 3 * 255]
    indices = list(pal.getdata())
    entries = [tuple(colours[i:i + 3]) for i in range(0, len(colours), 3)]
    nearest_white = max(range(len(entries)), key=lambda i: sum(entries[i]))
    palette = [PAPER] + entries
    mapped = [0 if i == nearest_white and sum(entries[i]) >= 3 * 250 else i + 1 for i in indices]
    palette += [(0, 0, 0)] * (256 - len(palette))
    return palette[:256], mapped


def main():
    palette, indices = palettised(draw())
    header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, ROW * HEIGHT, 3780, 3780,
                         256, 0)
    header += b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    assert len(header) == 1064
    rows = []
    for y in range(HEIGHT - 1, -1, -1):
        row = bytes(indices[y * WIDTH:(y + 1) * WIDTH])
        rows.append(row + bytes(ROW - WIDTH))
    pixels = b"".join(rows)
    assert len(pixels) == 42240
    OUT.mkdir(parents=True, exist_ok=True)
    (OUT / "logo_header.z").write_bytes(zlib.compress(header, 9))
    (OUT / "logo_pixels.z").write_bytes(zlib.compress(pixels, 9))
    shutil.copyfile(FONT_COPYRIGHT, OUT / "logo_font_copyright.txt")


if __name__ == "__main__":
    main()
