#!/usr/bin/env python3
"""Compares `scryva-tool info` page counts with `qpdf --show-npages` over a corpus.

Prints how many files each opens, how many agree, and every file where they differ or only
one of them opens, with the error each gave.

Usage: tools/compare_page_counts.py --tool PATH [--corpus DIR] [--jobs N]
"""

import argparse
import concurrent.futures
import csv
import os
import subprocess
import sys


def ours(tool, path, password):
    command = [tool, "info", path] + (["--password", password] if password else [])
    try:
        result = subprocess.run(command, capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        return None, "timeout"
    if result.returncode != 0:
        return None, result.stderr.decode("utf-8", "replace").strip()
    for line in result.stdout.decode().splitlines():
        if line.startswith("pages: "):
            return int(line[7:]), ""
    return None, "no page count"


def reference(path, password):
    command = ["qpdf", "--show-npages", path]
    if password:
        command.insert(1, "--password=" + password)
    try:
        result = subprocess.run(command, capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        return None, False, "timeout"
    # 0: fine; 3: done with warnings (qpdf repaired or ignored something).
    if result.returncode not in (0, 3):
        return None, False, result.stderr.decode("utf-8", "replace").strip().splitlines()[-1:]
    try:
        return int(result.stdout.decode().strip()), result.returncode == 3, ""
    except ValueError:
        return None, False, "no page count"


def compare(tool, corpus, name, password):
    path = os.path.join(corpus, name)
    count, error = ours(tool, path, password)
    expected, warned, qpdf_error = reference(path, password)
    return name, count, error, expected, warned, qpdf_error


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default="/work/shared/corpus/pdfjs")
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()
    with open(os.path.join(args.corpus, "MANIFEST.tsv"), newline="", encoding="utf-8") as handle:
        rows = [(row["file"], row.get("password") or "")
                for row in csv.DictReader(handle, delimiter="\t")]
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = sorted(pool.map(lambda row: compare(args.tool, args.corpus, *row), rows))
    opened = sum(1 for r in results if r[1] is not None)
    qpdf_opened = sum(1 for r in results if r[3] is not None)
    qpdf_warned = sum(1 for r in results if r[3] is not None and r[4])
    both = [r for r in results if r[1] is not None and r[3] is not None]
    agree = sum(1 for r in both if r[1] == r[3])
    print(f"{len(results)} files; scryva-tool info opens {opened}; qpdf --show-npages opens "
          f"{qpdf_opened} ({qpdf_warned} of them with warnings: repaired or damaged); "
          f"both {len(both)}; same page count {agree}")
    for name, count, error, expected, warned, qpdf_error in results:
        if count is not None and expected is not None and count == expected:
            continue
        mark = " (qpdf warned)" if warned else ""
        print(f"{name}: ours {count if count is not None else error!r}; "
              f"qpdf {expected if expected is not None else qpdf_error!r}{mark}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
