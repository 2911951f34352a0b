#!/usr/bin/python3
"""How the cost of a page grows with its size, on pages whose work should grow in proportion:
many graphics states or image XObjects used once each, one long text run (Tj or TJ), many
font dictionaries naming fonts that are not embedded (tools/scale_pages.py writes them; in
"basefonts" a third name standard fonts). Each path is timed at three sizes (CPU time of
`scryva-tool`, best of --repeats) beside a reference run in the same process: `mutool draw`
(render) or `mutool draw -F txt` (text, reflow), and `pdftotext` for text; and the same data
in small pieces (many pages of a few resources, short runs, few fonts; every page's text), and
for the base-font pages also the same text on one page set in only a few fonts (a stricter
reference: it holds a few font dictionaries where the measured page holds a thousand, with
their widths and descriptors). Prints each time, the
growth exponent between the smallest and the largest size (log of the time ratio over log of
the size ratio; 1 is linear), and the ratios at the largest size. Then the handheld program
(`orvex-scryva --headless --platform pocketpc`) opens the largest pages at its own budget and
at 1 GB: wall time and peak memory (max RSS). For the long runs (tj, TJ) it also switches to
the Reflow view (Tools, View, Reflow) and shows each size there at its own budget and at 1 GB:
wall and CPU time, max RSS, and the dark pixels of the screen's column in its screenshot (a
blank view has none); then the growth exponent of the CPU time at the budget, less the
program's start-up on a page of one glyph, and the ratio of the budget's time to 1 GB's.

Usage: bench/content_scale_bench.py --tool PATH --program PATH [--repeats N] [--only KIND]
"""

import argparse
import math
import os
import subprocess
import sys
import tempfile
import time

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import scale_pages  # noqa: E402

GIGABYTE = 1 << 30
# kind, sizes, pieces at the largest size, our commands, reference command
PATHS = [
    ("extgstate", (3000, 10000, 30000), 300, [["render"], ["text"]]),
    ("image", (3000, 10000, 30000), 300, [["render"]]),
    ("tj", (10000, 30000, 100000), 100, [["text"], ["reflow", "--blocks"], ["render"]]),
    ("TJ", (10000, 30000, 100000), 100, [["text"], ["reflow", "--blocks"], ["render"]]),
    ("fonts", (100, 300, 1000), 50, [["text"], ["reflow", "--blocks"], ["render"]]),
    ("basefonts", (100, 300, 1000), 50, [["text"], ["reflow", "--blocks"], ["render"],
                                          # the Reflow view of the Pocket PC, at its budget
                                          ["reflow", "--width", "240", "--budget", "11407360",
                                           "-o", os.devnull]]),
]
# Kinds also held to the same text on one page in this many fonts.
FEW_FONTS = {"basefonts": 6}
# Kinds whose pages are also shown in the handheld's Reflow view, at every size.
REFLOW_VIEW = ("tj", "TJ")
# The Pocket PC's own budget, as the program sets it for its screen.
POCKET_PC_BUDGET = 11407360
# Tools, View, Reflow on the handheld's soft-key menu of a one-page document (Zoom, Find, View;
# Rotate Right, Rotate Left, Single Page, Continuous, Reflow), then time for the layout.
REFLOW_SCRIPT = ("wait 3000\nkey f1\nkey down\nkey down\nkey right\nkey down\nkey down\n"
                 "key down\nkey down\nkey return\nwait 8000\n")
# The column of the handheld's 240 x 320 screen: below the title bar, above the toolbars,
# left of the scroll bar.
COLUMN = (0, 26, 226, 276)


def cpu_seconds(command, repeats, timeout=600):
    """The best user + system seconds of `repeats` runs of `command` (None when one failed),
    from the child's own resource usage, to the microsecond: the pages of a hundred fonts take
    a few clock ticks."""
    best = None
    for _ in range(repeats):
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        start = time.monotonic()
        while True:
            pid, status, usage = os.wait4(process.pid, os.WNOHANG)
            if pid != 0:
                break
            if time.monotonic() - start > timeout:
                process.kill()
                os.wait4(process.pid, 0)
                return None
            time.sleep(0.002)
        process.returncode = 0
        if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
            return None
        spent = usage.ru_utime + usage.ru_stime
        best = spent if best is None else min(best, spent)
    return best


