#!/usr/bin/python3
"""Writes the two built-in multiple-master substitution fonts into fonts/data/.

Source: the npm packages @fontsource-variable/noto-serif and @fontsource-variable/noto-sans
(SIL Open Font License, fonts/data/LICENSE.noto), version PACKAGE_VERSION, fetched with
`npm pack` into a temporary directory; their "standard" woff2 files (weight and width axes,
latin and latin-ext subsets) are read with python3-fonttools and python3-brotli.

Masters are the corners of the design space: weight 100 at x = 0, 900 at x = 1, width 62.5 at
y = 0, 100 at y = 1 (master 0 (0, 0), 1 (1, 0), 2 (0, 1), 3 (1, 1)). Components are
decomposed and quadratic segments become cubic exactly; every coordinate of the bare CFF's
charstrings is the master 0 value plus three deltas for the blend operator.

Output per font (serif, sans): mm_FONT.cff and mm_FONT_metrics.txt:
  stems S0 S1 S2 S3        vertical stem of "l" at y = 250 in each master
  cap_height N             height of "H" (mean of the masters)
  x_height N               height of "x" (mean of the masters)
  default_stemv N          stem of "l" at weight 400, width 100
  then one line per glyph: the four masters' advance widths.
and mm_capital_forms.txt: for each glyph, the glyph number of its capital form.
Usage: tools/data/make_mm_fonts.py [OUTPUT_DIR]
"""
import glob
import io
import os
import subprocess
import sys
import tempfile

from fontTools import agl, cffLib
from fontTools.fontBuilder import FontBuilder
from fontTools.misc.psCharStrings import T2CharString
from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont

PACKAGE_VERSION = "5.3.0"
MASTERS = [(100, 62.5), (900, 62.5), (100, 100), (900, 100)]
GLYPH_NAMES = list(cffLib.cffStandardStrings[:229]) + ["Euro"]
# Spacing accents that the subsets carry unencoded, found by glyph name.
UNENCODED = ("breve", "dotaccent", "ogonek")


class ContourPen(BasePen):
    """Records contours as lists of ("M"|"L"|"C", points) with cubic curves only."""

    def __init__(self, glyph_set):
        super().__init__(glyph_set)
        self.contours = []

    def _moveTo(self, p):
        self.contours.append([("M", [p])])

    def _lineTo(self, p):
        self.contours[-1].append(("L", [p]))

    def _curveToOne(self, p1, p2, p3):
        self.contours[-1].append(("C", [p1, p2, p3]))

    def _closePath(self):
        pass

    def _endPath(self):
        pass


def fetch(workdir, family):
    subprocess.run(["npm", "pack", "--silent", f"@fontsource-variable/noto-{family}@{PACKAGE_VERSION}"],
                   cwd=workdir, check=True, stdout=subprocess.DEVNULL)
    tgz = glob.glob(os.path.join(workdir, f"fontsource-variable-noto-{family}-*.tgz"))[0]
    subprocess.run(["tar", "xzf", tgz, "-C", workdir], check=True)
    files = os.path.join(workdir, "package", "files")
    fonts = [TTFont(os.path.join(files, f"noto-{family}-{sub}-standard-normal.woff2"))
             for sub in ("latin", "latin-ext")]
    license_text = open(os.path.join(workdir, "package", "LICENSE")).read()
    subprocess.run(["rm", "-rf", os.path.join(workdir, "package"), tgz], check=True)
    return fonts, license_text


def source_of(fonts, code):
    for font in fonts:
        name = font.getBestCmap().get(code)
        if name is not None:
            return font, name
    return None, None


def outline(glyph_set, name):
    pen = ContourPen(glyph_set)
    glyph_set[name].draw(pen)
    return pen.contours, glyph_set[name].width


def transformed(contours, fn):
    return [[(op, [fn(p) for p in pts]) for op, pts in c] for c in contours]


def reversed_contour(contour):
    """The same closed contour drawn the other way round."""
    start = contour[0][1][0]
    points = [start]
    segments = []
    for op, pts in contour[1:]:
        segments.append((op, [points[-1]] + pts))
        points.append(pts[-1])
    end = points[-1]
    out = [("M", [end])]
    for op, pts in reversed(segments):
        if op == "L":
            out.append(("L", [pts[0]]))
        else:
            out.append(("C", [pts[2], pts[1], pts[0]]))
    if end != start:
        out.append(("L", [start]))
    return out


def bounds(contours):
    xs = [p[0] for c in contours for _, pts in c for p in pts]
    ys = [p[1] for c in contours for _, pts in c for p in pts]
    return min(xs), min(ys), max(xs), max(ys)


