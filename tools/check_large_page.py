#!/usr/bin/env python3
"""A page whose content alone passes the handheld's memory budget (a map or a plot: 300,000
stroked paths, drawn row by row from the top, so that a page drawn only part-way leaves its
bottom white) opens in the program headless at the desktop's default budget, and the page it
shows is the page `scryva-tool render` draws at the same scale (score >= 0.99 by
tools/compare_renders.py). Under the handheld's budget (--budget 10485760) the same page still
opens and shows what fits.

The view fits the page into the window; the page's width is chosen so that the fit is 100 %:
a first run shows a wide blank page and gives the width the window fits a page to.

Usage: tools/check_large_page.py --program PATH --tool PATH [--out DIR] [--paths N]
Exits 0 when both runs hold, 1 otherwise.
"""

import argparse
import concurrent.futures
import os
import subprocess
import sys
import tempfile

import numpy
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_renders  # noqa: E402
import small_pdf  # noqa: E402

SCREEN = "800x600"
HANDHELD_BUDGET = 10485760
SIMILAR = 0.99


def write_pdf(path, width, height, content, blank_pages=0):
    """One page of `content`, then `blank_pages` empty pages of the same size."""
    blanks = [b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] >>" % (width, height)
              ] * blank_pages
    kids = b" ".join(b"%d 0 R" % number for number in [3] + list(range(5, 5 + blank_pages)))
    with open(path, "wb") as handle:
        handle.write(small_pdf.assemble_pdf([
            b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [%s] /Count %d >>" % (kids, 1 + blank_pages),
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents 4 0 R >>" % (
                width, height),
            b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
        ] + blanks))


def many_paths(width, height, paths):
    """Short zig-zag strokes of four segments in rows from the top of the page, the colour
    changing every row: about 70 bytes of content a path, as a plotted map has."""
    columns = max(1, width - 4)
    rows = (paths + columns - 1) // columns
    step = max(0.01, (height - 4) / rows)
    parts = [b"0.6 w "]
    for i in range(paths):
        column, row = i % columns, i // columns
        if column == 0:
            parts.append(b"%.2f %.2f %.2f RG " % ((row * 37 % 100) / 100, (row * 11 % 100) / 100,
                                                    (row * 71 % 100) / 100))
        x = 2 + column
        y = height - 2 - row * step
        parts.append(b"%d %.2f m %.2f %.2f l %.2f %.2f l %.2f %.2f l %.2f %.2f l S " %
                     (x, y, x + 0.5, y - 0.4, x + 1.0, y, x + 1.5, y - 0.4, x + 2.0, y - 0.2))
    return b"".join(parts)


def shot(program, pdf, out, budget=None):
    command = [program, "--headless", "--screen", SCREEN, pdf, "--shot", out]
    if budget:
        command += ["--budget", str(budget)]
    done = subprocess.run(command, capture_output=True, text=True, timeout=600)
    return done.returncode, done.stderr


def inner_page(png):
    """The page inside its frame: a one-pixel black frame with a two-pixel black shadow at its
    right and bottom, around the page's pixels."""
    pixels = numpy.asarray(Image.open(png).convert("RGB")).astype(int)
    frame = numpy.all(pixels == 0, axis=2)
    ys, xs = numpy.nonzero(frame)
    if len(xs) == 0:
        return None
    x0, x1, y0, y1 = xs.min(), xs.max(), ys.min(), ys.max()
    return pixels[y0 + 1:y1 - 2, x0 + 1:x1 - 2]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--out")
    parser.add_argument("--paths", type=int, default=300000)
    options = parser.parse_args()
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        out = options.out or scratch
        os.makedirs(out, exist_ok=True)
        probe_pdf = os.path.join(scratch, "wide.pdf")
        write_pdf(probe_pdf, 2000, 400, b"")
        code, stderr = shot(options.program, probe_pdf, os.path.join(out, "wide.png"))
        page = inner_page(os.path.join(out, "wide.png")) if code == 0 else None
        if page is None:
            print("FAILED: the wide blank page shows no framed page (exit %d) %s" % (code, stderr))
            return 1
        width = page.shape[1]
        height = width // 2
        pdf = os.path.join(out, "many_paths.pdf")
        write_pdf(pdf, width, height, many_paths(width, height, options.paths))
        print("page: %d x %d points, %d paths, content %d bytes" %
              (width, height, options.paths, os.path.getsize(pdf)))
        reference = os.path.join(out, "many_paths.tool.png")
        runs = (("default budget", None, True), ("handheld budget", HANDHELD_BUDGET, False))
        screens = [os.path.join(out, "many_paths_%s.png" % name.split()[0]) for name, _, _ in runs]
        # The reference and the two screens are independent: they are made at once.
        with concurrent.futures.ThreadPoolExecutor(len(runs) + 1) as pool:
            rendered = pool.submit(subprocess.run, [options.tool, "render", pdf, "1", "--dpi",
                                                    "72", "-o", reference],
                                   check=True, timeout=600)
            shots = [pool.submit(shot, options.program, pdf, screen, budget)
                     for (_, budget, _), screen in zip(runs, screens)]
            rendered.result()
            shot_results = [s.result() for s in shots]
        expected = compare_renders.load(reference)
        for (name, _, must_match), screen, (code, stderr) in zip(runs, screens, shot_results):
            shown = inner_page(screen) if code == 0 else None
            if shown is None:
                failures.append("%s: no page shown (exit %d) %s" % (name, code, stderr.strip()))
                continue
            score = compare_renders.score(shown.astype(numpy.int16), expected)
            white = float(numpy.all(shown == 255, axis=2).mean())
            print("%s: exit %d, score %.4f against scryva-tool render, white %.3f (%s)" %
                  (name, code, score, white, screen))
            if must_match and score < SIMILAR:
                failures.append("%s: score %.4f" % (name, score))
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
