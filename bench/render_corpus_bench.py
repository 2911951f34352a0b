#!/usr/bin/python3
"""CPU time (user + system) of `scryva-tool render FILE` over the first page of every corpus
file beside `mutool draw -r 96` on the same pages in the same run; prints both totals, their
ratio, and the ratio over the vector-only pages (paths, clips and groups only, no annotations);
and the peak memory (maximum resident set) of both on the page where ours peaks highest.

Usage: bench/render_corpus_bench.py --tool PATH [--corpus DIR] [--dpi N] [--timeout S]
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import compare_renders  # noqa: E402


def run_measured(command, timeout):
    """(user + system seconds, peak resident kilobytes) of one child run, from the child's own
    usage as it is reaped; None when it timed out."""
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + timeout
    while True:
        pid, status, usage = os.wait4(child.pid, os.WNOHANG)
        if pid == child.pid:
            child.returncode = status
            return usage.ru_utime + usage.ru_stime, usage.ru_maxrss
        if time.monotonic() > deadline:
            child.kill()
            os.wait4(child.pid, 0)
            child.returncode = -1
            return None
        time.sleep(0.002)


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
    peak = None  # (ours KB, mutool KB, file) where ours peaks highest
    for name, password in compare_renders.manifest(options.corpus):
        path = os.path.join(options.corpus, name)
        ours = [options.tool, "render", path, "1", "--dpi", str(options.dpi), "-o", out]
        ours += ["--password", password] if password else []
        theirs = ["mutool", "draw", "-q", "-r", str(options.dpi), "-o", out]
        theirs += (["-p", password] if password else []) + [path, "1"]
        measured_ours = run_measured(ours, options.timeout)
        measured_theirs = run_measured(theirs, options.timeout)
        if measured_ours is None or measured_theirs is None:
            skipped += 1
            continue
        a, b = measured_ours[0], measured_theirs[0]
        if peak is None or measured_ours[1] > peak[0]:
            peak = (measured_ours[1], measured_theirs[1], name)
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
    if peak is not None:
        print("peak memory, highest page (%s): ours %.1f MB   mutool draw %.1f MB   ratio %.2f" %
              (peak[2], peak[0] / 1024, peak[1] / 1024, peak[0] / max(peak[1], 1)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
