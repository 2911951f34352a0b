#!/usr/bin/env python3
"""Finds text in a real file through the program's own Find dialog, as a user would: Tools,
Find, Text, the words typed, Find tapped. The headless program (with a desktop's keyboard, on
its virtual clock) must then show the first match's page with the match outlined: a small
green outline inside the document window, on page 1 over an otherwise unchanged page, on a
later page over a page that is not the first. The match's page comes from `scryva-tool
search`.

Usage: tools/check_shell_find.py --program PATH --tool PATH --corpus DIR [--out DIR]
       [--skip-code N]
Exits 0 when every probe agrees, 1 otherwise, the skip code when the corpus file is missing.
"""

import argparse
import os
import subprocess
import sys
import tempfile

import numpy
from PIL import Image

FILE = "tracemonkey.pdf"
PROBES = ["nested loops", "Figure 12"]
SCREEN = "240x320"
# The Pocket PC screen at 240 x 320: the document window lies between the title strip and the
# page-number strip.
DOCUMENT_TOP, DOCUMENT_BOTTOM = 26, 276
# Tools (left soft key), its Find item, then Text in the submenu; Find is the left soft key of
# the dialog.
OPEN_FIND = ["tap 40 306", "wait 300", "tap 40 242", "wait 300", "tap 130 242", "wait 800"]
START = ["wait 4000"]


def shot(program, pdf, lines, out):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as handle:
        handle.write("\n".join(lines) + "\n")
        script = handle.name
    try:
        subprocess.run([program, "--headless", "--keyboard", pdf, "--screen", SCREEN, "--script",
                        script, "--shot", out], capture_output=True, timeout=120, check=True)
    finally:
        os.unlink(script)
    return numpy.asarray(Image.open(out).convert("RGB")).astype(int)


def first_match_page(tool, pdf, text):
    listed = subprocess.run([tool, "search", pdf, text], capture_output=True, text=True,
                            timeout=120).stdout.split("\n")
    return int(listed[0].split()[0]) if listed and listed[0][:1].isdigit() else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--out")
    parser.add_argument("--skip-code", type=int, default=77)
    options = parser.parse_args()
    pdf = os.path.join(options.corpus, FILE)
    if not os.path.exists(pdf):
        print("skipped: %s is missing" % pdf)
        return options.skip_code
    out = options.out or tempfile.mkdtemp(prefix="scryva-find-")
    os.makedirs(out, exist_ok=True)
    start = shot(options.program, pdf, START, os.path.join(out, "start.png"))
    failures = []
    for text in PROBES:
        name = text.replace(" ", "-")
        page = first_match_page(options.tool, pdf, text)
        found = shot(options.program, pdf, START + OPEN_FIND + ["type " + text, "wait 300",
                                                              "tap 50 306", "wait 5000"],
                     os.path.join(out, "find-%s.png" % name))
        # The outline is drawn by XOR with green: over white pure green, over text greenish.
        outline = found[:, :, 1] - numpy.maximum(found[:, :, 0], found[:, :, 2]) > 100
        ys, xs = numpy.nonzero(outline)
        problems = []
        if page is None:
            problems.append("scryva-tool search found nothing")
        if len(xs) < 4:
            problems.append("no outline")
        else:
            if ys.min() < DOCUMENT_TOP or ys.max() >= DOCUMENT_BOTTOM:
                problems.append("outline outside the document window")
            if xs.max() - xs.min() > 80 or ys.max() - ys.min() > 20:
                problems.append("outline of %d x %d pixels, not one match" %
                                (xs.max() - xs.min() + 1, ys.max() - ys.min() + 1))
        changed = numpy.any(found != start, axis=2)
        changed[:DOCUMENT_TOP] = False
        changed[DOCUMENT_BOTTOM:] = False
        if page == 1 and changed.any():
            cy, cx = numpy.nonzero(changed)
            if cx.max() - cx.min() > 80 or cy.max() - cy.min() > 20:
                problems.append("page 1 changed beyond one match's outline")
        if page is not None and page > 1 and changed.sum() < 1000:
            problems.append("page %d expected, but the first page still shows" % page)
        print("%s: \"%s\" on page %s%s" % ("FAILED" if problems else "ok", text, page,
                                           ": " + "; ".join(problems) if problems else ""))
        if problems:
            failures.append(text)
    print("shots in %s" % out)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
