#!/usr/bin/env python3
"""Draws the viewer's button artwork into viewer/data/button_images.rgb.

The file holds, one after the other, 24-bit RGB arrays (rows top to bottom, no padding):
the toolbar background (1 x 25), the nine toolbar icons (17 x 17 each: first page, previous
page, zoom out, zoom in, then next page, last page, fit width, fit screen, find), the pane
background (1 x 12), the pane arrow (11 x 12) and its pressed form (11 x 12). The viewer
slices it in that order (viewer/window/button_artwork.h). Run from the repository root:
    python3 tools/data/make_button_images.py
"""
import pathlib

FACE = (0xD6, 0xD9, 0xE0)
INK = (0x20, 0x30, 0x58)
ACCENT = (0x30, 0x70, 0xC8)


def canvas(w, h, colour=FACE):
    return [[colour for _ in range(w)] for _ in range(h)]


def put(img, x, y, colour=INK):
    if 0 <= y < len(img) and 0 <= x < len(img[0]):
        img[y][x] = colour


def hline(img, x0, x1, y, colour=INK):
    for x in range(x0, x1 + 1):
        put(img, x, y, colour)


def vline(img, x, y0, y1, colour=INK):
    for y in range(y0, y1 + 1):
        put(img, x, y, colour)


def triangle(img, tip_x, centre_y, half, pointing_left, colour=INK):
    # A filled triangle whose tip lies at tip_x; columns grow by one row each way.
    for k in range(half + 1):
        x = tip_x + k if pointing_left else tip_x - k
        vline(img, x, centre_y - k, centre_y + k, colour)


def gradient(w, h, top, bottom):
    rows = []
    for y in range(h):
        t = y / max(h - 1, 1)
        c = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
        rows.append([c] * w)
    return rows


def icon_first():
    img = canvas(17, 17)
    vline(img, 4, 4, 12)
    triangle(img, 5, 8, 4, True)
    return img


def icon_previous():
    img = canvas(17, 17)
    triangle(img, 5, 8, 5, True)
    return img


def icon_next():
    img = canvas(17, 17)
    triangle(img, 11, 8, 5, False)
    return img


def icon_last():
    img = canvas(17, 17)
    triangle(img, 11, 8, 4, False)
    vline(img, 12, 4, 12)
    return img


def magnifier(img, cx, cy, r):
    for y in range(17):
        for x in range(17):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if r - 0.8 <= d <= r + 0.6:
                put(img, x, y)
    for k in range(4):
        put(img, cx + r - 1 + k, cy + r - 1 + k)
        put(img, cx + r + k, cy + r - 1 + k)


def icon_zoom(plus):
    img = canvas(17, 17)
    magnifier(img, 7, 7, 5)
    hline(img, 5, 9, 7, ACCENT)
    if plus:
        vline(img, 7, 5, 9, ACCENT)
    return img


def icon_fit_width():
    img = canvas(17, 17)
    # The page's sides, and an arrow reaching from one to the other.
    vline(img, 2, 2, 14)
    vline(img, 14, 2, 14)
    hline(img, 5, 11, 8, ACCENT)
    triangle(img, 4, 8, 3, True, ACCENT)
    triangle(img, 12, 8, 3, False, ACCENT)
    return img


def icon_fit():
    img = canvas(17, 17)
    hline(img, 3, 13, 2)
    hline(img, 3, 13, 14)
    vline(img, 3, 2, 14)
    vline(img, 13, 2, 14)
    for y in range(5, 12, 2):
        hline(img, 5, 11, y, ACCENT)
    return img


def icon_find():
    img = canvas(17, 17)
    magnifier(img, 7, 7, 5)
    return img


def pane_arrow(pressed):
    face = (0xB8, 0xBC, 0xC8) if pressed else FACE
    img = canvas(11, 12, face)
    shift = 1 if pressed else 0
    # An arrow pointing up: the pane opens and closes upwards.
    for k in range(4):
        hline(img, 5 - k + shift, 5 + k + shift, 3 + k + shift)
    vline(img, 5 + shift, 7 + shift, 9 + shift)
    return img


def flatten(img):
    return bytes(v for row in img for pixel in row for v in pixel)


def main():
    arrays = [gradient(1, 25, (0xEE, 0xF0, 0xF4), (0xB4, 0xB9, 0xC6))]
    arrays += [icon_first(), icon_previous(), icon_zoom(False), icon_zoom(True), icon_next(),
               icon_last(), icon_fit_width(), icon_fit(), icon_find()]
    arrays += [gradient(1, 12, (0xE4, 0xE6, 0xEC), (0xC4, 0xC8, 0xD2)), pane_arrow(False),
               pane_arrow(True)]
    out = pathlib.Path("viewer/data/button_images.rgb")
    out.write_bytes(b"".join(flatten(a) for a in arrays))
    print(f"wrote {out} ({out.stat().st_size} bytes)")


if __name__ == "__main__":
    main()