def ours(tool, command, path, out_dir):
    if command[0] == "render":
        return [tool, "render", path, "1", "-o", os.path.join(out_dir, "ours.png")]
    if command[0] == "reflow":
        return [tool, "reflow", path, "1"] + command[1:]
    return [tool] + command + [path]


def reference(command, path, out_dir):
    if command[0] == "render":
        return ["mutool", "draw", "-o", os.path.join(out_dir, "ref.png"), path, "1"]
    return ["mutool", "draw", "-F", "txt", "-o", os.path.join(out_dir, "ref.txt"), path, "1"]


def pdftotext(path, out_dir):
    return ["pdftotext", "-f", "1", "-l", "1", path, os.path.join(out_dir, "ref2.txt")]


def exponent(sizes, times, start_up=0.0):
    """The growth exponent of `times` over `sizes`, less a fixed `start_up` cost."""
    if None in (times[0], times[-1], start_up) or times[0] - start_up <= 0:
        return float("nan")
    return math.log((times[-1] - start_up) / (times[0] - start_up)) / \
        math.log(sizes[-1] / sizes[0])


# Runs a command and reports on it from a fresh interpreter of its own: a child forked from
# this process would count this process's memory as its own (the high-water mark of resident
# memory outlives exec), and this one grows as it reads screenshots.
PROBE = ("import resource, subprocess, sys, time\n"
         "start = time.monotonic()\n"
         "code = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL,\n"
         "                      stderr=subprocess.DEVNULL).returncode\n"
         "wall = time.monotonic() - start\n"
         "usage = resource.getrusage(resource.RUSAGE_CHILDREN)\n"
         "print(wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, code)\n")


def probed_run(command):
    """Wall and CPU seconds, max RSS (KB) and exit code of one run of `command`."""
    out = subprocess.run([sys.executable, "-c", PROBE] + command, capture_output=True,
                         text=True).stdout.split()
    return float(out[0]), float(out[1]), int(out[2]), int(out[3])


def handheld(program, path, budget, out_dir):
    """Wall seconds and max RSS (KB) of the handheld program opening `path` headless."""
    script = os.path.join(out_dir, "wait.txt")
    with open(script, "w") as handle:
        handle.write("wait 4000\n")
    command = [program, "--headless", "--platform", "pocketpc", path, "--script", script,
               "--shot", os.path.join(out_dir, "handheld.png")]
    if budget:
        command += ["--budget", str(budget)]
    wall, _, peak, code = probed_run(command)
    return wall, peak, code


def column_dark_pixels(path):
    """Pixels of the screen's column darker than 128 in every channel: text drawn there."""
    try:
        with Image.open(path) as image:
            pixels = image.convert("RGB").load()
            x0, y0, x1, y1 = COLUMN
            return sum(1 for y in range(y0, min(y1, image.height))
                       for x in range(x0, min(x1, image.width)) if max(pixels[x, y]) < 128)
    except OSError:
        return -1


def handheld_reflow(program, path, budget, out_dir):
    """Wall and CPU seconds, max RSS (KB), exit code and dark column pixels of the handheld
    program showing `path` in its Reflow view."""
    script = os.path.join(out_dir, "reflow.txt")
    with open(script, "w") as handle:
        handle.write(REFLOW_SCRIPT)
    shot = os.path.join(out_dir, "reflow-%d.png" % budget)
    if os.path.exists(shot):
        os.remove(shot)
    command = [program, "--headless", "--platform", "pocketpc", path, "--script", script,
               "--shot", shot, "--budget", str(budget)]
    return probed_run(command) + (column_dark_pixels(shot),)


