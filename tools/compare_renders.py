#!/usr/bin/python3
"""Scores page renders of `scryva-tool render` against `mutool draw` at the same resolution.

The score of two pictures of equal size is the share of pixels of one that lie within 32 in
every channel of some pixel of the other's 3 x 3 neighbourhood around the same place, the
smaller of both directions (so a missing line and a stray line both count). Pictures of
different sizes score 0. A page is similar at a score of 0.99 or more.

Usage:
  tools/compare_renders.py A.png B.png
      prints the score of two pictures.
  tools/compare_renders.py --tool PATH [--corpus DIR] [--out DIR] [--dpi N] [--jobs N]
                           [--timeout S] [--only FILE...] [--keep] [--no-annotations]
                           [--better-of-both] [--reuse]
      renders the first page of every corpus file (passwords from MANIFEST.tsv) with both
      renderers, prints one line per file (score, the class of the page, what failed), then
      the median, the share similar over all first pages, and the same over the pages whose
      content holds only paths, clips and groups and which carry no annotations
      ("vector-only", judged from `mutool trace` and the page's /Annots). With
      --no-annotations our pages are drawn without their annotations (mutool draws them).
      With --better-of-both each page is also scored against `pdftoppm` and counts the
      better of both scores (pages where the two references disagree). With --reuse and
      --out, reference pictures already in the output directory from an earlier run are
      scored again instead of drawn again (only our pages are drawn anew).
"""

import argparse
import concurrent.futures
import csv
import os
import re
import statistics
import subprocess
import sys
import tempfile

import numpy
from PIL import Image

TOLERANCE = 32
SIMILAR = 0.99
# Elements of `mutool trace` that a vector-only page may hold.
VECTOR_ELEMENTS = {"fill_path", "stroke_path", "clip_path", "clip_stroke_path", "pop_clip",
                   "group", "end_group", "begin_group", "moveto", "lineto", "curveto", "closepath",
                   "document", "page", "set_default_colorspaces", "layer", "begin_layer", "end_layer"}
ELEMENT = re.compile(r"<\s*/?\s*([a-z_]+)")


def load(path):
    """The picture's pixels, or an empty picture (which scores 0) when it cannot be read."""
    try:
        with Image.open(path) as image:
            return numpy.asarray(image.convert("RGB"), dtype=numpy.int16)
    except (OSError, ValueError):
        return numpy.zeros((0, 0, 3), dtype=numpy.int16)


def covered(a, b):
    """The share of a's pixels that match some pixel of b's 3 x 3 neighbourhood."""
    height, width, _ = a.shape
    padded = numpy.pad(b, ((1, 1), (1, 1), (0, 0)), mode="edge")
    matched = numpy.zeros((height, width), dtype=bool)
    for dy in range(3):
        for dx in range(3):
            near = padded[dy:dy + height, dx:dx + width]
            matched |= numpy.all(numpy.abs(a - near) <= TOLERANCE, axis=2)
    return float(matched.mean()) if matched.size else 1.0


def score(a, b):
    if a.shape != b.shape:
        return 0.0
    return min(covered(a, b), covered(b, a))


def manifest(corpus):
    with open(os.path.join(corpus, "MANIFEST.tsv"), newline="", encoding="utf-8") as handle:
        for row in csv.DictReader(handle, delimiter="\t"):
            yield row["file"], row.get("password") or ""


def run(command, timeout):
    try:
        done = subprocess.run(command, capture_output=True, timeout=timeout)
        return done.returncode, done.stdout.decode("latin-1"), done.stderr.decode("latin-1")
    except subprocess.TimeoutExpired:
        return None, "", "timeout"


def page_class(path, password, timeout):
    """'vector' when page 1 draws only paths, clips and groups and has no annotations."""
    command = ["mutool", "trace"] + (["-p", password] if password else []) + [path, "1"]
    code, out, _ = run(command, timeout)
    if code != 0:
        return "unknown"
    elements = set(ELEMENT.findall(out))
    if not elements <= VECTOR_ELEMENTS:
        return "other"
    command = ["mutool", "show"] + (["-p", password] if password else []) + [path, "pages/1"]
    code, out, _ = run(command, timeout)
    if code != 0 or "/Annots" in out:
        return "other"
    return "vector"


