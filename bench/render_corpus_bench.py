#!/usr/bin/python3
"""CPU time (user + system) of `scryva-tool render FILE` over the first page of every corpus
file beside `mutool draw -r 96` on the same pages in the same run; prints both totals, their
ratio, and the ratio over the vector-only pages (paths, clips and groups only, no annotations).

Usage: bench/render_corpus_bench.py --tool PATH [--corpus DIR] [--dpi N] [--timeout S]
"""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import compare_renders  # noqa: E402


def cpu_seconds(command, timeout):
    """User + system seconds of one child run (None when it timed out)."""
    before = os.times()
    try:
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    after = os.times()
    return (after.children_user - before.children_user) + \
        (after.children_system - before.children_system)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default="/work/shared/corpus/pdfjs")
    parser.add_argument("--dpi", type=int, default=96)
    parser.add_argument("--timeout", type=float, default=60)
    options = parser.parse_args()
    work = tempfile.mkdtemp(prefix="render-bench-")
    out = os.path.join(work, "page.png")
    totals = {"ours": 0.0, "mutool": 0.0, "ours vector": 0.0, "mutool vector": 0.0}
    pages = vector_pages = skipped = 0
    for name, password in compare_renders.manifest(options.corpus):
        path = os.path.join(options.corpus, name)
        ours = [options.tool, "render", path, "1", "--dpi", str(options.dpi), "-o", out]
        ours += ["--password", password] if password else []
        theirs = ["mutool", "draw", "-q", "-r", str(options.dpi), "-o", out]
        theirs += (["-p", password] if password else []) + [path, "1"]
        a = cpu_seconds(ours, options.timeout)
        b = cpu_seconds(theirs, options.timeout)
        if a is None or b is None:
            skipped += 1
            continue
        pages += 1
        totals["ours"] += a
        totals["mutool"] += b
        if compare_renders.page_class(path, password, options.timeout) == "vector":
            vector_pages += 1
            totals["ours vector"] += a
            totals["mutool vector"] += b
    print("first pages: %d (%d timed out and left out), vector-only: %d" %
          (pages, skipped, vector_pages))
    print("scryva-tool render: %.2f s CPU   mutool draw: %.2f s CPU   ratio %.2f" %
          (totals["ours"], totals["mutool"], totals["ours"] / max(totals["mutool"], 1e-9)))
    print("vector-only pages:  %.2f s CPU   mutool draw: %.2f s CPU   ratio %.2f" %
          (totals["ours vector"], totals["mutool vector"],
           totals["ours vector"] / max(totals["mutool vector"], 1e-9)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
