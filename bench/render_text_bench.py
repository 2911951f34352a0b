#!/usr/bin/python3
"""CPU time of `scryva-tool render` over the corpus first pages that carry text (besides paths,
clips and groups, without annotations) beside `mutool draw` on the same pages in the same run,
with the ratio; then a generated page of 20,000 glyphs in four sizes, glyphs per second of both.

Usage: bench/render_text_bench.py --tool PATH [--corpus DIR] [--dpi N] [--timeout S] [--limit N]
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_renders  # noqa: E402
from small_pdf import assemble_pdf  # noqa: E402
from render_corpus_bench import cpu_seconds  # noqa: E402

TEXT_ELEMENTS = {"fill_text", "stroke_text", "clip_text", "clip_stroke_text", "ignore_text",
                 "span", "g"}
ELEMENT = re.compile(r"<\s*/?\s*([a-z_]+)")
GLYPHS = 20000


def is_text_page(path, password, timeout):
    """Page 1 shows text and otherwise only paths, clips and groups, and has no annotations."""
    command = ["mutool", "trace"] + (["-p", password] if password else []) + [path, "1"]
    code, out, _ = compare_renders.run(command, timeout)
    if code != 0:
        return False
    elements = set(ELEMENT.findall(out))
    if not elements & TEXT_ELEMENTS or not elements <= compare_renders.VECTOR_ELEMENTS | TEXT_ELEMENTS:
        return False
    command = ["mutool", "show"] + (["-p", password] if password else []) + [path, "pages/1"]
    code, out, _ = compare_renders.run(command, timeout)
    return code == 0 and "/Annots" not in out


def glyph_page(path):
    """A page of GLYPHS glyphs of Helvetica in four sizes, 5,000 each."""
    lines = []
    per_size = GLYPHS // 4
    line = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
    for band, size in enumerate((6, 9, 12, 18)):
        # Rows as wide as the page; rows of one size overlap inside their quarter of the page.
        per_row = int(590 / (size * 0.6))
        rows = (per_size + per_row - 1) // per_row
        leading = 190.0 / rows
        text = (line * (per_row // len(line) + 1))[:per_row]
        lines.append("BT /F1 %d Tf 10 %d Td %.3f TL" % (size, 770 - 195 * band, leading))
        shown = 0
        for _ in range(rows):
            part = text[:per_size - shown]
            shown += len(part)
            lines.append("(%s) Tj T*" % part)
        lines.append("ET")
    content = "\n".join(lines).encode()
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
               b"/Resources << /Font << /F1 5 0 R >> >> >>",
               b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    with open(path, "wb") as f:
        f.write(assemble_pdf(objects))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default="/work/shared/corpus/pdfjs")
    parser.add_argument("--dpi", type=int, default=96)
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--limit", type=int, default=0, help="at most N text pages (0: all)")
    options = parser.parse_args()
    work = tempfile.mkdtemp(prefix="text-bench-")
    out = os.path.join(work, "page.png")

    def both(path, password=None):
        ours = [options.tool, "render", path, "1", "--dpi", str(options.dpi), "-o", out]
        ours += ["--password", password] if password else []
        theirs = ["mutool", "draw", "-q", "-r", str(options.dpi), "-o", out]
        theirs += (["-p", password] if password else []) + [path, "1"]
        return cpu_seconds(ours, options.timeout), cpu_seconds(theirs, options.timeout)

    ours_total = theirs_total = 0.0
    pages = skipped = 0
    for name, password in compare_renders.manifest(options.corpus):
        path = os.path.join(options.corpus, name)
        if not is_text_page(path, password, options.timeout):
            continue
        a, b = both(path, password)
        if a is None or b is None:
            skipped += 1
            continue
        pages += 1
        ours_total += a
        theirs_total += b
        if options.limit and pages >= options.limit:
            break
    print("text first pages: %d (%d timed out and left out)" % (pages, skipped))
    print("scryva-tool render: %.2f s CPU   mutool draw: %.2f s CPU   ratio %.2f" %
          (ours_total, theirs_total, ours_total / max(theirs_total, 1e-9)))

    page = os.path.join(work, "glyphs.pdf")
    glyph_page(page)
    runs = 5
    a_total = b_total = 0.0
    for _ in range(runs):
        a, b = both(page)
        a_total += a or 0.0
        b_total += b or 0.0
    print("%d glyphs in four sizes, %d runs: scryva-tool %.0f glyphs/s   mutool %.0f glyphs/s   "
          "time ratio %.2f" % (GLYPHS, runs, GLYPHS * runs / max(a_total, 1e-9),
                               GLYPHS * runs / max(b_total, 1e-9), a_total / max(b_total, 1e-9)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
