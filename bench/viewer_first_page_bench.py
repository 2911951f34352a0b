#!/usr/bin/env python3
"""Wall time from process start to page 1 shown complete, per corpus file: the program
headless on a 1,024 x 768 screen at fit page (`orvex-scryva --headless --shot`, which ends once
the open is done and nothing is left to render or paint), beside `mutool draw` of that page
at the same screen size, both as processes in one run. Files that need a password are left
out. Prints each file's two times and their ratio, then the median ratio.

Usage: bench/viewer_first_page_bench.py [--program PATH] [--corpus DIR] [--every N]
                                        [--screen WxH]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def wall(args, env=None):
    start = time.monotonic()
    run = subprocess.run(args, capture_output=True, env=env, timeout=600)
    return time.monotonic() - start, run.returncode


def unprotected(corpus):
    """The manifest's files that open without a password."""
    names = []
    with open(os.path.join(corpus, "MANIFEST.tsv"), encoding="utf-8") as manifest:
        for line in manifest:
            fields = line.rstrip("\n").split("\t")
            if not fields[0].lower().endswith(".pdf"):
                continue
            if len(fields) > 2 and fields[2]:
                continue
            names.append(fields[0])
    return sorted(names)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default=os.path.join(ROOT, "build/release/app/orvex-scryva"))
    parser.add_argument("--corpus", default="/work/shared/corpus/pdfjs")
    parser.add_argument("--every", type=int, default=10)
    parser.add_argument("--screen", default="1024x768")
    options = parser.parse_args()
    width, height = options.screen.split("x")
    files = unprotected(options.corpus)[::max(1, options.every)]
    ratios = []
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, XDG_CONFIG_HOME=folder)
        for name in files:
            path = os.path.join(options.corpus, name)
            ours, code = wall([options.program, "--headless", "--screen", options.screen,
                               "--shot", os.path.join(folder, "screen.png"), path], env)
            theirs, _ = wall(["mutool", "draw", "-q", "-w", width, "-h", height, "-o",
                              os.path.join(folder, "ref.png"), path, "1"])
            ratio = ours / theirs if theirs > 0 else float("inf")
            if code == 0:
                ratios.append(ratio)
            print("%-50s %8.3f s %8.3f s %7.2f%s" % (name[:50], ours, theirs, ratio,
                                                     "" if code == 0 else "  exit %d" % code))
    if ratios:
        print("files: %d median ratio orvex-scryva / mutool draw: %.2f" %
              (len(ratios), statistics.median(ratios)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
