#!/usr/bin/python3
"""Scores where annotations are drawn against poppler, on the first page with annotations of
every corpus file whose MANIFEST features list them.

For each page: the pixels that `pdftoppm -cropbox` (scaled to our picture's size) changes by
drawing annotations (a channel differing by more than 32 from `pdftoppm -hide-annotations`)
form its mask; the pixels where `scryva-tool render` differs from `--no-annotations` form
ours. The score is the share of
each mask's pixels that have a pixel of the other mask in their 3 x 3 neighbourhood, the
smaller of both (1 when both are empty, 0 when only one is). A page agrees at 0.9 or more.
Pages are classed "drawable" when every annotation that is not hidden has a normal
appearance or is a link (what this renderer draws), else "synthesised" (poppler also makes
appearances of its own for those). An appearance is a stream: N itself, or N's entry for the
annotation's AS; a state entry that is a name, or a state dictionary without AS, is none. A
page whose file our tool cannot list the pages of is "unread": what its annotations are is
not known, so it is counted in neither class.

Usage: tools/compare_annotation_renders.py --tool PATH [--corpus DIR] [--dpi N] [--jobs N]
       [--every K] [--only FILE...] [--out DIR] [--min-share S] [--skip-code N]
Prints one line per page (score, class, page, file, notes) and the share agreeing per class.
Exits 1 when the share of drawable pages that agree is below --min-share (default 0: never),
and with --skip-code when the corpus or pdftoppm is missing.
"""

import argparse
import concurrent.futures
import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile

import numpy
from PIL import Image

from annotated_pages import REFERENCE, first_annotated_page, page_references, show_object

TOLERANCE = 32
AGREES = 0.9
TOKEN = re.compile(rb"<<|>>|\[|\]|/[^\s/\[\]<>()%]*|<[0-9A-Fa-f\s]*>|[^\s/\[\]<>()%]+")


def load(path):
    with Image.open(path) as image:
        return numpy.asarray(image.convert("RGB"), dtype=numpy.int16)


def changed(a, b):
    height = min(a.shape[0], b.shape[0])
    width = min(a.shape[1], b.shape[1])
    return numpy.any(numpy.abs(a[:height, :width] - b[:height, :width]) > TOLERANCE, axis=2)


def near_share(a, b):
    """The share of a's set pixels with a set pixel of b in their 3 x 3 neighbourhood."""
    count = int(a.sum())
    if count == 0:
        return 1.0
    height, width = a.shape
    padded = numpy.pad(b, 1)
    near = numpy.zeros_like(a)
    for dy in range(3):
        for dx in range(3):
            near |= padded[dy:dy + height, dx:dx + width]
    return float((a & near).sum()) / count


def mask_score(ours, theirs):
    height = min(ours.shape[0], theirs.shape[0])
    width = min(ours.shape[1], theirs.shape[1])
    ours, theirs = ours[:height, :width], theirs[:height, :width]
    if not ours.any() and not theirs.any():
        return 1.0
    return min(near_share(ours, theirs), near_share(theirs, ours))


def tokenize(text):
    """PDF tokens; a string, whose balanced parentheses need no escape, is one token."""
    tokens = []
    position = 0
    while position < len(text):
        if text[position:position + 1] == b"(":
            depth, end = 0, position
            while end < len(text):
                character = text[end:end + 1]
                if character == b"\\":
                    end += 1
                elif character == b"(":
                    depth += 1
                elif character == b")":
                    depth -= 1
                    if depth == 0:
                        break
                end += 1
            tokens.append(text[position:end + 1])
            position = end + 1
            continue
        match = TOKEN.search(text, position)
        if not match:
            break
        if b"(" in text[position:match.start()]:
            position = text.index(b"(", position)
            continue
        tokens.append(match.group(0))
        position = match.end()
    return tokens


def parse_object(text):
    """The object that `scryva-tool object` prints, as Python values: a dictionary is a dict
    keyed by name (without the slash), an array a list, a name a Name, a reference a
    (number, generation) tuple, anything else the bytes of its token."""
    tokens = tokenize(REFERENCE.sub(rb"R\1_\2", text or b""))
    position = 0

    def value():
        nonlocal position
        token = tokens[position]
        position += 1
        if token == b"<<":
            entries = {}
            while position < len(tokens) and tokens[position] != b">>":
                key = tokens[position][1:]
                position += 1
                entries[key] = value()
            position += 1
            return entries
        if token == b"[":
            items = []
            while position < len(tokens) and tokens[position] != b"]":
                items.append(value())
            position += 1
            return items
        if token.startswith(b"/"):
            return Name(token[1:])
        match = re.fullmatch(rb"R(\d+)_(\d+)", token)
        if match:
            return (int(match.group(1)), int(match.group(2)))
        return token

    try:
        return value() if tokens else None
    except IndexError:
        return None


class Name(bytes):
    """A PDF name, told apart from other tokens."""