def master_glyphs(fonts, location):
    """Every glyph of GLYPH_NAMES at one design location: {name: (contours, width)}."""
    sets = [f.getGlyphSet(location={"wght": location[0], "wdth": location[1]}) for f in fonts]

    def get(name):
        for font, glyph_set in zip(fonts, sets):
            if name in UNENCODED:
                source = name if name in font.getGlyphOrder() else None
            else:
                source = font.getBestCmap().get(ord(agl.toUnicode(name)))
            if source is not None:
                return outline(glyph_set, source)
        raise SystemExit(f"no glyph for {name}")

    glyphs = {".notdef": ([], 0)}
    for name in GLYPH_NAMES[1:]:
        if name in ("fi", "fl"):
            f, fw = get("f")
            second, sw = get(name[1])
            glyphs[name] = (f + transformed(second, lambda p, d=fw: (p[0] + d, p[1])), fw + sw)
        elif name == "daggerdbl":
            # The dagger with its mirror image about its middle: a second cross bar below.
            dagger, w = get("dagger")
            x0, y0, x1, y1 = bounds(dagger)
            mid = (y0 + y1) / 2
            mirrored = transformed(dagger, lambda p: (p[0], 2 * mid - p[1]))
            glyphs[name] = (dagger + [reversed_contour(c) for c in mirrored], w)
        elif name == "perthousand":
            # The percent sign with its lower ring repeated to the right.
            percent, w = get("percent")
            x0, y0, x1, y1 = bounds(percent)
            ring = [c for c in percent if bounds([c])[0] > (x0 + x1) / 2
                    and bounds([c])[1] + bounds([c])[3] < y0 + y1]
            rx0, _, rx1, _ = bounds(ring)
            shift = (rx1 - rx0) * 1.1
            glyphs[name] = (percent + transformed(ring, lambda p: (p[0] + shift, p[1])), w + shift)
        else:
            glyphs[name] = get(name)
    return glyphs


def stem_at(contours, y):
    """Width of the first dark run that a horizontal line at y crosses (curves flattened)."""
    crossings = []
    for contour in contours:
        points = []
        current = None
        for op, pts in contour:
            if op == "M":
                current = pts[0]
                points.append(current)
            elif op == "L":
                points.append(pts[0])
                current = pts[0]
            else:
                p0, (p1, p2, p3) = current, pts
                for i in range(1, 17):
                    t = i / 16
                    u = 1 - t
                    points.append((u**3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t**3 * p3[0],
                                   u**3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t**3 * p3[1]))
                current = p3
        for a, b in zip(points, points[1:] + points[:1]):
            if (a[1] <= y) != (b[1] <= y):
                crossings.append(a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]))
    crossings.sort()
    return crossings[1] - crossings[0]


def encode_number(v):
    if -107 <= v <= 107:
        return bytes([v + 139])
    if 108 <= v <= 1131:
        v -= 108
        return bytes([(v >> 8) + 247, v & 0xFF])
    if -1131 <= v <= -108:
        v = -v - 108
        return bytes([(v >> 8) + 251, v & 0xFF])
    assert -32768 <= v <= 32767
    return bytes([28, (v >> 8) & 0xFF, v & 0xFF])


def blended(values_per_master):
    """Charstring bytes that leave k values on the stack: base, deltas, k, blend."""
    base = values_per_master[0]
    out = b"".join(encode_number(v) for v in base)
    for i in range(len(base)):
        for m in (1, 2, 3):
            out += encode_number(values_per_master[m][i] - base[i])
    return out + encode_number(len(base)) + bytes([16])


def horizontal_edges(contours):
    """The outline's horizontal edges as (y, x_min, x_max, ink_above), in drawing order: flat
    lines and the flat ends of curves. TrueType contours run clockwise around ink, so an edge
    drawn leftwards has the ink above it."""
    edges = []
    for contour in contours:
        current = contour[0][1][0]
        for op, pts in contour[1:] + [("L", [contour[0][1][0]])]:
            if op == "L":
                end = pts[0]
                if end[1] == current[1] and end[0] != current[0]:
                    edges.append((end[1], min(end[0], current[0]), max(end[0], current[0]), end[0] < current[0]))
            else:
                p1, p2, end = pts
                if p1[1] == current[1] and p1[0] != current[0]:
                    edges.append((current[1], min(p1[0], current[0]), max(p1[0], current[0]), p1[0] < current[0]))
                if p2[1] == end[1] and p2[0] != end[0]:
                    edges.append((end[1], min(p2[0], end[0]), max(p2[0], end[0]), end[0] < p2[0]))
            current = end
    return edges


def horizontal_stems(rounded):
    """Stems as (bottom, top) per master: an edge with ink above paired with the nearest edge
    with ink below over it that overlaps it along x (chosen in master 0, the thinnest), kept
    when no nearer stem overlaps it."""
    per_master = [horizontal_edges(contours) for contours in rounded]
    if any(len(e) != len(per_master[0]) for e in per_master):
        return []
    edges = per_master[0]
    pairs = []
    for i, (y, x0, x1, above) in enumerate(edges):
        if not above:
            continue
        best = None
        for j, (ty, tx0, tx1, tabove) in enumerate(edges):
            if tabove or ty <= y or ty - y > 120 or min(x1, tx1) - max(x0, tx0) <= 0:
                continue
            if best is None or ty < edges[best][0]:
                best = j
        if best is not None:
            pairs.append((i, best))
    stems = []
    for i, j in sorted(pairs, key=lambda p: (edges[p[0]][0], edges[p[1]][0])):
        values = [(m[i][0], m[j][0]) for m in per_master]
        if any(top <= bottom for bottom, top in values):
            continue
        if stems and any(values[m][0] <= stems[-1][m][1] for m in range(4)):
            continue  # overlapping stems would need hint replacement
        if stems and values == stems[-1]:
            continue
        stems.append(values)
    return stems[:20]  # two values per blend keep the stack within 48 entries


