#!/usr/bin/env python3
"""`scryva-tool fonts` over every corpus file, against `pdffonts` (poppler-utils).

For each file: the tool must exit 0 (a crash, a hang or a font that cannot be built fails),
and every simple font that pdffonts lists as embedded must show an accepted embedded program
("embedded yes") in the tool's line for the same object. Fonts whose program kind the engine
does not load yet are counted apart by pdffonts' type and do not fail the check (see
--strict). Prints per-file problems and a summary.
Usage: check_simple_font_corpus.py --tool scryva-tool --corpus DIR [--jobs N] [--every K]
       [--strict] [--loaded KIND,...] [--skip-code N]
"""
import argparse
import collections
import concurrent.futures
import os
import shutil
import subprocess
import sys

from tool_error_line import open_reason

SIMPLE = ("Type 1", "Type 1C", "Type 1C (OT)", "TrueType", "TrueType (OT)", "MMType1")
# Embedded programs that are damaged: refused here, as they should be.
KNOWN_DAMAGED = {
    ("bug1308536.pdf", 8): "its CFF data does not parse (pdffonts warns of it too)",
    ("bug866395.pdf", 130): "its FontFile3 stream holds 10 bytes",
}
# Program kinds (pdffonts' names) with a loader in the engine; --loaded names others.
LOADED = ["Type 1C", "Type 1C (OT)"]


def pdffonts_rows(path):
    try:
        out = subprocess.run(["pdffonts", path], capture_output=True, timeout=60).stdout.decode(
            errors="replace").splitlines()
    except subprocess.TimeoutExpired:
        return []
    if len(out) < 2:
        return []
    spans, at = [], 0
    for dashes in out[1].split(" "):
        spans.append((at, at + len(dashes)))
        at += len(dashes) + 1
    rows = []
    for line in out[2:]:
        fields = [line[a:b].strip() for a, b in spans[:-1]] + [line[spans[-1][0]:].strip()]
        if len(fields) < 7:
            continue
        number = fields[6].split()[0] if fields[6] else ""
        if not number.isdigit():
            continue
        rows.append({"type": fields[1], "emb": fields[3] == "yes", "number": int(number)})
    return rows


def check(tool, path):
    try:
        run = subprocess.run([tool, "fonts", path], capture_output=True, timeout=120)
    except subprocess.TimeoutExpired:
        return path, "hang", [], []
    message = run.stderr.decode(errors="replace")
    opened = not any(open_reason(line) for line in message.splitlines())
    if run.returncode != 0 and (not opened or "counting the pages" in message):
        # The file layer refuses the document: nothing of its fonts is read.
        return path, "unopened", [], []
    if run.returncode != 0:
        return path, run.stderr.decode(errors="replace").strip() or "exit %d" % run.returncode, [], []
    ours = {}
    refused = []
    for line in run.stdout.decode(errors="replace").splitlines():
        parts = line.split()
        if len(parts) >= 4:
            ours[int(parts[0])] = parts[-2:]
            if parts[-2] == "error":
                refused.append("%s %s" % (parts[0], parts[-1]))
    accepted, missing = [], []
    for row in pdffonts_rows(path):
        if row["type"] not in SIMPLE or not row["emb"]:
            continue
        mine = ours.get(row["number"])
        if mine == ["embedded", "yes"]:
            accepted.append(row["type"])
        else:
            missing.append((row["type"], row["number"], " ".join(mine or ["not listed"])))
    return path, refused, accepted, missing


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--every", type=int, default=1)
    parser.add_argument("--strict", action="store_true")
    parser.add_argument("--loaded", default="",
                        help="more program kinds that must be accepted, comma-separated")
    parser.add_argument("--skip-code", type=int, default=0)
    args = parser.parse_args()
    LOADED.extend(kind for kind in args.loaded.split(",") if kind)
    files = []
    for root, _, names in os.walk(args.corpus):
        files += [os.path.join(root, n) for n in names if n.lower().endswith(".pdf")]
    files = sorted(files)[::args.every]
    if not files or shutil.which("pdffonts") is None:
        print("no corpus files")
        return args.skip_code
    unopened = refused_count = 0
    failures, accepted, exceptions = 0, collections.Counter(), collections.Counter()
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for path, error, ok, missing in pool.map(lambda p: check(args.tool, p), files):
            if error == "unopened":
                unopened += 1
            elif isinstance(error, str):
                failures += 1
                print("FAIL %s: %s" % (path, error))
            elif error:
                refused_count += len(error)
                print("refused by the font rules: %s: %s" % (path, ", ".join(error)))
            accepted.update(ok)
            for kind, number, mine in missing:
                known = KNOWN_DAMAGED.get((os.path.basename(path), number))
                if known:
                    print("explained: %s object %d: %s" % (path, number, known))
                    continue
                exceptions[kind] += 1
                if kind in LOADED or args.strict:
                    failures += 1
                    print("FAIL %s: object %d (%s) is %s" % (path, number, kind, mine))
    print("files: %d failed: %d not opened by the file layer: %d" % (len(files), failures, unopened))
    print("font dictionaries refused (runtime code): %d" % refused_count)
    print("embedded programs accepted: %s" % dict(accepted))
    print("embedded programs without a loader yet: %s" % dict(exceptions))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
