#!/usr/bin/env python3
"""CPU time from the program's start to its first screen, headless (`orvex-scryva --headless
--shot`), over twenty corpus files, beside `mutool draw` of each file's first page at the
screen's pixel size in the same run. Prints each file's two times and the ratio of the sums.

While the viewer's open and rendering entries are not built, the program runs a stand-in
viewer: the figure is then the shell's start (window system, fonts, windows, soft keys, first
paint) rather than a page's.

Usage: bench/first_page_bench.py [--program PATH] [--corpus DIR] [--files N] [--screen WxH]
"""

import argparse
import os
import resource
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def child_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed(args, env=None):
    before = child_cpu()
    run = subprocess.run(args, capture_output=True, env=env, timeout=600)
    return child_cpu() - before, run.returncode


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default=os.path.join(ROOT, "build/release/app/orvex-scryva"))
    parser.add_argument("--corpus", default=os.path.join(ROOT, "../shared/corpus/pdfjs"))
    parser.add_argument("--files", type=int, default=20)
    parser.add_argument("--screen", default="240x320")
    options = parser.parse_args()
    width, height = options.screen.split("x")
    files = sorted(f for f in os.listdir(options.corpus) if f.lower().endswith(".pdf"))
    step = max(1, len(files) // options.files)
    files = files[::step][:options.files]
    ours = theirs = 0.0
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, XDG_CONFIG_HOME=folder)
        shot = os.path.join(folder, "screen.png")
        for name in files:
            path = os.path.join(options.corpus, name)
            a, code = timed([options.program, "--headless", "--screen", options.screen,
                             "--shot", shot, path], env)
            b, _ = timed(["mutool", "draw", "-q", "-w", width, "-h", height, "-o",
                          os.path.join(folder, "ref.png"), path, "1"])
            ours += a
            theirs += b
            print("%-50s %8.3f s %8.3f s%s" % (name[:50], a, b, "" if code == 0 else "  exit %d" % code))
    print("total: orvex-scryva %.3f s, mutool draw %.3f s, ratio %.2f" %
          (ours, theirs, ours / theirs if theirs > 0 else float("inf")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
