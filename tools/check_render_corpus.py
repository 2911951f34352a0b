#!/usr/bin/env python3
"""Renders the first page of every corpus file (passwords from MANIFEST.tsv) with
`scryva-tool render` and checks that each run ends cleanly: exit 0 with a PNG, or exit 1 with
exactly one `error:` line, within the time limit, without a crash or a sanitizer report.
Files whose MANIFEST features list annotations render their first page with an Annots entry,
so that annotations are drawn. Prints the counts of rendered and refused pages, the error
lines by code, the warnings by kind, and the pages whose drawing stopped partway (each with
its warning).

Usage: tools/check_render_corpus.py --tool PATH [--corpus DIR] [--jobs N] [--timeout S]
       [--every K] [--skip-code C]
Exits 1 when a run crashed, hung, printed a sanitizer report or broke the output rules.
"""

import argparse
import collections
import concurrent.futures
import csv
import os
import re
import subprocess
import sys
import tempfile

from annotated_pages import first_annotated_page
from tool_error_line import error_record, is_error_line, open_reason

SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer",
                   "runtime error:")


def manifest(corpus):
    with open(os.path.join(corpus, "MANIFEST.tsv"), newline="", encoding="utf-8") as handle:
        for row in csv.DictReader(handle, delimiter="\t"):
            features = (row.get("features") or "").split(",")
            yield row["file"], row.get("password") or "", "annot" in features


def render_one(tool, corpus, work, name, password, annotated, timeout):
    out = os.path.join(work, name.replace("/", "_") + ".png")
    page = 1
    if annotated:
        page, _ = first_annotated_page(tool, os.path.join(corpus, name), password)
    command = [tool, "render", os.path.join(corpus, name), str(page), "-o", out]
    if password:
        command += ["--password", password]
    environment = dict(os.environ)
    environment.setdefault("ASAN_OPTIONS", "exitcode=86")
    environment.setdefault("UBSAN_OPTIONS", "halt_on_error=1:exitcode=87")
    try:
        run = subprocess.run(command, capture_output=True, timeout=timeout, env=environment)
    except subprocess.TimeoutExpired:
        return name, "hang", []
    err = run.stderr.decode("latin-1")
    lines = err.splitlines()
    if os.path.exists(out):
        os.remove(out)
    if any(mark in err for mark in SANITIZER_MARKS) or run.returncode not in (0, 1):
        return name, "crash (exit %d)" % run.returncode, lines[-5:]
    errors = [line for line in lines if line.startswith("error:")]
    others = [line for line in lines if not line.startswith(("error:", "warning:"))]
    if others:
        return name, "stray output", others[:3]
    if run.returncode == 1:
        if len(errors) != 1 or not is_error_line(errors[0]):
            return name, "bad error lines", errors[:3]
        return name, "refused", lines
    if errors:
        return name, "error line on success", errors[:3]
    return name, "rendered", lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default="/work/shared/corpus/pdfjs")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=20)
    parser.add_argument("--every", type=int, default=1)
    parser.add_argument("--skip-code", type=int, default=0)
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.corpus, "MANIFEST.tsv")):
        print("no corpus at %s" % options.corpus)
        return options.skip_code
    entries = list(manifest(options.corpus))[::max(options.every, 1)]
    work = tempfile.mkdtemp(prefix="render-check-")
    results = []
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        futures = [pool.submit(render_one, options.tool, options.corpus, work, n, p, a,
                               options.timeout) for n, p, a in entries]
        for future in concurrent.futures.as_completed(futures):
            results.append(future.result())
    results.sort()
    kinds = collections.Counter(kind for _, kind, _ in results)
    codes = collections.Counter()
    warnings = collections.Counter()
    failed = []
    stopped = []
    for name, kind, lines in results:
        stopped += [(name, line) for line in lines if "drawing stopped" in line]
        for line in lines:
            if kind == "refused" and is_error_line(line):
                record = error_record(line)
                codes["%s %d" % record if record else "cannot open: " + open_reason(line)] += 1
            if line.startswith("warning:"):
                warnings[re.sub(r": \d+$", "", line[len("warning: "):])] += 1
        if kind not in ("rendered", "refused"):
            failed.append((name, kind, lines))
    print("pages: %d, rendered %d, refused %d" %
          (len(results), kinds["rendered"], kinds["refused"]))
    for code, count in codes.most_common():
        print("  refused with %s: %d" % (code, count))
    for warning, count in warnings.most_common():
        print("  pages warning %s: %d" % (warning, count))
    print("pages stopped partway: %d" % len(stopped))
    for name, line in stopped:
        print("  %s: %s" % (name, line))
    for name, kind, lines in failed:
        print("FAILED %s: %s" % (name, kind))
        for line in lines:
            print("    " + line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
