#!/usr/bin/python3
"""Compares the page text of `scryva-tool text` with pdftotext and `mutool draw -F stext` over
every page of the corpus.

A page is settled when the two references agree: the F1 score of their multisets of non-space
characters (after NFKC) is at least 0.98 and they hold at least 20 such characters. On each
settled page two figures are taken for ours:
  - text: the F1 score of our characters against pdftotext's (multisets, as above);
  - position: the share of characters (both sides after NFKC) matched by the same character at
    an origin within 1 unit (stext's x, y turned into default user space through the page's
    visible box and rotation), the smaller of both directions.
A page agrees when text >= 0.98 and position >= 0.95.

The capture reads a page's own content, not the appearances of its annotations (form fields,
signatures, stamps), which both references print as page text: they read a copy of the file
with every page's Annots removed (written by `mutool run`), where the file has any.
--with-annotations reads the files as they are.

Usage: tools/compare_text.py --tool PATH [--corpus DIR] [--jobs N] [--every N] [--timeout S]
                             [--only FILE...] [--verbose] [--with-annotations]
Prints one line per settled page that disagrees, then the counts, the medians and the share of
settled pages that agree.

--coverage measures what a reader searching, selecting or reflowing the first page of each file
would miss: on every first page where pdftotext gives at least 20 words, the share of
pdftotext's non-space characters (multisets after NFKC) that `scryva-tool text FILE 1` gives
(pdftotext reading the page content alone, as above, unless --with-annotations, and only the
page's crop box where that is smaller than its media box: pdftotext reads the whole media box,
where a reader sees none of the text outside the crop box), and the share of its pairs of
adjacent characters inside a word found among ours, our text read with every space and line
break taken out (so order counts and word breaks do not). A page reaches when both shares are
at least 0.95. Files whose opening is refused as unsupported (AES encryption) are not measured.
Every measured page counts; --min-share S exits 1 when fewer than S of them reach
(--skip-code N: the exit code when the corpus or pdftotext is missing). Beside it the script
prints the share over the pages where mutool's text agrees with pdftotext's (character F1 of
0.9 or more); the pages where it does not are marked UNSETTLED, mostly fonts without any
Unicode whose raw codes pdftotext prints as characters.
"""

import argparse
import collections
import concurrent.futures
import csv
import html
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import unicodedata

import reference_cache
from tool_error_line import open_reason

SETTLED = 0.98
TEXT_AGREES = 0.98
POSITION_AGREES = 0.95
MIN_CHARS = 20
CHAR = re.compile(r'<char quad="[^"]*" x="([-0-9.e]+)" y="([-0-9.e]+)"[^>]* c="([^"]*)"')
PAGE = re.compile(r"<page ")


