#!/usr/bin/env python3
"""Runs `scryva-tool reflow FILE 1 --width 480 -o /dev/null` on the first page of every file of
a corpus and verifies that each run ends cleanly within the time limit: exit 0 (warnings
allowed), or exit 1 with exactly one line on standard error that starts with "error: ", and no
sanitizer report.

Usage: tools/check_reflow_layout_corpus.py --tool PATH [--corpus DIR] [--jobs N] [--every N]
       [--timeout S] [--skip-code N] [--verbose]
--every N checks every Nth file of the manifest (a fixed spread sample).
"""

import sys

from check_corpus import check_one, sweep_corpus


def main():
    return sweep_corpus(lambda args, name, password: check_one(
        args.tool, args.corpus, name, password, args.timeout, "reflow", True,
        ("1", "--width", "480", "-o", "/dev/null")), 2, 20.0)


if __name__ == "__main__":
    sys.exit(main())
