#!/usr/bin/env python3
"""Compares the page objects that the hint tables name (`scryva-tool hints`) with the pages
that qpdf finds by walking the page tree (`qpdf --show-pages`), for every linearized file of
a corpus. A file whose hints are unusable must say so ("hints: unavailable") and exit 0; a
file whose hints load must list qpdf's page objects in qpdf's order.

Usage: tools/check_hints_corpus.py --tool PATH [--corpus DIR] [--jobs N] [--skip-code N]
Prints one line per disagreement and a summary "files: N loaded: L unavailable: U
mismatched: M failed: F"; exits 1 when anything mismatched or failed. Without a corpus or
qpdf it exits 0 (or --skip-code).
"""

import argparse
import concurrent.futures
import csv
import os
import re
import shutil
import subprocess
import sys


def linearized_files(corpus):
    with open(os.path.join(corpus, "MANIFEST.tsv"), newline="", encoding="utf-8") as handle:
        for row in csv.DictReader(handle, delimiter="\t"):
            if "linearized" in (row.get("features") or "").split(","):
                yield row["file"], row.get("password") or ""


def compare(tool, corpus, name, password):
    path = os.path.join(corpus, name)
    command = [tool, "hints", path] + (["--password", password] if password else [])
    ours = subprocess.run(command, capture_output=True, text=True, timeout=60)
    if ours.returncode != 0:
        return "failed", ours.stderr.strip()
    if "hints: unavailable" in ours.stdout or "linearized: no" in ours.stdout:
        return "unavailable", ""
    qpdf = ["qpdf"] + (["--password=" + password] if password else []) + ["--show-pages", path]
    theirs = subprocess.run(qpdf, capture_output=True, text=True, timeout=60).stdout
    expected = [int(m) for m in re.findall(r"^page \d+: (\d+) \d+ R", theirs, re.M)]
    listed = [int(m) for m in re.findall(r"^page \d+: object (-?\d+)", ours.stdout, re.M)]
    if listed != expected:
        return "mismatched", "hints %s, page tree %s" % (listed[:8], expected[:8])
    return "loaded", ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default="/work/shared/corpus/pdfjs")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--skip-code", type=int, default=0)
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.corpus, "MANIFEST.tsv")) or not shutil.which("qpdf"):
        print("no corpus or no qpdf: nothing checked")
        return args.skip_code
    counts = {"loaded": 0, "unavailable": 0, "mismatched": 0, "failed": 0}
    files = list(linearized_files(args.corpus))
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = pool.map(lambda f: (f[0],) + compare(args.tool, args.corpus, *f), files)
        for name, outcome, detail in results:
            counts[outcome] += 1
            if outcome in ("mismatched", "failed") or (detail and outcome != "loaded"):
                print("%s: %s %s" % (name, outcome, detail))
    print("files: %d loaded: %d unavailable: %d mismatched: %d failed: %d" %
          (len(files), counts["loaded"], counts["unavailable"], counts["mismatched"], counts["failed"]))
    return 1 if counts["mismatched"] or counts["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
