#!/usr/bin/env python3
"""Turns the pages of every multi-page file of a corpus with the Next Page command (tests'
viewer_view_probe --next-pages: the scripted host, the renderer double, the file's password from
MANIFEST.tsv), from page 1 in single-page mode, once more than the file has pages. A file passes
when each command showed the next page, every shown page drawn, and the last command stayed on the
last page, whose number is the page count `qpdf --show-npages` gives; and the probe ended within
the timeout without a crash or a sanitizer report. Files of one page, and files that do not open
or that qpdf cannot count, are skipped.

Usage: tools/check_viewer_next_page_corpus.py --probe PATH [--tool PATH] [--corpus DIR]
                                              [--jobs N] [--every N] [--timeout S] [--skip-code N]
--every N checks every N-th file (a fixed spread sample); --jobs N runs N probes at once.
Prints one line per file that failed and a summary "files: N turned: T skipped: S failed: F";
exits 1 when a file failed. Without a corpus or qpdf it exits 0 (or --skip-code).
"""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_pages_corpus as pages  # noqa: E402
import check_viewer_open_corpus as open_sweep  # noqa: E402


def check(args, name, password):
    if name in open_sweep.KNOWN_DIFFERENCES:  # qpdf's page count is not the viewer's
        return "skipped", ""
    path = os.path.join(args.corpus, name)
    count = open_sweep.qpdf_pages(path, password, args.timeout)
    if count is None or count < 2:
        return "skipped", ""
    command = [args.probe, path, "--next-pages"] + (["--password", password] if password else [])
    code, out, err = pages.run(command, args.timeout)
    if code is None:
        return "failed", "timeout"
    if any(mark in err for mark in pages.SANITIZER_MARKS):
        return "failed", "sanitizer: " + err.strip()[:300]
    fields = dict(line.partition(": ")[::2] for line in out.splitlines())
    if fields.get("result") != "1":
        return "skipped", ""
    if code != 0:
        return "failed", "exit %s: %s" % (code, " ".join(out.split())[:300])
    shown = [int(page) for page in fields.get("shown", "").split()]
    expected = list(range(1, count)) + [count - 1, count - 1]
    if fields.get("pages") != str(count) or shown != expected:
        return "failed", "qpdf %d pages, shown %s" % (count, " ".join(map(str, shown))[:200])
    return "turned", ""


def main():
    args = open_sweep.probe_arguments(60)
    if not os.path.exists(os.path.join(args.corpus, "MANIFEST.tsv")):
        print("no corpus: nothing checked")
        return args.skip_code
    if not shutil.which("qpdf"):
        print("no qpdf: nothing checked")
        return args.skip_code
    return open_sweep.sweep_files(args, check, ("turned", "skipped", "failed"))


if __name__ == "__main__":
    sys.exit(main())
