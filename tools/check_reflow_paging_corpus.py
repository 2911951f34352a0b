#!/usr/bin/env python3
"""Pages through every reflowable file of a corpus in reflow, in the desktop's document window
and in the Pocket PC's (tests' viewer_reflow_paging_probe: the scripted host, the program's
renderer and reflow, the file's password from MANIFEST.tsv): Next Page up to TURNS times and
Previous Page back, then Page Down up to STEPS times and Page Up back. A file passes when, on
both windows,
- each Next Page brings the next page to the window's top until the last page, where Next
  Page stays, and each Previous Page brings the one before until the first, where it stays;
- each Page Down shows a new screen, never an earlier page at the top, until the screen stays,
  which is only once the last page stands at the top; each Page Up shows a new screen, never a
  later page at the top, until it is back at the screen reflow began with;
- after every command the page field names the page that fills most of the window;
and the probe ended within the timeout without a crash or a sanitizer report. Files whose
first screen shows no reflowed page, and files that do not open, are skipped.

Usage: tools/check_reflow_paging_corpus.py --probe PATH [--corpus DIR] [--jobs N] [--every N]
                                           [--timeout S] [--skip-code N] [--verbose]
Prints one line per file that failed and a summary "files: N paged: P skipped: S failed: F";
exits 1 when a file failed. Without a corpus it exits 0 (or --skip-code).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_pages_corpus as pages  # noqa: E402
import check_viewer_open_corpus as open_sweep  # noqa: E402

# The document windows: the desktop's (573 x 764 less its bars) and the Pocket PC's.
WINDOWS = (("desktop", "573x690"), ("pocketpc", "240x242"))
# Commands each way: enough for the pages of most files, bounded for the long ones.
TURNS = 12
STEPS = 30


def parse(out):
    """(fields, screens): the probe's "key: value" lines and its screens in order, each
    (command, top, offset, field, fullest)."""
    fields = {}
    screens = []
    for line in out.splitlines():
        words = line.split()
        if len(words) == 5 and words[0] in ("start", "next", "previous", "down", "up"):
            screens.append((words[0],) + tuple(int(w) for w in words[1:]))
        else:
            key, _, value = line.partition(": ")
            fields[key] = value
    return fields, screens


def check_walk(screens, count):
    """The first fault of one window's walk, or ""."""
    for command, top, offset, field, fullest in screens:
        if field != fullest:
            return "%s: the field names page %d, page %d fills the window" % (
                command, field + 1, fullest + 1)
    start = screens[0]
    walks = {}
    for screen in screens[1:]:
        walks.setdefault(screen[0], []).append(screen)
    # Next Page and Previous Page: one page a command, to the last page and back.
    top = start[1]
    for command, step in (("next", 1), ("previous", -1)):
        for screen in walks.get(command, []):
            top = min(max(top + step, 0), count - 1)
            if screen[1] != top:
                return "%s: page %d at the top, not %d" % (command, screen[1] + 1, top + 1)
    # Page Down and Page Up: a new screen a step until the end, then the screen stays.
    for command, later in (("down", True), ("up", False)):
        previous = walks["previous"][-1] if command == "down" else walks["down"][-1]
        stayed = False
        for screen in walks.get(command, []):
            same = screen[1:3] == previous[1:3]
            if stayed and not same:
                return "%s: moved on after it stayed" % command
            if same and not stayed:
                stayed = True
                end = count - 1 if later else start[1]
                if screen[1] != end or (not later and screen[1:3] != start[1:3]):
                    return "%s: stays with page %d at the top" % (command, screen[1] + 1)
            if (screen[1] < previous[1]) if later else (screen[1] > previous[1]):
                return "%s: page %d at the top after page %d" % (command, screen[1] + 1,
                                                                  previous[1] + 1)
            previous = screen
        # Page Up goes back the way Page Down came, so it ends where reflow began.
        if not later and walks.get("up") and walks["up"][-1][1:3] != start[1:3]:
            return "up: not back at the start"
    return ""


def check(args, name, password):
    path = os.path.join(args.corpus, name)
    for window, size in WINDOWS:
        command = [args.probe, path, "--window", size, "--turns", str(TURNS), "--steps",
                   str(STEPS)] + (["--password", password] if password else [])
        code, out, err = pages.run(command, args.timeout)
        if code is None:
            return "failed", "%s: timeout" % window
        if any(mark in err for mark in pages.SANITIZER_MARKS):
            return "failed", "%s: sanitizer: %s" % (window, err.strip()[:300])
        fields, screens = parse(out)
        if fields.get("result") != "1" or fields.get("reflowed") != "1":
            return "skipped", ""
        if code != 0:
            return "failed", "%s: exit %s: %s" % (window, code, " ".join(out.split())[-300:])
        fault = check_walk(screens, int(fields.get("pages", "0")))
        if fault:
            return "failed", "%s: %s" % (window, fault)
    return "paged", ""


def main():
    args = open_sweep.probe_arguments(60)
    if not os.path.exists(os.path.join(args.corpus, "MANIFEST.tsv")):
        print("no corpus: nothing checked")
        return args.skip_code
    return open_sweep.sweep_files(args, check, ("paged", "skipped", "failed"))


if __name__ == "__main__":
    sys.exit(main())
