#!/usr/bin/python3
"""Sets the words that `scryva-tool select` takes from full-width bands (the top, middle and
bottom third of each page's visible box, mode 0) beside the words `pdftotext -x -y -W -H` gives
for the same band, on single-column text pages of the corpus.

The two draw the band's edge differently: a selection takes every character whose box touches
the band and the whole reading-order stretch between the first and the last of them, pdftotext
the characters whose centres lie inside. So the first and the last line of each side are set
aside: each side's other lines must be found, as a multiset of words, among all the words of
the other side; every word that is not is printed.

Usage: tools/compare_selection_bands.py --tool PATH [--corpus DIR] [--files A.pdf,B.pdf]
       [--pages N] [--jobs N] [--every N] [--min-share S] [--skip-code N]
Prints one line per band: FILE PAGE BAND, the word counts of both sides and the interior words
that only one side has; then the share of bands whose interiors agree. Exits 1 when a tool
failed on a band or the share is below --min-share (default 0: never), and with --skip-code
when the corpus or pdftotext is missing.

Differences seen on the default files, none of them the selection's: pdftotext joins a word
that ends a line in "-" with the next line's first word (issue11913.pdf); the two place word
breaks differently around a change of font and in superscripts (issue6132.pdf); and some glyphs
whose fonts give no character for them are text only for pdftotext (a subset font's ligatures
and quotes in its built-in encoding, issue6132.pdf; word gaps of issue10640.pdf).
"""

import argparse
import collections
import concurrent.futures
import os
import shutil
import subprocess
import sys

# Single-column pages of running text.
DEFAULT_FILES = ["issue11913.pdf", "issue13242.pdf", "issue6132.pdf", "issue10640.pdf",
                 "issue13447.pdf", "issue17730.pdf"]
BANDS = ("top", "middle", "bottom")


def run(command, timeout=60):
    try:
        result = subprocess.run(command, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    if result.returncode != 0:
        return None
    return result.stdout.decode("utf-8", "replace")


def page_boxes(tool, path):
    out = run([tool, "pages", path]) or ""
    boxes = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 8:
            boxes.append((int(parts[0]), tuple(float(v) for v in parts[3:7]), int(parts[7])))
    return boxes


def interior_words(text):
    lines = [line for line in text.splitlines() if line.strip()]
    return collections.Counter(" ".join(lines[1:-1]).split())


def ours_text(out):
    lines = out.splitlines()
    if not lines or lines[0] == "no range":
        return ""
    return "\n".join(lines[2:])


def compare_band(tool, path, page, box, band):
    x0, y0, x1, y1 = box
    third = (y1 - y0) / 3
    top = y1 - band * third
    bottom = top - third
    out = run([tool, "select", path, str(page), "%.2f" % x0, "%.2f" % top, "%.2f" % x1,
               "%.2f" % bottom])
    if out is None:
        return None
    theirs = run(["pdftotext", "-f", str(page), "-l", str(page), "-x", "0", "-y",
                  str(int(round(band * third))), "-W", str(int(round(x1 - x0))), "-H",
                  str(int(round(third))), "-enc", "UTF-8", path, "-"])
    if theirs is None:
        return None
    ours = ours_text(out)
    theirs = theirs.replace("\f", "")
    # A side's interior must lie within all the other side has: the other may cut a line that
    # it draws through the band's edge.
    only_ours = interior_words(ours) - collections.Counter(theirs.split())
    only_theirs = interior_words(theirs) - collections.Counter(ours.split())
    return (len(ours.split()), len(theirs.split()), sorted(only_ours.elements()),
            sorted(only_theirs.elements()))


def compare_file(tool, corpus, name, pages):
    path = os.path.join(corpus, name)
    results = []
    for number, box, rotation in page_boxes(tool, path)[:pages]:
        if rotation != 0:
            continue
        for band in range(3):
            results.append((name, number + 1, BANDS[band],
                            compare_band(tool, path, number + 1, box, band)))
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default="/work/shared/corpus/pdfjs")
    parser.add_argument("--files", default=",".join(DEFAULT_FILES))
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--every", type=int, default=1)
    parser.add_argument("--pages", type=int, default=3, help="the first N pages of each file")
    parser.add_argument("--min-share", type=float, default=0.0)
    parser.add_argument("--skip-code", type=int, default=0)
    args = parser.parse_args()
    if not os.path.isdir(args.corpus) or shutil.which("pdftotext") is None:
        print("no corpus or no pdftotext: nothing compared")
        return args.skip_code
    files = [f for f in args.files.split(",") if os.path.exists(os.path.join(args.corpus, f))]
    files = files[::max(1, args.every)]
    agree = total = failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for results in pool.map(lambda f: compare_file(args.tool, args.corpus, f, args.pages), files):
            for name, page, band, result in results:
                if result is None:
                    print("%s page %d %s: a tool failed" % (name, page, band))
                    failed += 1
                    continue
                total += 1
                ours, theirs, only_ours, only_theirs = result
                same = not only_ours and not only_theirs
                agree += same
                print("%s page %d %s: %d words ours, %d pdftotext%s" % (
                    name, page, band, ours, theirs, "" if same else
                    "; interior only ours %s; only pdftotext %s" % (only_ours, only_theirs)))
    print("bands whose interiors agree: %d of %d" % (agree, total))
    if failed or (total and agree < args.min_share * total):
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
