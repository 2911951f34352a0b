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
import concurrent.futures
import os
import subprocess
import sys
import time

from check_corpus import SANITIZER_MARKS, manifest


def check_one(tool, corpus, name, password, timeout):
    command = [tool, "text", os.path.join(corpus, name)]
    if password:
        command += ["--password", password]
    environment = dict(os.environ)
    environment.setdefault("ASAN_OPTIONS", "exitcode=86")
    environment.setdefault("UBSAN_OPTIONS", "halt_on_error=1:exitcode=87")
    started = time.monotonic()
    try:
        result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                timeout=timeout, env=environment)
    except subprocess.TimeoutExpired:
        return name, "timeout", f"no answer within {timeout} s", timeout
    seconds = time.monotonic() - started
    stderr = result.stderr.decode("utf-8", "replace")
    lines = [line for line in stderr.splitlines() if line]
    if any(mark in stderr for mark in SANITIZER_MARKS):
        return name, "sanitizer", stderr[-2000:], seconds
    if result.returncode == 0 and all(line.startswith("warning: ") for line in lines):
        return name, "warned" if lines else "ok", "; ".join(lines)[:300], seconds
    if result.returncode == 1 and len(lines) == 1 and lines[0].startswith("error: "):
        return name, "error", lines[0], seconds
    return name, "bad-exit", f"exit {result.returncode}: {stderr[-2000:]}", seconds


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
    outcomes = {}
    problems = []
    slowest = (0.0, "")
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = [pool.submit(check_one, args.tool, args.corpus, name, password, args.timeout)
                   for name, password in files]
        for future in concurrent.futures.as_completed(futures):
            name, outcome, detail, seconds = future.result()
            outcomes[outcome] = outcomes.get(outcome, 0) + 1
            slowest = max(slowest, (seconds, name))
            if outcome not in ("ok", "warned", "error"):
                problems.append((name, outcome, detail))
            elif args.verbose and outcome != "ok":
                print(f"{name}: {outcome} {detail}")
    summary = ", ".join(f"{key} {value}" for key, value in sorted(outcomes.items()))
    print(f"{len(files)} files: {summary}; slowest {slowest[1]} ({slowest[0]:.2f} s)")
    for name, outcome, detail in sorted(problems):
        print(f"FAIL {name}: {outcome}: {detail}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
