#!/usr/bin/env python3
"""Records the first page of every corpus file with `scryva-tool content --count` and checks
that each recording ends: complete, or with a stored error, never with a crash, a hang or a
sanitizer report. Prints how many recordings are complete, the stored errors by code and by
the operator they stopped at, and the files whose page could not be recorded at all (a file
the engine cannot open, a page it cannot find), with their error lines.

Usage: tools/sweep_content_corpus.py --tool PATH [--corpus DIR] [--jobs N] [--timeout S]
       [--every K] [--skip-code C]
Exits 1 when a run crashed, hung or printed a sanitizer report; 0 otherwise.
"""

import argparse
import collections
import concurrent.futures
import csv
import os
import re
import subprocess
import sys

SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer",
                   "runtime error:")
STORED = re.compile(r"^stored error: (\S+) (-?\d+) at byte (\d+) near (.*)$")
# Operands that come before the operator at which a recording stopped.
OPERAND = re.compile(r"""\s*(?:[-+.\d]+|/[^\s/\[\]()<>{}%]*|\([^)]*\)?|<<|>>|<[^>]*>?|\[|\])""")


def manifest(corpus):
    with open(os.path.join(corpus, "MANIFEST.tsv"), newline="", encoding="utf-8") as handle:
        for row in csv.DictReader(handle, delimiter="\t"):
            yield row["file"], row.get("password") or ""


def operator_near(text):
    """The first keyword in `text` after its operands."""
    position = 0
    while True:
        match = OPERAND.match(text, position)
        if not match or match.end() == position:
            break
        position = match.end()
    word = re.match(r"\s*([^\s/\[\]()<>{}%]+)", text[position:])
    return word.group(1) if word else "?"


def record_one(tool, corpus, name, password, timeout):
    command = [tool, "content", os.path.join(corpus, name), "1", "--count"]
    if password:
        command += ["--password", password]
    environment = dict(os.environ)
    environment.setdefault("ASAN_OPTIONS", "exitcode=86")
    environment.setdefault("UBSAN_OPTIONS", "halt_on_error=1:exitcode=87")
    try:
        run = subprocess.run(command, capture_output=True, timeout=timeout, env=environment)
    except subprocess.TimeoutExpired:
        return name, "hang", None, ""
    out = run.stdout.decode("latin-1")
    err = run.stderr.decode("latin-1")
    if any(mark in err for mark in SANITIZER_MARKS) or run.returncode not in (0, 1):
        return name, "crash", None, err.strip()[-300:]
    if run.returncode == 1:
        return name, "unopened", None, err.strip()
    for line in out.splitlines():
        match = STORED.match(line)
        if match:
            operator = operator_near(match.group(4))
            return name, "stored", (match.group(1), int(match.group(2)), operator), line
    return name, "complete", None, ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default=os.path.join(os.path.dirname(__file__), "..", "..",
                                                         "shared", "corpus", "pdfjs"))
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--every", type=int, default=1, help="only every K-th file")
    parser.add_argument("--skip-code", type=int, default=0)
    parser.add_argument("--verbose", action="store_true")
    arguments = parser.parse_args()
    if not os.path.exists(os.path.join(arguments.corpus, "MANIFEST.tsv")):
        print("no corpus at", arguments.corpus)
        return arguments.skip_code
    files = list(manifest(arguments.corpus))[::arguments.every]
    results = []
    with concurrent.futures.ThreadPoolExecutor(arguments.jobs) as pool:
        futures = [pool.submit(record_one, arguments.tool, arguments.corpus, name, password,
                               arguments.timeout) for name, password in files]
        for future in futures:
            results.append(future.result())
    kinds = collections.Counter(kind for _, kind, _, _ in results)
    stored = collections.Counter(key for _, kind, key, _ in results if kind == "stored")
    print(f"first pages: {len(results)}  complete: {kinds['complete']}  "
          f"stored errors: {kinds['stored']}  not recorded: {kinds['unopened']}  "
          f"crashes: {kinds['crash']}  hangs: {kinds['hang']}")
    for (domain, code, operator), count in stored.most_common():
        print(f"  {count:4d}  {domain} {code} at {operator}")
    unopened = collections.Counter(detail.split(":")[1].strip() if ":" in detail else detail
                                   for _, kind, _, detail in results if kind == "unopened")
    for what, count in unopened.most_common():
        print(f"  {count:4d}  not recorded: {what}")
    failed = False
    for name, kind, _, detail in results:
        if kind in ("crash", "hang"):
            failed = True
            print(f"{kind}: {name} {detail}")
        elif arguments.verbose and kind != "complete":
            print(f"{kind}: {name} {detail}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
