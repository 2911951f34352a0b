"""Pages whose cost should grow in proportion to their size, written by the scaling benchmark
and checks: many graphics states or image XObjects each used once, one long text run, and
many font dictionaries naming fonts that are not embedded. Each kind has a "pieces" form with
the same drawing spread over many small resource dictionaries, runs or fonts, as the
reference the large form is held to."""

import sys


WIDTH = 612
HEIGHT = 792
HELVETICA = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"


def stream(content, extra=b""):
    return b"<< /Length %d%s >>\nstream\n" % (len(content), extra) + content + b"\nendstream"


def pages_pdf(pages, shared=()):
    """`pages`: (content bytes, resources bytes) per page. `shared` objects follow the page
    objects and are referred to by the resources as objects 3 + 2 * len(pages) + i."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None]
    kids = []
    for content, resources in pages:
        number = len(objects) + 1
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents %d 0 R "
                       b"/Resources %s >>" % (WIDTH, HEIGHT, number + 1, resources))
        objects.append(stream(content))
        kids.append(b"%d 0 R" % number)
    objects[1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(kids), len(kids))
    objects.extend(shared)
    return assemble(objects)


def assemble(objects):
    """The file of `objects` (numbered from 1; the first is the catalog), built in one join:
    tens of thousands of objects appended one by one would copy the file each time."""
    parts = [b"%PDF-1.4\n"]
    offsets = []
    length = len(parts[0])
    for number, body in enumerate(objects, 1):
        offsets.append(length)
        part = b"%d 0 obj\n" % number + body + b"\nendobj\n"
        parts.append(part)
        length += len(part)
    parts.append(b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1))
    parts.extend(b"%010d 00000 n \n" % offset for offset in offsets)
    parts.append(b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, length))
    return b"".join(parts)


def first_shared(page_count):
    return 3 + 2 * page_count


def split(count, pieces):
    """`count` items in `pieces` nearly equal runs."""
    base, extra = divmod(count, pieces)
    return [base + (1 if i < extra else 0) for i in range(pieces) if base + (i < extra) > 0]


def graphics_states(count, pieces=1):
    """`count` ExtGState entries, each set once before a small filled square, over `pieces`
    pages (one page: one dictionary of `count` entries)."""
    pages = []
    start = 0
    for n in split(count, pieces):
        entries, body = [], []
        for i in range(start, start + n):
            entries.append(b"/G%d << /CA %.3f /ca %.3f /LW %d >>" % (
                i, 0.2 + (i % 80) / 100, 0.2 + (i % 70) / 100, 1 + i % 3))
            body.append(b"/G%d gs %d %d 2 2 re f" % (i, 10 + (i * 7) % 590, 10 + (i // 84) % 770))
        pages.append((b"0.2 0.3 0.8 rg\n" + b"\n".join(body),
                      b"<< /ExtGState << %s >> >>" % b" ".join(entries)))
        start += n
    return pages_pdf(pages)


def image_xobjects(count, pieces=1):
    """`count` 1x1 image XObjects, each drawn once, over `pieces` pages."""
    page_sizes = split(count, pieces)
    base = first_shared(len(page_sizes))
    pages, shared = [], []
    start = 0
    for n in page_sizes:
        entries, body = [], []
        for i in range(start, start + n):
            entries.append(b"/Im%d %d 0 R" % (i, base + i))
            body.append(b"q 2 0 0 2 %d %d cm /Im%d Do Q" % (
                10 + (i * 7) % 590, 10 + (i // 84) % 770, i))
            pixel = bytes([(i * 37) % 256, (i * 11) % 256, (i * 5) % 256])
            shared.append(stream(pixel, b" /Type /XObject /Subtype /Image /Width 1 /Height 1 "
                                        b"/ColorSpace /DeviceRGB /BitsPerComponent 8"))
        pages.append((b"\n".join(body), b"<< /XObject << %s >> >>" % b" ".join(entries)))
        start += n
    return pages_pdf(pages, shared)


WORDS = (b"lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "
         b"incididunt ut labore et dolore magna aliqua").split()


def letters(count):
    """`count` letters of words and spaces."""
    out = bytearray()
    i = 0
    while len(out) < count:
        out += WORDS[i % len(WORDS)] + b" "
        i += 1
    return bytes(out[:count])


def long_run(count, pieces=1, kind="Tj", size=10):
    """`count` glyphs in one text run per page: a `Tj` of one string, or a `TJ` of one element
    a glyph with a small kern; over `pieces` pages. The run leaves the page at its right edge,
    as such runs do; what reads the text reads all of it."""
    text = letters(count)
    page_sizes = split(count, pieces)
    font = first_shared(len(page_sizes))
    pages = []
    start = 0
    for n in page_sizes:
        chunk = text[start:start + n]
        start += n
        if kind == "Tj":
            run = b"(" + chunk + b") Tj"
        else:
            run = b"[" + b" ".join(b"(%s) -%d" % (chunk[i:i + 1], i % 7)
                                   for i in range(len(chunk))) + b"] TJ"
        content = b"BT /F1 %d Tf 10 %d Td %s ET" % (size, HEIGHT - 40, run)
        pages.append((content, b"<< /Font << /F1 %d 0 R >> >>" % font))
    return pages_pdf(pages, [HELVETICA])


FONT_NAMES = [b"Garamond", b"Palatino", b"Optima", b"Futura", b"Frutiger", b"Univers",
              b"Bodoni", b"Caslon", b"Baskerville", b"Gill"]


STANDARD_NAMES = [b"Helvetica", b"Times-Roman", b"Courier", b"Helvetica-Bold", b"Times-Italic",
                  b"Courier-BoldOblique", b"Helvetica-Oblique", b"Times-Bold", b"Courier-Bold",
                  b"Times-BoldItalic", b"Helvetica-BoldOblique", b"Courier-Oblique"]


def font_objects(i, number, standard_every):
    """The font dictionary (and descriptor) of font `i` as objects `number` (and `number` + 1).
    Every `standard_every`-th font (0: none) names a standard font, without widths or a
    descriptor, as such fonts usually come; the others name fonts that are not embedded, each
    with its own widths and descriptor, so each needs its substitute bent to its widths."""
    if standard_every and i % standard_every == 0:
        name = STANDARD_NAMES[(i // standard_every) % len(STANDARD_NAMES)]
        return [b"<< /Type /Font /Subtype /Type1 /BaseFont /%s /Encoding /WinAnsiEncoding >>"
                % name, b"<< >>"]
    name = FONT_NAMES[i % len(FONT_NAMES)] + b"-%d" % i
    flags = 34 if i % 2 == 0 else 32
    widths = b" ".join(b"%d" % (400 + ((c * 13 + i) % 300)) for c in range(32, 127))
    return [b"<< /Type /Font /Subtype /Type1 /BaseFont /%s /FirstChar 32 "
            b"/LastChar 126 /Widths [%s] /FontDescriptor %d 0 R "
            b"/Encoding /WinAnsiEncoding >>" % (name, widths, number + 1),
            b"<< /Type /FontDescriptor /FontName /%s /Flags %d "
            b"/FontBBox [-100 -250 1100 900] /ItalicAngle 0 /Ascent 750 "
            b"/Descent -250 /CapHeight 700 /StemV %d >>" % (name, flags, 60 + i % 80)]


def many_fonts(count, pieces=1, lines_per_font=1, standard_every=0, fonts=0):
    """`count` simple font dictionaries naming fonts that are not embedded, one short line of
    text in each, over `pieces` pages. `standard_every`: see font_objects. `fonts` (when not 0)
    keeps the `count` lines but sets them in only that many font dictionaries, taken in turn:
    the same text in a few fonts."""
    distinct = fonts or count
    page_sizes = split(count, pieces)
    base = first_shared(len(page_sizes))
    shared = []
    for i in range(distinct):
        shared.extend(font_objects(i, base + 2 * i, standard_every))
    pages = []
    start = 0
    for n in page_sizes:
        entries, body = [], [b"BT 4 TL 10 %d Td" % (HEIGHT - 10)]
        used = sorted({i % distinct for i in range(start, start + n)})
        entries = [b"/F%d %d 0 R" % (f, base + 2 * f) for f in used]
        for i in range(start, start + n):
            for _ in range(lines_per_font):
                body.append(b"/F%d 3 Tf (%s) Tj T*" % (i % distinct, letters(24)))
        body.append(b"ET")
        pages.append((b"\n".join(body), b"<< /Font << %s >> >>" % b" ".join(entries)))
        start += n
    return pages_pdf(pages, shared)


KINDS = {
    "extgstate": graphics_states,
    "image": image_xobjects,
    "tj": lambda count, pieces=1: long_run(count, pieces, "Tj"),
    "TJ": lambda count, pieces=1: long_run(count, pieces, "TJ"),
    "fonts": many_fonts,
    # A third of the fonts name standard fonts; the rest fall back to the substitute.
    "basefonts": lambda count, pieces=1, fonts=0: many_fonts(count, pieces, 1, 3, fonts),
}


def main():
    import argparse
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("kind", choices=sorted(KINDS))
    parser.add_argument("count", type=int)
    parser.add_argument("out")
    parser.add_argument("--pieces", type=int, default=1)
    parser.add_argument("--fonts", type=int, default=0,
                        help="fonts and basefonts: set the text in only this many fonts")
    options = parser.parse_args()
    extra = {"fonts": options.fonts} if options.fonts else {}
    with open(options.out, "wb") as handle:
        handle.write(KINDS[options.kind](options.count, options.pieces, **extra))
    return 0


if __name__ == "__main__":
    sys.exit(main())
