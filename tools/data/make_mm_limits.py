#!/usr/bin/python3
"""Writes fonts/data/mm_serif_limits.txt: for each glyph of the built-in serif multiple-master
font, how far beyond its four masters (the unit design square) the glyph may be blended.

Reads fonts/data/mm_serif.cff (written by make_mm_fonts.py: every coordinate a master 0 value
and three deltas for the blend operator) and the advance widths of mm_serif_metrics.txt.

One line per glyph, eight values in 1/1024 of the square, L0 to L7: how far the design region
reaches left of the square at y = 0 (L0) and at y = 1 (L1), right of it at y = 1 (L2) and at
y = 0 (L3), below it at x = 0 (L4) and at x = 1 (L5), above it at x = 1 (L6) and at x = 0 (L7).
Each is the largest extension, in steps of 4 and at most MAX_LIMIT, up to which the blended
glyph stays sound at every step: each contour keeps its direction and at least half the area
it has in the master at that corner (strokes and counters do not collapse or fold over), and
the advance width stays positive.

Usage: tools/data/make_mm_limits.py [DATA_DIR]
"""
import os
import struct
import sys

MAX_LIMIT = 256  # a quarter of the square: beyond that no outline is trusted
STEP = 4
# (corner master, the corner, the direction of the extension) for L0 to L7.
DIRECTIONS = [
    (0, (0, 0), (-1, 0)), (2, (0, 1), (-1, 0)), (3, (1, 1), (1, 0)), (1, (1, 0), (1, 0)),
    (0, (0, 0), (0, -1)), (1, (1, 0), (0, -1)), (3, (1, 1), (0, 1)), (2, (0, 1), (0, 1)),
]


def read_index(data, pos):
    """The items of the CFF INDEX at pos, and the position after it."""
    count = struct.unpack(">H", data[pos:pos + 2])[0]
    if count == 0:
        return [], pos + 2
    size = data[pos + 2]
    offsets = [int.from_bytes(data[pos + 3 + i * size:pos + 3 + (i + 1) * size], "big")
               for i in range(count + 1)]
    base = pos + 3 + (count + 1) * size - 1
    return [data[base + offsets[i]:base + offsets[i + 1]] for i in range(count)], base + offsets[-1]


def dict_operand(data, i):
    b0 = data[i]
    if 32 <= b0 <= 246:
        return b0 - 139, i + 1
    if 247 <= b0 <= 250:
        return (b0 - 247) * 256 + data[i + 1] + 108, i + 2
    if 251 <= b0 <= 254:
        return -(b0 - 251) * 256 - data[i + 1] - 108, i + 2
    if b0 == 28:
        return struct.unpack(">h", data[i + 1:i + 3])[0], i + 3
    if b0 == 29:
        return struct.unpack(">i", data[i + 1:i + 5])[0], i + 5
    if b0 == 30:
        while True:
            i += 1
            if (data[i] & 0x0F) == 0x0F or (data[i] >> 4) == 0x0F:
                return 0, i + 1
    raise ValueError("bad dict operand %d" % b0)


def charstrings(data):
    _, pos = read_index(data, data[2])  # names
    top, pos = read_index(data, pos)
    i, operands = 0, []
    while i < len(top[0]):
        if top[0][i] <= 21:
            op = top[0][i] if top[0][i] != 12 else 1200 + top[0][i + 1]
            i += 2 if top[0][i] == 12 else 1
            if op == 17:
                return read_index(data, operands[-1])[0]
            operands = []
        else:
            value, i = dict_operand(top[0], i)
            operands.append(value)
    raise ValueError("no CharStrings")


def contours(program):
    """Each contour as a list of points, each point the four masters' (x, y)."""
    numbers, blended, result, current = [], [], [], [(0, 0)] * 4
    i = 0
    while i < len(program):
        b0 = program[i]
        if b0 >= 32 or b0 == 28:
            if b0 == 28:
                numbers.append(struct.unpack(">h", program[i + 1:i + 3])[0])
                i += 3
            elif b0 == 255:
                numbers.append(struct.unpack(">i", program[i + 1:i + 5])[0] / 65536.0)
                i += 5
            else:
                value, i = dict_operand(program, i)
                numbers.append(value)
            continue
        i += 1
        if b0 == 16:  # blend: n bases, then three deltas for each
            n = numbers.pop()
            values = numbers[-4 * n:]
            del numbers[-4 * n:]
            for k in range(n):
                base = values[k]
                deltas = values[n + 3 * k:n + 3 * k + 3]
                blended.append([base] + [base + d for d in deltas])
            continue
        if b0 in (21, 5, 8):
            if b0 == 21:
                result.append([])
            for k in range(0, len(blended), 2):
                current = [(current[m][0] + blended[k][m], current[m][1] + blended[k + 1][m])
                           for m in range(4)]
                result[-1].append(current)
        elif b0 == 14:
            break
        blended, numbers = [], []
    return result


def at(point, x, y):
    w = [(1 - x) * (1 - y), x * (1 - y), (1 - x) * y, x * y]
    return (sum(w[m] * point[m][0] for m in range(4)), sum(w[m] * point[m][1] for m in range(4)))


def area(points):
    return sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(points, points[1:] + points[:1])) / 2


def sound(glyph, widths, master, x, y):
    w = [(1 - x) * (1 - y), x * (1 - y), (1 - x) * y, x * y]
    if sum(w[m] * widths[m] for m in range(4)) <= 0:
        return False
    for contour in glyph:
        own = area([[p[master][0], p[master][1]] for p in contour])
        there = area([at(p, x, y) for p in contour])
        if own == 0 or there * own <= 0 or abs(there) < abs(own) / 2:
            return False
    return True


def limits(glyph, widths):
    out = []
    for master, (cx, cy), (dx, dy) in DIRECTIONS:
        reach = 0
        while reach < MAX_LIMIT:
            e = (reach + STEP) / 1024.0
            if not sound(glyph, widths, master, cx + dx * e, cy + dy * e):
                break
            reach += STEP
        out.append(reach)
    return out


def main():
    data_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts", "data")
    with open(os.path.join(data_dir, "mm_serif.cff"), "rb") as handle:
        programs = charstrings(handle.read())
    with open(os.path.join(data_dir, "mm_serif_metrics.txt")) as handle:
        widths = [[int(v) for v in line.split()] for line in handle.read().splitlines()[4:]]
    assert len(programs) == len(widths) == 230
    lines = [" ".join(str(v) for v in limits(contours(p), w)) for p, w in zip(programs, widths)]
    with open(os.path.join(data_dir, "mm_serif_limits.txt"), "w") as handle:
        handle.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
