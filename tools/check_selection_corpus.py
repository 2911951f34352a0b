#!/usr/bin/env python3
"""Runs `scryva-tool select` on the first page of every file of a corpus, in each mode, once
over a rectangle far larger than any page (every character of the page, two points at its
far corners) and once over a band across the usual page (points on the glyphs of a page of
running text), and verifies that each run ends cleanly within the time limit: exit 0, or exit
1 with exactly one line on standard error that starts with "error: ", and no sanitizer report.
All six selections of a file are made in one run (`select FILE 1 --each`), where a selection
that fails prints its own "error: " line.

Usage: tools/check_selection_corpus.py --tool PATH [--corpus DIR] [--jobs N] [--every N]
       [--timeout S] [--skip-code N] [--verbose]
--every N checks every Nth file of the manifest (a fixed spread sample).
"""

import sys

from check_corpus import check_one, sweep_corpus

REQUESTS = (("-32000", "32000", "32000", "-32000"), ("0", "500", "612", "300"))


def check_file(tool, corpus, name, password, timeout):
    """The outcome of the file's selections, all made in one run of the tool (the first
    failing case's error, if one fails)."""
    cases = "".join(" ".join(request) + " " + mode + "\n"
                    for mode in ("0", "1", "2") for request in REQUESTS)
    return check_one(tool, corpus, name, password, timeout * len(cases.splitlines()), "select",
                     False, ("1", "--each"), cases)


def main():
    return sweep_corpus(lambda args, name, password: check_file(
        args.tool, args.corpus, name, password, args.timeout), 2, 20.0)


if __name__ == "__main__":
    sys.exit(main())
