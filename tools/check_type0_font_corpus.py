#!/usr/bin/env python3
"""Type 0 fonts of the corpus: `scryva-tool fonts --unicode` against `pdffonts`.

For each file with Type 0 fonts (pdffonts types "CID ..."): the tool must exit 0, every Type 0
font must build (no "error" in its line), its CIDFont kind must agree with pdffonts' type
("CID TrueType..." is CIDFontType2, "CID Type 0..." CIDFontType0) and its program must be
embedded exactly when pdffonts says so; and every font's Unicode map (ToUnicode streams
above all) must build or be refused with code 2. Prints per-file problems and a summary.
Usage: check_type0_font_corpus.py --tool scryva-tool --corpus DIR [--jobs N] [--every K]
       [--skip-code N]
"""
import argparse
import collections
import concurrent.futures
import os
import shutil
import subprocess
import sys

# Where the engine and pdffonts disagree for a known reason.
EXPLAINED = {
    ("issue13193.pdf", 9): "the TrueType program loader refuses its FontFile2 data (drawn by "
                           "the substitute through its ToUnicode map)",
    ("issue5084.pdf", 9): "Subtype CIDFontType2 over an OpenType CFF program (pdffonts names "
                          "the program)",
    ("issue9949.pdf", 1): "Subtype CIDFontType0 over a TrueType program (pdffonts names the "
                          "program)",
}


def pdffonts_rows(path):
    """pdffonts' CID font rows, read from the right: names may be wider than their column."""
    try:
        out = subprocess.run(["pdffonts", path], capture_output=True, timeout=60).stdout.decode(
            errors="replace").splitlines()
    except subprocess.TimeoutExpired:
        return []
    rows = []
    for line in out[2:]:
        tokens = line.split()
        if len(tokens) < 8 or "CID" not in tokens or not tokens[-2].isdigit():
            continue
        start = tokens.index("CID")
        rows.append({"type": " ".join(tokens[start:-6]), "emb": tokens[-5] == "yes",
                     "number": int(tokens[-2])})
    return rows


def program_and_usable(parts):
    """The PROGRAM and USABLE fields: the two before "unicode" (names may hold spaces)."""
    at = parts.index("unicode") if "unicode" in parts else len(parts)
    return parts[at - 2:at]


def check(tool, path):
    rows = [r for r in pdffonts_rows(path) if r["type"].startswith("CID")]
    if not rows:
        return path, None, [], collections.Counter()
    try:
        run = subprocess.run([tool, "fonts", path, "--unicode"], capture_output=True, timeout=120)
    except subprocess.TimeoutExpired:
        return path, "hang", [], collections.Counter()
    if run.returncode != 0:
        return path, run.stderr.decode(errors="replace").strip() or "exit %d" % run.returncode, \
            [], collections.Counter()
    ours = {}
    counts = collections.Counter()
    problems = []
    for line in run.stdout.decode(errors="replace").splitlines():
        parts = line.split()
        if len(parts) < 4:
            continue
        ours[int(parts[0])] = parts
        if "unicode" in parts:
            unicode = parts[parts.index("unicode") + 1:]
            counts["unicode " + " ".join(unicode)] += 1
            if unicode[0] == "error" and unicode[1] != "2":
                problems.append("object %s: Unicode map error %s" % (parts[0], unicode[1]))
    for row in rows:
        mine = ours.get(row["number"])
        if mine is None:
            problems.append("object %d (%s) not listed" % (row["number"], row["type"]))
            continue
        counts[row["type"]] += 1
        explained = EXPLAINED.get((os.path.basename(path), row["number"]))
        if explained:
            counts["explained"] += 1
            continue
        program, usable = program_and_usable(mine)
        if program == "error":
            problems.append("object %d (%s) does not build: %s" % (row["number"], row["type"],
                                                                    " ".join(mine[3:])))
            continue
        kind = "CIDFontType2" if row["type"].startswith("CID TrueType") else "CIDFontType0"
        if mine[1] != "Type0/" + kind:
            problems.append("object %d: %s, pdffonts %s" % (row["number"], mine[1], row["type"]))
        embedded = program == "embedded"
        if embedded != row["emb"]:
            problems.append("object %d (%s): %s, pdffonts emb %s" % (
                row["number"], row["type"], program, "yes" if row["emb"] else "no"))
        counts["usable" if usable == "yes" else "not usable"] += 1
    return path, problems, rows, counts


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--every", type=int, default=1)
    parser.add_argument("--skip-code", type=int, default=0)
    args = parser.parse_args()
    files = []
    for root, _, names in os.walk(args.corpus):
        files += [os.path.join(root, n) for n in names if n.lower().endswith(".pdf")]
    files = sorted(files)[::args.every]
    if not files or shutil.which("pdffonts") is None:
        print("no corpus files")
        return args.skip_code
    failures = 0
    with_type0 = 0
    totals = collections.Counter()
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for path, problems, rows, counts in pool.map(lambda p: check(args.tool, p), files):
            totals.update(counts)
            if rows:
                with_type0 += 1
            if isinstance(problems, str):
                failures += 1
                print("FAIL %s: %s" % (path, problems))
            elif problems:
                failures += len(problems)
                for problem in problems:
                    print("FAIL %s: %s" % (path, problem))
    print("files: %d with Type 0 fonts: %d failed checks: %d" % (len(files), with_type0, failures))
    print("Type 0 fonts by pdffonts type, usability and Unicode maps: %s" % dict(sorted(totals.items())))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
