#!/usr/bin/python3
"""Peak memory and CPU of the largest vector pages, `scryva-tool render` beside `mutool draw`.

The pages: the corpus's first pages with the most painted paths (when the corpus is there), a
generated one-page drawing of 360,000 path operators (a content stream of about 21 MB, the
size of a plotted survey map), and a generated 24 x 36 inch poster of 40,000 stroked paths in
many colours, widths, joins and dashes. What decides the peak on such pages is what a render
keeps alive at once: the content, its recorded list, the page's pixels. Prints, per page, the
peak resident size and the best CPU time (user + system) of both renderers at 96 dpi and
their ratios.

Usage: bench/large_page_memory_bench.py --tool PATH [--corpus DIR] [--repeats N]
                                        [--timeout S] [--keep DIR]
"""

import argparse
import os
import random
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
sys.path.insert(0, HERE)
from clipped_page_memory_bench import best  # noqa: E402
from small_pdf import assemble_pdf  # noqa: E402

# The corpus's first pages with the most painted paths (mutool trace: 65,872, 1,454, 384, 269),
# then those with the largest content, forms included (2.8 MB of forms drawing 3,537 paths;
# 300 KB drawing 190, 103 KB drawing 587).
CORPUS_PAGES = ("issue12295.pdf", "issue6961.pdf", "issue1249.pdf", "bug1743245.pdf",
                "bug1721218_reduced.pdf", "bug1703683_page2_reduced.pdf", "issue840.pdf")
DRAWING_OPERATORS = 360000
POSTER_PATHS = 40000


def one_page(width, height, content, resources=b""):
    return assemble_pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents 4 0 R "
        b"/Resources << %s >> >>" % (width, height, resources),
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
    ])


def survey_drawing():
    """360,000 operators: contour lines of curves, each path a move, six curves and a stroke,
    with a colour and a width now and then; in twentieths of a point with four decimals, as
    plotters write them."""
    rng = random.Random(89)
    parts = [b"0.05 0 0 0.05 0 0 cm 1 J 1 j\n"]
    operators = 3
    while operators < DRAWING_OPERATORS:
        if operators % 64 < 8:
            parts.append(b"%.4f %.4f %.4f RG %.4f w\n" %
                         (rng.random(), rng.random(), rng.random(), 2 + 20 * rng.random()))
            operators += 2
        x, y = rng.uniform(400, 23400), rng.uniform(400, 16400)
        path = [b"%.4f %.4f m" % (x, y)]
        for _ in range(6):
            points = []
            for _ in range(3):
                x = min(max(x + rng.uniform(-180, 180), 0), 23800)
                y = min(max(y + rng.uniform(-180, 180), 0), 16840)
                points += [x, y]
            path.append(b"%.4f %.4f %.4f %.4f %.4f %.4f c" % tuple(points))
        path.append(b"S\n")
        parts.append(b"\n".join(path))
        operators += 8
    return one_page(1191, 842, b"".join(parts))


def poster():
    """A 24 x 36 inch poster: 40,000 stroked polylines and arcs over the whole sheet, in many
    colours and widths, every tenth dashed, with butt, round and square ends."""
    rng = random.Random(36)
    parts = []
    for i in range(POSTER_PATHS):
        parts.append(b"%.3f %.3f %.3f RG %.2f w %d J %d j" %
                     (rng.random(), rng.random(), rng.random(), rng.uniform(0.25, 6),
                      i % 3, (i // 3) % 3))
        parts.append(b" [%d %d] 0 d" % (rng.randint(2, 12), rng.randint(2, 8)) if i % 10 == 0
                     else b" [] 0 d")
        x, y = rng.uniform(0, 1728), rng.uniform(0, 2592)
        parts.append(b" %.2f %.2f m" % (x, y))
        for _ in range(rng.randint(2, 6)):
            x += rng.uniform(-60, 60)
            y += rng.uniform(-60, 60)
            if rng.random() < 0.3:
                parts.append(b" %.2f %.2f %.2f %.2f %.2f %.2f c" %
                             (x + 20, y - 15, x - 10, y + 25, x + 5, y + 8))
            else:
                parts.append(b" %.2f %.2f l" % (x, y))
        parts.append(b" S\n")
    return one_page(1728, 2592, b"".join(parts))


def pages(options, work):
    """(label, path) of each page measured; the generated ones are written into `work`."""
    corpus = options.corpus
    for name in CORPUS_PAGES:
        path = os.path.join(corpus, name)
        if os.path.exists(path):
            yield name, path
    for label, write in (("drawing-360k-operators", survey_drawing), ("poster-24x36", poster)):
        path = os.path.join(work, label + ".pdf")
        if not os.path.exists(path):
            with open(path, "wb") as handle:
                handle.write(write())
        yield label, path


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default=os.path.join(HERE, "..", "..", "shared", "corpus",
                                                         "pdfjs"))
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=300)
    parser.add_argument("--keep", help="write the generated pages and the pictures here")
    options = parser.parse_args()
    work = options.keep or tempfile.mkdtemp(prefix="large-page-bench-")
    os.makedirs(work, exist_ok=True)
    for label, pdf in pages(options, work):
        ours = [options.tool, "render", pdf, "1", "--dpi", "96", "-o",
                os.path.join(work, label + ".scryva.png")]
        theirs = ["mutool", "draw", "-q", "-r", "96", "-o",
                  os.path.join(work, label + ".mutool.png"), pdf, "1"]
        a = best(ours, options.timeout, options.repeats)
        b = best(theirs, options.timeout, options.repeats)
        size = os.path.getsize(pdf) / 1e6
        if a is None or b is None:
            print("%-24s %6.1f MB file: failed (%s)" % (label, size, "ours" if a is None else
                                                         "mutool"))
            continue
        print("%-24s %6.1f MB file  peak: ours %6.1f MB  mutool %6.1f MB  ratio %.2f    "
              "CPU: ours %6.3f s  mutool %6.3f s  ratio %.2f" %
              (label, size, a[1] / 1024, b[1] / 1024, a[1] / max(b[1], 1), a[0], b[0],
               a[0] / max(b[0], 1e-9)), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
