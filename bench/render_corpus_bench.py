#!/usr/bin/python3
"""CPU time (user + system) of `scryva-tool render FILE` over the first page of every corpus
file beside `mutool draw -r 96` on the same pages in the same run; prints both totals, their
ratio, and the ratio over the vector-only pages (paths, clips and groups only, no annotations);
every page whose own ratio is above --slow (3 by default), slowest first; and the peak memory
(maximum resident set) of both on the page where ours peaks highest and on the largest page
(most device pixels at the given dpi).

Usage: bench/render_corpus_bench.py --tool PATH [--corpus DIR] [--dpi N] [--timeout S] [--slow R]
                                    [--only NAME...]
"""

import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import compare_renders  # noqa: E402


def run_measured(command, timeout):
    """(user + system seconds, peak resident kilobytes) of one child run; None when it timed
    out. The child is started by /usr/bin/time, whose own small process forks it: a child forked
    from this interpreter would count the interpreter's resident set, which it holds until its
    exec, in its peak. The seconds are the child's usage as it is reaped (time's own included,
    a millisecond or so)."""
    with tempfile.NamedTemporaryFile(prefix="render-bench-rss-", mode="r") as report:
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", report.name] + command,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 start_new_session=True)
        deadline = time.monotonic() + timeout
        while True:
            pid, status, usage = os.wait4(child.pid, os.WNOHANG)
            if pid == child.pid:
                child.returncode = status
                lines = report.read().split()
                peak = int(lines[-1]) if lines and lines[-1].isdigit() else usage.ru_maxrss
                return usage.ru_utime + usage.ru_stime, peak
            if time.monotonic() > deadline:
                os.killpg(child.pid, signal.SIGKILL)  # time and the renderer under it
                os.wait4(child.pid, 0)
                child.returncode = -1
                return None
            time.sleep(0.002)


def png_pixels(path):
    """Width x height from a PNG's header (the page mutool last wrote at the bench's dpi), or
    None when it is missing."""
    try:
        with open(path, "rb") as png:
            header = png.read(24)
    except OSError:
        return None
    if len(header) < 24 or header[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return int.from_bytes(header[16:20], "big") * int.from_bytes(header[20:24], "big")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default="/work/shared/corpus/pdfjs")
    parser.add_argument("--dpi", type=int, default=96)
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--slow", type=float, default=3.0)
    parser.add_argument("--only", nargs="*", default=None)
    options = parser.parse_args()
    work = tempfile.mkdtemp(prefix="render-bench-")
    out = os.path.join(work, "page.png")
    totals = {"ours": 0.0, "mutool": 0.0, "ours vector": 0.0, "mutool vector": 0.0}
    pages = vector_pages = skipped = 0
    peak = None  # (ours KB, mutool KB, file) where ours peaks highest
    largest = None  # (device pixels, ours KB, mutool KB, file) of the page with most pixels
    slow = []  # (ratio, ours s, mutool s, file) of pages above --slow
    for name, password in compare_renders.manifest(options.corpus):
        if options.only is not None and name not in options.only:
            continue
        path = os.path.join(options.corpus, name)
        ours = [options.tool, "render", path, "1", "--dpi", str(options.dpi), "-o", out]
        ours += ["--password", password] if password else []
        theirs = ["mutool", "draw", "-q", "-r", str(options.dpi), "-o", out]
        theirs += (["-p", password] if password else []) + [path, "1"]
        measured_ours = run_measured(ours, options.timeout)
        if os.path.exists(out):
            os.remove(out)
        measured_theirs = run_measured(theirs, options.timeout)
        if measured_ours is None or measured_theirs is None:
            skipped += 1
            print("timed out (%s): %s" % ("ours" if measured_ours is None else "mutool", name))
            continue
        a, b = measured_ours[0], measured_theirs[0]
        if peak is None or measured_ours[1] > peak[0]:
            peak = (measured_ours[1], measured_theirs[1], name)
        pixels = png_pixels(out)
        if pixels is not None and (largest is None or pixels > largest[0]):
            largest = (pixels, measured_ours[1], measured_theirs[1], name)
        if b > 0 and a / b > options.slow:
            slow.append((a / b, a, b, name))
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
    if largest is not None:
        print("peak memory, largest page (%s, %.1f Mpixel): ours %.1f MB   mutool draw %.1f MB"
              "   ratio %.2f" % (largest[3], largest[0] / 1e6, largest[1] / 1024,
                                 largest[2] / 1024, largest[1] / max(largest[2], 1)))
    print("pages above %.1fx: %d" % (options.slow, len(slow)))
    for ratio, a, b, name in sorted(slow, reverse=True):
        print("  %6.2fx  ours %.3f s  mutool %.3f s  %s" % (ratio, a, b, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
