#!/usr/bin/env python3
"""Time from process start to page 1 shown, per corpus file, beside `mutool draw` of that page
at the same screen size, all as processes in one run:

- on the scripted host (`viewer_first_page_probe`: the viewer with the program's renderer, a
  1,024 x 768 document window at fit page, the shell's memory budget, timers fired on the real
  clock): the first partial copy of page 1 into the window and page 1 complete, the peak
  accounted memory, and whether page 1 was left blank;
- the program headless (`orvex-scryva --headless --shot`, which ends once the open is done and
  nothing is left to render or paint; its virtual clock makes no partial copies).

Files that need a password are left out. Prints each file's figures, then the median ratios
of complete / mutool, the largest peak and the pages left blank for lack of memory (blank
with the peak at 90 % of the limit or more) and for other reasons.

Usage: bench/viewer_first_page_bench.py [--program PATH] [--probe PATH] [--corpus DIR]
                                        [--every N] [--screen WxH]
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


def probe(program, path, screen):
    """The probe's figures: first partial and complete in seconds from the process's start
    (None when there was none), peak and limit in bytes, blank; None when it did not open."""
    start = time.monotonic()
    try:
        run = subprocess.run([program, path, "--window", screen], capture_output=True,
                             text=True, timeout=600)
    except subprocess.TimeoutExpired:
        return None
    values = {}
    for line in run.stdout.splitlines():
        key, _, value = line.partition(": ")
        values[key] = value.strip()
    if values.get("opened") != "1":
        return None

    def moment(key):
        value = values.get(key, "-")
        return None if value == "-" else float(value) - start

    return {
        "first": moment("first-partial"),
        "complete": moment("complete"),
        "peak": int(values.get("peak-memory", "0")),
        "limit": int(values.get("memory-limit", "0")),
        "blank": values.get("blank") == "1",
    }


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


def seconds(value):
    return "%8.3f" % value if value is not None else "%8s" % "-"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default=os.path.join(ROOT, "build/release/app/orvex-scryva"))
    parser.add_argument("--probe",
                        default=os.path.join(ROOT, "build/release/tests/viewer_first_page_probe"))
    parser.add_argument("--corpus", default="/work/shared/corpus/pdfjs")
    parser.add_argument("--every", type=int, default=10)
    parser.add_argument("--screen", default="1024x768")
    options = parser.parse_args()
    width, height = options.screen.split("x")
    files = unprotected(options.corpus)[::max(1, options.every)]
    ratios = []
    app_ratios = []
    peaks = []
    blank_memory = []
    blank_other = []
    print("%-40s %8s %8s %8s %8s %8s %7s %6s" % ("file", "partial", "complete", "app",
                                                  "mutool", "ratio", "peak MB", "blank"))
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, XDG_CONFIG_HOME=folder)
        for name in files:
            path = os.path.join(options.corpus, name)
            figures = probe(options.probe, path, options.screen)
            ours, code = wall([options.program, "--headless", "--screen", options.screen,
                               "--shot", os.path.join(folder, "screen.png"), path], env)
            theirs, _ = wall(["mutool", "draw", "-q", "-w", width, "-h", height, "-o",
                              os.path.join(folder, "ref.png"), path, "1"])
            if figures is None:
                print("%-40s did not open on the scripted host" % name[:40])
                continue
            complete = figures["complete"]
            ratio = complete / theirs if complete is not None and theirs > 0 else None
            if ratio is not None:
                ratios.append(ratio)
            if code == 0 and theirs > 0:
                app_ratios.append(ours / theirs)
            peaks.append(figures["peak"])
            if figures["blank"]:
                near_limit = figures["peak"] * 10 >= figures["limit"] * 9
                (blank_memory if near_limit else blank_other).append(name)
            print("%-40s %s %s %8.3f %8.3f %8s %7.1f %6s" % (
                name[:40], seconds(figures["first"]), seconds(complete), ours, theirs,
                "%8.2f" % ratio if ratio is not None else "-", figures["peak"] / 1e6,
                "yes" if figures["blank"] else ""))
    if ratios:
        print("files: %d median ratio complete on the scripted host / mutool draw: %.2f" %
              (len(ratios), statistics.median(ratios)))
    if app_ratios:
        print("median ratio orvex-scryva headless / mutool draw: %.2f" %
              statistics.median(app_ratios))
    if peaks:
        print("peak accounted memory: median %.1f MB, largest %.1f MB" %
              (statistics.median(peaks) / 1e6, max(peaks) / 1e6))
    print("pages left blank for lack of memory: %d%s" % (
        len(blank_memory), " (" + ", ".join(blank_memory) + ")" if blank_memory else ""))
    print("pages left blank otherwise: %d%s" % (
        len(blank_other), " (" + ", ".join(blank_other) + ")" if blank_other else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