def charstring(per_master):
    """One glyph's Type 2 charstring from its four compatible master outlines: the horizontal
    stems, then the contours, every value blended."""
    out = b""
    rounded = [[[(op, [(round(x), round(y)) for x, y in pts]) for op, pts in c] for c in contours]
               for contours in per_master]
    stems = horizontal_stems(rounded)
    if stems:
        previous = [0, 0, 0, 0]
        for stem in stems:
            values = []
            for m in range(4):
                bottom, top = stem[m]
                values.append([bottom - previous[m], top - bottom])
                previous[m] = top
            out += blended(values)
        out += bytes([1])  # hstem
    current = [(0, 0)] * 4
    for ci in range(len(rounded[0])):
        for si in range(len(rounded[0][ci])):
            op = rounded[0][ci][si][0]
            values = []
            for m in range(4):
                seg_op, pts = rounded[m][ci][si]
                assert seg_op == op, "masters are not point-compatible"
                cx, cy = current[m]
                rel = []
                for x, y in pts:
                    rel += [x - cx, y - cy]
                    cx, cy = x, y
                current[m] = (cx, cy)
                values.append(rel)
            out += blended(values)
            out += bytes([{"M": 21, "L": 5, "C": 8}[op]])
    return out + bytes([14])


def build(family, fonts, out_dir):
    masters = [master_glyphs(fonts, loc) for loc in MASTERS]
    charstrings = {}
    for name in GLYPH_NAMES:
        cs = T2CharString(bytecode=charstring([m[name][0] for m in masters]))
        charstrings[name] = cs
    all_contours = [c for m in masters for name in GLYPH_NAMES for c in m[name][0]]
    box = [round(v) for v in bounds(all_contours)]
    ps_name = "OrvexSerifMM" if family == "serif" else "OrvexSansMM"
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder(GLYPH_NAMES)
    fb.setupCFF(ps_name, {"FullName": ps_name, "FamilyName": ps_name, "FontBBox": box,
                          "Notice": "Built from Noto (SIL Open Font License)"},
                charstrings, {})
    cff = fb.font["CFF "].cff
    data = io.BytesIO()
    fb.font.recalcBBoxes = False  # the box is the union of the masters, set above
    cff.compile(data, fb.font)
    with open(os.path.join(out_dir, f"mm_{family}.cff"), "wb") as f:
        f.write(data.getvalue())

    stems = [round(stem_at(m["l"][0], 250)) for m in masters]
    cap = round(sum(bounds(m["H"][0])[3] for m in masters) / 4)
    xh = round(sum(bounds(m["x"][0])[3] for m in masters) / 4)
    regular = master_glyphs(fonts, (400, 100))
    default_stemv = round(stem_at(regular["l"][0], 250))
    with open(os.path.join(out_dir, f"mm_{family}_metrics.txt"), "w") as f:
        f.write("stems " + " ".join(str(s) for s in stems) + "\n")
        f.write(f"cap_height {cap}\nx_height {xh}\ndefault_stemv {default_stemv}\n")
        for name in GLYPH_NAMES:
            f.write(" ".join(str(round(m[name][1])) for m in masters) + "\n")


def capital_forms(out_dir):
    index = {name: i for i, name in enumerate(GLYPH_NAMES)}
    special = {"ae": "AE", "oe": "OE"}
    forms = []
    for i, name in enumerate(GLYPH_NAMES):
        target = special.get(name)
        if target is None and name[:1].islower() and name not in ("dotlessi", "germandbls"):
            candidate = name[0].upper() + name[1:]
            if candidate in index and (len(name) == 1 or agl.toUnicode(name).isalpha()):
                target = candidate
        forms.append(index[target] if target else i)
    assert sum(1 for i, f in enumerate(forms) if f != i) == 61
    with open(os.path.join(out_dir, "mm_capital_forms.txt"), "w") as f:
        f.write(" ".join(str(v) for v in forms) + "\n")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts", "data")
    with tempfile.TemporaryDirectory() as work:
        for family in ("serif", "sans"):
            fonts, license_text = fetch(work, family)
            build(family, fonts, out)
    with open(os.path.join(out, "LICENSE.noto"), "w") as f:
        f.write("The multiple-master fonts mm_serif.cff and mm_sans.cff in this directory were\n"
                "generated by tools/data/make_mm_fonts.py from the Noto Serif and Noto Sans\n"
                f"variable fonts (npm @fontsource-variable/noto-serif and noto-sans {PACKAGE_VERSION}).\n"
                "They are licensed under the SIL Open Font License:\n\n" + license_text)
    capital_forms(out)


if __name__ == "__main__":
    main()