def has_appearance(tool, path, password, annotation):
    """Whether the normal appearance that the annotation's AS chooses is a stream (whose
    dictionary, as printed, carries its Length)."""
    def resolve(entry):
        if isinstance(entry, tuple):
            return parse_object(show_object(tool, path, entry[0], entry[1], password))
        return entry

    def is_stream(entry):
        return isinstance(entry, tuple) and b"Length" in (resolve(entry) or {})

    ap = resolve(annotation.get(b"AP"))
    normal = ap.get(b"N") if isinstance(ap, dict) else None
    if is_stream(normal):
        return True
    states = resolve(normal)
    state = annotation.get(b"AS")
    return isinstance(states, dict) and isinstance(state, Name) and is_stream(states.get(state))


def page_class(tool, path, password, references):
    """'drawable' when every shown annotation has an appearance or is a link."""
    for number, generation in references:
        annotation = parse_object(show_object(tool, path, number, generation, password))
        if not isinstance(annotation, dict):
            return "synthesised"
        flags = annotation.get(b"F")
        if isinstance(flags, bytes) and flags.isdigit() and int(flags) & 0x22:
            continue
        if annotation.get(b"Subtype") == b"Link":
            continue
        if has_appearance(tool, path, password, annotation):
            continue
        return "synthesised"
    return "drawable"


def run(command, timeout=120):
    try:
        return subprocess.run(command, capture_output=True, timeout=timeout).returncode
    except subprocess.TimeoutExpired:
        return None


def one_file(options, work, name, password):
    path = os.path.join(options.corpus, name)
    page, references = first_annotated_page(options.tool, path, password)
    if references or page_references(options.tool, path, password):
        kind = page_class(options.tool, path, password, references)
    else:
        kind = "unread"
    base = os.path.join(work, name.replace("/", "_"))
    secret = ["--password", password] if password else []
    upw = ["-upw", password] if password else []
    pictures = {}
    failure = None
    for label, extra in (("ours", []), ("ours-bare", ["--no-annotations"])):
        out = "%s.%s.png" % (base, label)
        code = run([options.tool, "render", path, str(page), "--dpi", str(options.dpi), "-o", out]
                   + extra + secret)
        if code != 0:
            failure = "ours failed"
        pictures[label] = out
    # Poppler's picture takes the size of ours, which follows the page's UserUnit.
    size = []
    if failure is None:
        with Image.open(pictures["ours"]) as image:
            size = ["-scale-to-x", str(image.width), "-scale-to-y", str(image.height)]
    for label, extra in (("poppler", []), ("poppler-bare", ["-hide-annotations"])):
        root = "%s.%s" % (base, label)
        code = run(["pdftoppm", "-cropbox", "-r", str(options.dpi), "-f", str(page), "-l",
                    str(page), "-png", "-singlefile"] + size + extra + upw + [path, root])
        if code != 0:
            failure = (failure + "; " if failure else "") + "pdftoppm failed"
        pictures[label] = root + ".png"
    value = None
    if failure is None:
        ours = changed(load(pictures["ours"]), load(pictures["ours-bare"]))
        theirs = changed(load(pictures["poppler"]), load(pictures["poppler-bare"]))
        value = mask_score(ours, theirs)
        failure = "ours %d px, poppler %d px" % (int(ours.sum()), int(theirs.sum()))
    if not options.out:
        for picture in pictures.values():
            if os.path.exists(picture):
                os.remove(picture)
    return name, page, kind, value, failure


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default="/work/shared/corpus/pdfjs")
    parser.add_argument("--dpi", type=int, default=96)
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--every", type=int, default=1)
    parser.add_argument("--only", nargs="*")
    parser.add_argument("--out")
    parser.add_argument("--min-share", type=float, default=0.0)
    parser.add_argument("--skip-code", type=int, default=0)
    options = parser.parse_args()
    if not os.path.isdir(options.corpus) or shutil.which("pdftoppm") is None:
        print("no corpus or no pdftoppm: nothing compared")
        return options.skip_code
    entries = []
    with open(os.path.join(options.corpus, "MANIFEST.tsv"), newline="", encoding="utf-8") as f:
        for row in csv.DictReader(f, delimiter="\t"):
            if "annot" in (row.get("features") or "").split(","):
                if not options.only or row["file"] in options.only:
                    entries.append((row["file"], row.get("password") or ""))
    entries = entries[::max(options.every, 1)]
    work = options.out or tempfile.mkdtemp(prefix="annotation-renders-")
    os.makedirs(work, exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        results = sorted(pool.map(lambda e: one_file(options, work, *e), entries))
    totals = {}
    for name, page, kind, value, notes in results:
        shown = "%.4f" % value if value is not None else "  -   "
        print("%s %-11s p%-3d %s %s" % (shown, kind, page, name, notes))
        agreed, count = totals.get(kind, (0, 0))
        totals[kind] = (agreed + (value is not None and value >= AGREES), count + 1)
    for kind, (agreed, count) in sorted(totals.items()):
        print("%s pages: %d, agree %d (%.1f %%)" % (kind, count, agreed, 100.0 * agreed / count))
    if not options.out:
        shutil.rmtree(work, ignore_errors=True)
    agreed, count = totals.get("drawable", (0, 0))
    if count and agreed < options.min_share * count:
        print("drawable pages agree below %.2f" % options.min_share)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
