#!/usr/bin/env python3
"""`scryva-tool check` over the corpus beside `qpdf --check` (the reference): wall time of
each, file by file, one process at a time, best of N runs per file. Prints the totals, their
ratio, the median of the per-file ratios, and the outcomes of both.

Usage: bench/corpus_check_bench.py [--tool PATH] [--corpus DIR] [--repeats N]
The tool defaults to build/release/tools/scryva-tool beside this script's project.
"""

import argparse
import csv
import os
import statistics
import subprocess
import sys
import time


def best_time(command, repeats):
    best = None
    code = None
    for _ in range(repeats):
        started = time.perf_counter()
        try:
            result = subprocess.run(command, capture_output=True, timeout=120)
            code = result.returncode
        except subprocess.TimeoutExpired:
            code = "timeout"
        elapsed = time.perf_counter() - started
        best = elapsed if best is None else min(best, elapsed)
    return best, code


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", default=os.path.join(root, "build/release/tools/scryva-tool"))
    parser.add_argument("--corpus", default="/work/shared/corpus/pdfjs")
    parser.add_argument("--repeats", type=int, default=3)
    args = parser.parse_args()
    with open(os.path.join(args.corpus, "MANIFEST.tsv"), newline="", encoding="utf-8") as handle:
        rows = [(row["file"], row.get("password") or "")
                for row in csv.DictReader(handle, delimiter="\t")]
    ours_total = theirs_total = 0.0
    ratios = []
    ours_codes = {}
    theirs_codes = {}
    slowest = []
    for name, password in rows:
        path = os.path.join(args.corpus, name)
        ours_command = [args.tool, "check", path] + (["--password", password] if password else [])
        theirs_command = ["qpdf", "--check", path]
        if password:
            theirs_command.insert(1, "--password=" + password)
        ours, ours_code = best_time(ours_command, args.repeats)
        theirs, theirs_code = best_time(theirs_command, args.repeats)
        ours_total += ours
        theirs_total += theirs
        ratios.append(ours / theirs)
        ours_codes[ours_code] = ours_codes.get(ours_code, 0) + 1
        theirs_codes[theirs_code] = theirs_codes.get(theirs_code, 0) + 1
        slowest.append((ours, name, theirs))
    print(f"{len(rows)} files, best of {args.repeats} runs each, one process at a time")
    print(f"scryva-tool check  total {ours_total:8.2f} s   exit codes {dict(sorted(ours_codes.items(), key=str))}")
    print(f"qpdf --check       total {theirs_total:8.2f} s   exit codes {dict(sorted(theirs_codes.items(), key=str))}")
    print(f"ratio of totals (scryva-tool / qpdf)          {ours_total / theirs_total:8.3f}")
    print(f"median of per-file ratios                     {statistics.median(ratios):8.3f}")
    print("slowest files for scryva-tool:")
    for ours, name, theirs in sorted(slowest, reverse=True)[:5]:
        print(f"  {name:48s} {ours * 1e3:9.1f} ms   qpdf {theirs * 1e3:9.1f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