def one_file(options, work, name, password):
    path = os.path.join(options.corpus, name)
    base = os.path.join(work, name.replace("/", "_"))
    ours, theirs = base + ".ours.png", base + ".mutool.png"
    command = [options.tool, "render", path, "1", "--dpi", str(options.dpi), "-o", ours]
    if options.no_annotations:
        command.append("--no-annotations")
    if password:
        command += ["--password", password]
    code, _, err = run(command, options.timeout)
    warnings = [line for line in err.splitlines() if line.startswith("warning:")]
    failure = None
    if code != 0:
        failure = "ours: " + (err.strip().splitlines()[-1] if err.strip() else "exit %s" % code)
    command = ["mutool", "draw", "-q", "-r", str(options.dpi), "-o", theirs]
    command += (["-p", password] if password else []) + [path, "1"]
    if options.reuse and os.path.exists(theirs):
        mcode = 0
    else:
        mcode, _, _ = run(command, options.timeout)
    if mcode != 0 or not os.path.exists(theirs):
        failure = (failure + "; " if failure else "") + "mutool failed"
    value = None
    if failure is None:
        value = score(load(ours), load(theirs))
    poppler = base + ".pdftoppm"
    if options.better_of_both and code == 0 and not (options.reuse and
                                                      os.path.exists(poppler + ".png")):
        # Where the references disagree, the page counts as the closer one draws it.
        command = ["pdftoppm", "-r", str(options.dpi), "-png", "-f", "1", "-l", "1",
                   "-singlefile"] + (["-upw", password] if password else []) + [path, poppler]
        run(command, options.timeout)
    if options.better_of_both and code == 0:
        if os.path.exists(poppler + ".png"):
            other = score(load(ours), load(poppler + ".png"))
            value = other if value is None else max(value, other)
            failure = None
    kind = page_class(path, password, options.timeout)
    if not options.keep:
        for picture in (ours, theirs, poppler + ".png"):
            if os.path.exists(picture):
                os.remove(picture)
    return name, kind, value, failure, warnings


def summary(label, values):
    if not values:
        print("%s: no pages" % label)
        return
    similar = sum(1 for v in values if v >= SIMILAR)
    print("%s: %d pages, median %.4f, similar %d (%.1f %%)" %
          (label, len(values), statistics.median(values), similar, 100.0 * similar / len(values)))


def corpus_run(options):
    work = options.out or tempfile.mkdtemp(prefix="renders-")
    os.makedirs(work, exist_ok=True)
    entries = [(n, p) for n, p in manifest(options.corpus)
               if not options.only or n in options.only]
    results = []
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        futures = [pool.submit(one_file, options, work, n, p) for n, p in entries]
        for future in concurrent.futures.as_completed(futures):
            results.append(future.result())
    results.sort()
    for name, kind, value, failure, warnings in results:
        shown = "%.4f" % value if value is not None else "  -   "
        notes = failure or "; ".join(w[len("warning: "):] for w in warnings)
        print("%s %-6s %s %s" % (shown, kind, name, notes))
    # A page that one renderer could not draw scores 0 among all pages.
    everything = [v if v is not None else 0.0 for _, _, v, _, _ in results]
    vector = [v if v is not None else 0.0 for _, k, v, _, _ in results if k == "vector"]
    summary("all first pages", everything)
    summary("vector-only first pages", vector)
    if options.out:
        print("pictures in %s" % work)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("pictures", nargs="*")
    parser.add_argument("--tool")
    parser.add_argument("--corpus", default=os.path.join(os.path.dirname(__file__),
                                                         "../../shared/corpus/pdfjs"))
    parser.add_argument("--out")
    parser.add_argument("--dpi", type=int, default=96)
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--only", nargs="*")
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--no-annotations", action="store_true")
    parser.add_argument("--better-of-both", action="store_true")
    parser.add_argument("--reuse", action="store_true")
    options = parser.parse_args()
    if len(options.pictures) == 2:
        print("%.4f" % score(load(options.pictures[0]), load(options.pictures[1])))
        return 0
    if not options.tool or options.pictures:
        parser.print_usage()
        return 2
    if not os.path.isdir(options.corpus):
        options.corpus = "/work/shared/corpus/pdfjs"
    if options.out:
        options.keep = True
    corpus_run(options)
    return 0


if __name__ == "__main__":
    sys.exit(main())
