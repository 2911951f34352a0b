#!/usr/bin/env python3
"""Opens every file of a corpus in the document view (tests' viewer_view_probe: the scripted
host, the renderer double that draws each page a colour, the file's password from MANIFEST.tsv)
and walks it: every visible page drawn in single-page and in continuous mode, a scroll to the
last page and back. With --probe-arg=--content the probe draws the pages from their content
and walks page 1 through a scroll and zooms instead. A file passes when the probe ends within the timeout with exit 0 (every
visible page drawn, the busy state over at the end) and without a crash or a sanitizer report;
a file that does not open passes as "refused".

Usage: tools/check_viewer_view_corpus.py --probe PATH [--probe-arg ARG]... [--tool PATH]
                                         [--corpus DIR] [--jobs N] [--every N] [--timeout S]
                                         [--skip-code N]
--every N checks every N-th file (a fixed spread sample); --jobs N runs N probes at once.
Prints one line per file that failed and a summary "files: N viewed: V refused: R failed: F";
exits 1 when a file failed. Without a corpus it exits 0 (or --skip-code).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_pages_corpus as pages  # noqa: E402
import check_viewer_open_corpus as open_sweep  # noqa: E402


def check(args, name, password):
    path = os.path.join(args.corpus, name)
    command = [args.probe, path] + (["--password", password] if password else [])
    command += args.probe_arg
    code, out, err = pages.run(command, args.timeout)
    if code is None:
        return "failed", "timeout"
    if any(mark in err for mark in pages.SANITIZER_MARKS):
        return "failed", "sanitizer: " + err.strip()[:300]
    fields = dict(line.partition(": ")[::2] for line in out.splitlines())
    if code != 0:
        return "failed", "exit %s: %s" % (code, " ".join(out.split())[:300])
    return ("viewed" if fields.get("result") == "1" else "refused"), ""


def main():
    args = open_sweep.probe_arguments(30)
    if not os.path.exists(os.path.join(args.corpus, "MANIFEST.tsv")):
        print("no corpus: nothing checked")
        return args.skip_code
    return open_sweep.sweep_files(args, check, ("viewed", "refused", "failed"))


if __name__ == "__main__":
    sys.exit(main())