def run(command, timeout):
    try:
        result = subprocess.run(command, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    return result.stdout.decode("utf-8", "replace")


def run_reference(command, timeout):
    """A reference tool's output, None when it timed out (at once where it never ends)."""
    return run(command, reference_cache.time_limit(command, timeout))


def characters(text):
    return collections.Counter(c for c in unicodedata.normalize("NFKC", text) if not c.isspace())


def f1(a, b):
    total = sum(a.values()) + sum(b.values())
    if total == 0:
        return 1.0
    return 2 * sum((a & b).values()) / total


def matched_share(points, others):
    """The share of `points` (character, x, y) with the same character within 1 unit among
    `others`."""
    if not points:
        return 1.0
    grid = collections.defaultdict(list)
    for c, x, y in others:
        grid[(c, round(x), round(y))].append((x, y))
    hits = 0
    for c, x, y in points:
        found = False
        for gx in (round(x) - 1, round(x), round(x) + 1):
            for gy in (round(y) - 1, round(y), round(y) + 1):
                for ox, oy in grid.get((c, gx, gy), ()):
                    if (ox - x) ** 2 + (oy - y) ** 2 <= 1.0:
                        found = True
                        break
                if found:
                    break
            if found:
                break
        hits += found
    return hits / len(points)


def to_user_space(x, y, box, rotation):
    x0, y0, x1, y1 = box
    if rotation == 90:
        return y + x0, x + y0
    if rotation == 180:
        return x1 - x, y + y0
    if rotation == 270:
        return x1 - y, y1 - x
    return x + x0, y1 - y


# Writes the document of argv[0] (password argv[2]) to argv[1] without annotations, printing
# "removed" when a page had any.
WITHOUT_ANNOTATIONS = """
var doc = new PDFDocument(scriptArgs[0]);
if (doc.needsPassword()) doc.authenticatePassword(scriptArgs[2]);
var removed = false;
for (var i = 0, n = doc.countPages(); i < n; ++i) {
  var page = doc.findPage(i);
  if (page.get("Annots")) { page.delete("Annots"); removed = true; }
}
if (removed) { doc.save(scriptArgs[1], "decrypt"); print("removed"); }
"""


# Set by --with-annotations: the references read the files as they are.
KEEP_ANNOTATIONS = False


def without_annotations(path, password, directory, timeout):
    """A copy of `path` without annotations in `directory`, or `path` itself when it has none
    (or the copy cannot be written)."""
    if KEEP_ANNOTATIONS:
        return path
    script = os.path.join(directory, "without_annotations.js")
    with open(script, "w", encoding="utf-8") as handle:
        handle.write(WITHOUT_ANNOTATIONS)
    copy = os.path.join(directory, "page_content_only.pdf")
    out = run(["mutool", "run", script, path, copy, password], timeout) or ""
    return copy if "removed" in out.split() and os.path.exists(copy) else path


def stext_pages(document):
    pages = []
    for chunk in PAGE.split(document)[1:]:
        chars = []
        for x, y, c in CHAR.findall(chunk):
            chars.append((html.unescape(c), float(x), float(y)))
        pages.append(chars)
    return pages


def our_boxes(text):
    pages = []
    for chunk in text.split("\f\n"):
        chars = []
        for line in chunk.splitlines():
            parts = line.split()
            if len(parts) == 3 and parts[0].startswith("U+"):
                chars.append((chr(int(parts[0][2:], 16)), float(parts[1]), float(parts[2])))
        pages.append(chars)
    return pages


def page_geometry(tool, path, password, timeout):
    command = [tool, "pages", path] + (["--password", password] if password else [])
    out = run(command, timeout) or ""
    geometry = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 8:
            geometry.append((tuple(float(v) for v in parts[3:7]), int(parts[7])))
    return geometry


def reference_texts(path, password, timeout):
    """pdftotext's and mutool's stext output for the file's page content (None: timed out)."""
    def ask():
        with tempfile.TemporaryDirectory() as directory:
            source = without_annotations(path, password, directory, timeout)
            secret = password if source == path else ""
            reference = run_reference(["pdftotext", "-enc", "UTF-8"] +
                                      (["-upw", secret] if secret else []) + [source, "-"],
                                      timeout)
            stext = run_reference(["mutool", "draw", "-q", "-F", "stext", "-o", "-"] +
                                  (["-p", secret] if secret else []) + [source], timeout)
        return [reference, stext]
    return reference_cache.remember(["texts", path, password, KEEP_ANNOTATIONS], [path],
                                    ["pdftotext", "mutool"], __file__, ask)


def compare_file(tool, corpus, name, password, timeout):
    path = os.path.join(corpus, name)
    secret = ["--password", password] if password else []
    reference, stext = reference_texts(path, password, timeout)
    ours = run([tool, "text", path] + secret, timeout)
    boxes = run([tool, "text", path, "--boxes"] + secret, timeout)
    if reference is None or stext is None:
        return name, []
    geometry = page_geometry(tool, path, password, timeout)
    reference_pages = reference.split("\f")
    stext_chars = stext_pages(stext)
    our_pages = (ours or "").split("\f\n") if ours is not None else []
    our_chars = our_boxes(boxes) if boxes is not None else []
    results = []
    for index, chars in enumerate(stext_chars):
        if index >= len(reference_pages) or index >= len(geometry):
            break
        reference_set = characters(reference_pages[index])
        stext_set = characters("".join(c for c, _, _ in chars))
        if sum(reference_set.values()) < MIN_CHARS or f1(reference_set, stext_set) < SETTLED:
            continue
        box, rotation = geometry[index]
        text = f1(characters(our_pages[index]), reference_set) if index < len(our_pages) else 0.0
        theirs = []
        for c, x, y in chars:
            ux, uy = to_user_space(x, y, box, rotation)
            for part in unicodedata.normalize("NFKC", c):
                if not part.isspace():
                    theirs.append((part, ux, uy))
        mine = [(part, x, y)
                for c, x, y in (our_chars[index] if index < len(our_chars) else [])
                for part in unicodedata.normalize("NFKC", c) if not part.isspace()]
        position = min(matched_share(theirs, mine), matched_share(mine, theirs))
        results.append((index + 1, text, position))
    return name, results


def manifest(corpus):
    with open(os.path.join(corpus, "MANIFEST.tsv"), newline="", encoding="utf-8") as handle:
        for row in csv.DictReader(handle, delimiter="\t"):
            yield row["file"], row.get("password") or ""


def corpus_arguments():
    """The options of the corpus comparisons: --tool, --corpus, --jobs, --every, --timeout,
    --only, --verbose and --with-annotations."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default=os.path.join(os.path.dirname(__file__), "..", "..",
                                                         "shared", "corpus", "pdfjs"))
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--every", type=int, default=1)
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--only", nargs="*")
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--with-annotations", action="store_true")
    parser.add_argument("--coverage", action="store_true")
    parser.add_argument("--min-share", type=float, default=0.0)
    parser.add_argument("--skip-code", type=int, default=0)
    return parser.parse_args()


def compare_files(args, compare):
    """(name, results) of compare(tool, corpus, name, password, timeout) for every selected
    file of the corpus, --jobs at once."""
    files = list(manifest(args.corpus))[::max(1, args.every)]
    if args.only:
        files = [f for f in files if f[0] in args.only]
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = [pool.submit(compare, args.tool, args.corpus, name, password, args.timeout)
                   for name, password in files]
        return [future.result() for future in concurrent.futures.as_completed(futures)]


COVERAGE_REACHES = 0.95
# The references agree that the page holds this text: mutool's plain text gives at least this
# F1 score of pdftotext's characters. Where they do not (pdftotext reading past the crop box,
# printing raw codes of fonts without Unicode, or reading a damaged file otherwise), the page
# is listed as UNSETTLED with its shares but not counted.
COVERAGE_SETTLED = 0.9
# Files refused by design (AES and other security handlers) hold no page we open.
REFUSED = "unsupported encryption"
COVERAGE_MIN_WORDS = 20


def word_pairs(words):
    """The multiset of pairs of adjacent characters inside each of `words`."""
    pairs = collections.Counter()
    for word in words:
        pairs.update(zip(word, word[1:]))
    return pairs


def coverage(ours, reference):
    """(character share, pair share) of the `reference` text that `ours` gives."""
    theirs = characters(reference)
    mine = characters(ours)
    their_pairs = word_pairs(unicodedata.normalize("NFKC", reference).split())
    my_pairs = word_pairs(["".join(unicodedata.normalize("NFKC", ours).split())])
    char_share = sum((theirs & mine).values()) / max(1, sum(theirs.values()))
    pair_share = sum((their_pairs & my_pairs).values()) / max(1, sum(their_pairs.values()))
    return char_share, pair_share


BOX_LINE = re.compile(r"^Page +1 (MediaBox|CropBox): +([-0-9.]+) +([-0-9.]+) +([-0-9.]+) +"
                      r"([-0-9.]+)", re.MULTILINE)
ROTATION_LINE = re.compile(r"^Page +1 rot: +(-?[0-9]+)", re.MULTILINE)


def crop_area(path, secret, timeout):
    """pdftotext's -x -y -W -H options (at 72 dpi, from the media box's top left corner) that
    keep the first page's crop box, or [] where the page shows its whole media box or is
    turned (the area is then measured in turned coordinates)."""
    info = run(["pdfinfo", "-f", "1", "-l", "1", "-box"] + (["-upw", secret] if secret else []) +
               [path], timeout) or ""
    boxes = {kind: [float(v) for v in values] for kind, *values in BOX_LINE.findall(info)}
    rotation = ROTATION_LINE.search(info)
    if "MediaBox" not in boxes or "CropBox" not in boxes or rotation is None or \
            int(rotation.group(1)) % 360 != 0:
        return []
    mx0, my0, mx1, my1 = boxes["MediaBox"]
    cx0, cy0, cx1, cy1 = boxes["CropBox"]
    x0, y0, x1, y1 = max(mx0, cx0), max(my0, cy0), min(mx1, cx1), min(my1, cy1)
    if x1 <= x0 or y1 <= y0 or (x0, y0, x1, y1) == (mx0, my0, mx1, my1):
        return []
    # Whole points around the box: pdftotext keeps only the words inside the area.
    left, top = int(x0 - mx0), int(my1 - y1)
    return ["-r", "72", "-x", str(left), "-y", str(top), "-W", str(int(x1 - mx0) + 1 - left),
            "-H", str(int(my1 - y0) + 1 - top)]


def coverage_file(tool, corpus, name, password, timeout):
    """[(1, character share, pair share, settled)] for the file's first page when pdftotext
    gives it at least COVERAGE_MIN_WORDS words inside its crop box, else []."""
    path = os.path.join(corpus, name)
    def ask():
        with tempfile.TemporaryDirectory() as directory:
            source = without_annotations(path, password, directory, timeout)
            secret = password if source == path else ""
            reference = run_reference(["pdftotext", "-enc", "UTF-8", "-f", "1", "-l", "1"] +
                                      crop_area(source, secret, timeout) +
                                      (["-upw", secret] if secret else []) + [source, "-"],
                                      timeout)
            other = run_reference(["mutool", "draw", "-q", "-F", "txt", "-o", "-"] +
                                  (["-p", secret] if secret else []) + [source, "1"], timeout)
        return [reference, other]
    reference, other = reference_cache.remember(
        ["first page texts", path, password, KEEP_ANNOTATIONS], [path],
        ["pdftotext", "pdfinfo", "mutool"], __file__, ask)
    if reference is None or len(reference.split()) < COVERAGE_MIN_WORDS:
        return name, []
    settled = other is not None and f1(characters(reference), characters(other)) >= \
        COVERAGE_SETTLED
    try:
        result = subprocess.run([tool, "text", path, "1"] +
                                (["--password", password] if password else []),
                                capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return name, [(1, 0.0, 0.0, settled)]
    if any(open_reason(line) == REFUSED
           for line in result.stderr.decode("utf-8", "replace").splitlines()):
        return name, []
    return name, [(1,) + coverage(result.stdout.decode("utf-8", "replace"), reference) +
                  (settled,)]


def coverage_main(args):
    if not os.path.exists(os.path.join(args.corpus, "MANIFEST.tsv")) or not shutil.which(
            "pdftotext") or not shutil.which("pdfinfo") or not (KEEP_ANNOTATIONS or
                                                                 shutil.which("mutool")):
        print("no corpus or no pdftotext: nothing measured")
        return args.skip_code
    measured = sorted((name, page, chars, pairs, settled)
                      for name, results in compare_files(args, coverage_file)
                      for page, chars, pairs, settled in results)
    settled_pages = [m for m in measured if m[4]]
    reached = 0
    settled_reached = 0
    for name, page, chars, pairs, settled in measured:
        ok = chars >= COVERAGE_REACHES and pairs >= COVERAGE_REACHES
        reached += ok
        settled_reached += ok and settled
        if not ok or args.verbose:
            label = ("ok   " if ok else "BELOW") + ("" if settled else " UNSETTLED")
            print(f"{label} {name} page {page}: characters {chars:.3f} pairs {pairs:.3f}")
    share = reached / len(measured) if measured else 1.0
    settled_share = settled_reached / len(settled_pages) if settled_pages else 1.0
    print(f"pages with text: {len(measured)}; reaching {COVERAGE_REACHES}: {reached} "
          f"({share:.3f}); of the {len(settled_pages)} settled pages: {settled_reached} "
          f"({settled_share:.3f})")
    return 1 if share < args.min_share else 0


def main():
    global KEEP_ANNOTATIONS
    args = corpus_arguments()
    KEEP_ANNOTATIONS = args.with_annotations
    if args.coverage:
        return coverage_main(args)
    pages = []
    for name, results in compare_files(args, compare_file):
        for page, text, position in results:
            pages.append((name, page, text, position))
    agree = 0
    for name, page, text, position in sorted(pages):
        ok = text >= TEXT_AGREES and position >= POSITION_AGREES
        agree += ok
        if not ok or args.verbose:
            print(f"{'ok  ' if ok else 'DIFF'} {name} page {page}: text {text:.3f} "
                  f"position {position:.3f}")
    if not pages:
        print("no settled pages")
        return 0
    texts = [p[2] for p in pages]
    positions = [p[3] for p in pages]
    print(f"settled pages: {len(pages)}; median text F1 {statistics.median(texts):.4f}, "
          f"median position share {statistics.median(positions):.4f}; "
          f"text >= {TEXT_AGREES}: {sum(t >= TEXT_AGREES for t in texts) / len(pages):.3f}, "
          f"position >= {POSITION_AGREES}: "
          f"{sum(p >= POSITION_AGREES for p in positions) / len(pages):.3f}, "
          f"both: {agree / len(pages):.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
