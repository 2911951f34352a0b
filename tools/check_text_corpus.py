#!/usr/bin/env python3
"""Runs `scryva-tool text` over every page of every file of a corpus (one run per file, all
pages) and verifies that each run ends cleanly within the time limit: exit 0 (a page whose
text stops early adds a "warning:" line, nothing else may appear on standard error), or exit
1 with exactly one line on standard error that starts with "error: ", and no sanitizer
report.

Usage: tools/check_text_corpus.py --tool PATH [--corpus DIR] [--jobs N] [--every N]
       [--timeout S] [--skip-code N] [--verbose]
--every N checks every Nth file of the manifest (a fixed spread sample).
"""

import argparse
import os
import sys

from check_corpus import check_one, manifest, sweep


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default="")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--every", type=int, default=1)
    parser.add_argument("--timeout", type=float, default=20.0)
    parser.add_argument("--skip-code", type=int, default=0)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    if not args.corpus or not os.path.exists(os.path.join(args.corpus, "MANIFEST.tsv")):
        print("no corpus: nothing checked")
        return args.skip_code
    files = list(manifest(args.corpus))[::max(1, args.every)]
    return sweep(files, lambda name, password: check_one(args.tool, args.corpus, name, password,
                                                         args.timeout, "text", True),
                 args.jobs, args.verbose)


if __name__ == "__main__":
    sys.exit(main())
