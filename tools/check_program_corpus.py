#!/usr/bin/env python3
"""Opens every file of a corpus in the program, headless, as a script or CI runs it, and holds
it to what `scryva-tool` makes of the file:
- a file whose first page the tool draws (`render`) opens in the program: exit 0, the shot
  written, and the page shown (the document window shows a framed page or more than the bare
  desk); so does a file the tool opens (`info`) but whose first page it cannot draw at all:
  the viewer shows what the page has, which is nothing;
- a file the tool cannot open ends the program with exit 1 and one line on standard error
  that names the file and why it did not open (one of REASONS), the shot still written; where
  the tool's line says why it did not open ("error: cannot open FILE: REASON"), the program
  gives the same reason.
Every run ends within the timeout; a sanitized program must not report. The file's password
from MANIFEST.tsv is typed into the program's prompt, as a user types it.

Files whose outcome differs for an understood reason are listed in KNOWN_DIFFERENCES.

Usage: tools/check_program_corpus.py --program PATH --tool PATH [--corpus DIR] [--jobs N]
                                     [--every N] [--timeout S] [--skip-code N] [--verbose]
Prints one line per file that is not in agreement and a summary
"files: N opened: O refused: R known: K failed: F"; exits 1 when a file failed.
"""

import argparse
import concurrent.futures
import os
import subprocess
import sys
import tempfile

import numpy
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_renders import manifest  # noqa: E402
from tool_error_line import open_reason  # noqa: E402

REASONS = ("not found", "permission denied", "not a PDF", "damaged", "unsupported encryption",
           "wrong password", "needs a password", "out of memory")
SCREEN = "240x320"
# The Pocket PC screen at 240 x 320: the document window lies between the title strip and the
# page-number strip; the desk around the pages is grey (127 or 128 by the pixel layout).
DOCUMENT_TOP, DOCUMENT_BOTTOM = 26, 276
DESK = 127.5
# The share of the document window a shown page covers at least (a page fitted into a window
# of this size covers far more, however long or wide it is).
PAGE_SHARE = 0.05
FRAME_PIXELS = 40
# The open waits for the start timer (2.5 s) and the splash on the program's virtual clock.
PASSWORD_SCRIPT = "wait 4000\ntype %s\nkey return\nwait 2000\n"

# File name -> why the program's outcome differs from the tool's.
KNOWN_DIFFERENCES = {}


def run(command, timeout):
    """Exit code and standard error, or None for a run that did not end in time."""
    try:
        done = subprocess.run(command, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, ""
    return done.returncode, done.stderr.decode("utf-8", "replace")


def own_lines(stderr):
    # Font configuration chatter is not the program's.
    return [line for line in stderr.splitlines() if line and not line.startswith("Fontconfig")]


def page_shown(shot):
    try:
        with Image.open(shot) as image:
            pixels = numpy.asarray(image.convert("RGB"))[DOCUMENT_TOP:DOCUMENT_BOTTOM]
    except (OSError, ValueError):
        return False
    not_desk = numpy.any(numpy.abs(pixels.astype(float) - DESK) > 1, axis=2)
    # A page as grey as the desk still has its black frame.
    frame = numpy.all(pixels == 0, axis=2)
    return not_desk.mean() >= PAGE_SHARE or frame.sum() >= FRAME_PIXELS


def check(args, scratch, name, password):
    path = os.path.join(args.corpus, name)
    stem = os.path.join(scratch, name.replace(os.sep, "_"))
    tool = [args.tool, "render", path, "1", "-o", stem + ".tool.png"]
    if password:
        tool += ["--password", password]
    drawn, _ = run(tool, args.timeout)
    if drawn is None:
        return "failed", "scryva-tool render did not end in %d s" % args.timeout
    tool_reason = None
    if drawn != 0:
        info = [args.tool, "info", path] + (["--password", password] if password else [])
        opened, info_error = run(info, args.timeout)
        if opened == 0:
            drawn = 0
        else:
            tool_reason = next(filter(None, map(open_reason, info_error.splitlines())), None)
    program = [args.program, "--headless", "--keyboard", "--screen", SCREEN, path,
               "--shot", stem + ".png"]
    if password:
        with open(stem + ".script", "w", encoding="utf-8") as handle:
            handle.write(PASSWORD_SCRIPT % password)
        program += ["--script", stem + ".script"]
    code, stderr = run(program, args.timeout)
    lines = own_lines(stderr)
    if code is None:
        outcome = "failed", "the program did not end in %d s" % args.timeout
    elif any("Sanitizer" in line or "runtime error" in line for line in lines):
        outcome = "failed", "sanitizer: " + " | ".join(lines[:3])
    elif not os.path.exists(stem + ".png"):
        outcome = "failed", "no shot; exit %d: %s" % (code, " | ".join(lines[:3]))
    elif drawn == 0:
        if code != 0:
            outcome = "failed", "drawn by the tool, exit %d: %s" % (code, " | ".join(lines[:3]))
        elif not page_shown(stem + ".png"):
            outcome = "failed", "drawn by the tool, but no page shown"
        else:
            outcome = "opened", ""
    elif code != 1 or len(lines) != 1:
        outcome = "failed", "refused by the tool, exit %d with %d lines: %s" % (
            code, len(lines), " | ".join(lines[:3]))
    elif path not in lines[0] or not lines[0].endswith(REASONS):
        outcome = "failed", "refused without a reason: " + lines[0]
    elif tool_reason is not None and not lines[0].endswith(": " + tool_reason):
        outcome = "failed", "the tool says %s, the program: %s" % (tool_reason, lines[0])
    else:
        outcome = "refused", lines[0].rsplit(": ", 1)[-1]
    if outcome[0] == "failed" and name in KNOWN_DIFFERENCES:
        return "known", KNOWN_DIFFERENCES[name]
    return outcome


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default="/work/shared/corpus/pdfjs")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--every", type=int, default=1)
    parser.add_argument("--timeout", type=int, default=30)
    parser.add_argument("--skip-code", type=int, default=0)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.corpus, "MANIFEST.tsv")):
        print("no corpus: nothing checked")
        return args.skip_code
    files = list(manifest(args.corpus))[::max(1, args.every)]
    counts = dict.fromkeys(("opened", "refused", "known", "failed"), 0)
    with tempfile.TemporaryDirectory() as scratch:
        with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
            results = pool.map(lambda f: (f[0], check(args, scratch, *f)), files)
            for name, (outcome, detail) in results:
                counts[outcome] += 1
                if outcome in ("failed", "known") or args.verbose:
                    print("%s: %s %s" % (name, outcome, detail))
    print("files: %d %s" % (len(files), " ".join("%s: %d" % item for item in counts.items())))
    return 1 if counts["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