def reflow_view(program, kind, sizes, files, work):
    """The Reflow view lines of one kind: each size at the budget and at 1 GB, then growth."""
    one = os.path.join(work, "%s-1.pdf" % kind)
    with open(one, "wb") as handle:
        handle.write(scale_pages.KINDS[kind](1))
    start_up = min(handheld_reflow(program, one, POCKET_PC_BUDGET, work)[1] for _ in range(3))
    cpu = []
    ratio = float("nan")
    for size, path in zip(sizes, files):
        small = handheld_reflow(program, path, POCKET_PC_BUDGET, work)
        large = handheld_reflow(program, path, GIGABYTE, work)
        cpu.append(small[1])
        ratio = small[0] / max(large[0], 1e-9)
        print("%-22s %d: %.2f s (cpu %.2f s), %d KB, exit %d, %d dark; at 1 GB %.2f s "
              "(cpu %.2f s), %d KB, exit %d, %d dark; ratio %.2f" % (
                  kind + " reflow view", size, small[0], small[1], small[2], small[3], small[4],
                  large[0], large[1], large[2], large[3], large[4], ratio))
        sys.stdout.flush()
    print("%-22s exponent %.2f, less the start-up (cpu %.3f s) %.2f; ratio to 1 GB at %d: %.2f"
          % ("", exponent(sizes, cpu), start_up, exponent(sizes, cpu, start_up), sizes[-1],
             ratio))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--program")
    parser.add_argument("--repeats", type=int, default=1)
    parser.add_argument("--only")
    options = parser.parse_args()
    work = tempfile.mkdtemp(prefix="scale-bench-")
    for kind, sizes, pieces, commands in PATHS:
        if options.only and options.only != kind:
            continue
        files = []
        for size in sizes:
            path = os.path.join(work, "%s-%d.pdf" % (kind, size))
            with open(path, "wb") as handle:
                handle.write(scale_pages.KINDS[kind](size))
            files.append(path)
        pieces_path = os.path.join(work, "%s-pieces.pdf" % kind)
        few_fonts = FEW_FONTS.get(kind)
        with open(pieces_path, "wb") as handle:
            handle.write(scale_pages.KINDS[kind](sizes[-1], pieces))
        few_path = os.path.join(work, "%s-few.pdf" % kind)
        if few_fonts:
            with open(few_path, "wb") as handle:
                handle.write(scale_pages.KINDS[kind](sizes[-1], 1, few_fonts))
        for command in commands:
            label = "%s %s" % (kind, " ".join(command))
            times = [cpu_seconds(ours(options.tool, command, f, work), options.repeats)
                     for f in files]
            refs = [cpu_seconds(reference(command, f, work), options.repeats) for f in files]
            figures = "  ".join("%d: %s" % (s, "failed" if t is None else "%.3f s" % t)
                                for s, t in zip(sizes, times))
            print("%-22s %s" % (label, figures))
            print("%-22s exponent %.2f (mutool %.2f), ratio to mutool at %d: %s" % (
                "", exponent(sizes, times), exponent(sizes, refs), sizes[-1],
                "n/a" if None in (times[-1], refs[-1]) else "%.2f" % (times[-1] / refs[-1])))
            if few_fonts:
                # The program's own start-up (a page of one font) hides growth at small sizes.
                one = os.path.join(work, "%s-1.pdf" % kind)
                with open(one, "wb") as handle:
                    handle.write(scale_pages.KINDS[kind](1))
                start_up = cpu_seconds(ours(options.tool, command, one, work), options.repeats)
                print("%-22s exponent less the start-up (%.3f s): %.2f" % (
                    "", start_up or 0, exponent(sizes, times, start_up)))
            if command[0] == "text" and few_fonts:
                other = cpu_seconds(pdftotext(files[-1], work), options.repeats)
                print("%-22s ratio to pdftotext at %d: %s" % (
                    "", sizes[-1], "n/a" if None in (times[-1], other) or not other
                    else "%.2f" % (times[-1] / other)))
            if few_fonts:
                # The same lines on one page in a few fonts: what the many fonts cost.
                spread = cpu_seconds(ours(options.tool, command, few_path, work),
                                     options.repeats)
                if spread and times[-1]:
                    print("%-22s ratio to the same text in %d fonts: %.2f (%.3f s)" % (
                        "", few_fonts, times[-1] / spread, spread))
            if command[0] in ("text",):
                # Every page of the pieces: the same glyphs, resources or fonts, a few a page.
                spread = cpu_seconds([options.tool, "text", pieces_path], options.repeats)
                if spread and times[-1]:
                    print("%-22s ratio to the same data in %d pieces: %.2f" % (
                        "", pieces, times[-1] / spread))
        if options.program:
            small, small_rss, small_status = handheld(options.program, files[-1], 0, work)
            large, large_rss, large_status = handheld(options.program, files[-1], GIGABYTE, work)
            print("%-22s handheld %.2f s, %d KB max RSS (exit %d); at 1 GB %.2f s, %d KB "
                  "(exit %d); ratio %.2f" % (
                      kind + " handheld", small, small_rss, small_status, large, large_rss,
                      large_status, small / max(large, 1e-9)))
            if kind in REFLOW_VIEW:
                reflow_view(options.program, kind, sizes, files, work)
        sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
