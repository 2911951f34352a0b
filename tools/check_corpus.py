#!/usr/bin/env python3
"""Runs `scryva-tool check` over every file of a corpus and verifies that each run ends
cleanly: exit 0 with nothing on standard error, or exit 1 with exactly one line on standard
error that starts with "error: ", within the time limit, without a sanitizer report.

Usage: tools/check_corpus.py --tool PATH [--corpus DIR] [--jobs N] [--timeout S] [--every K]
       [--verbose]
The corpus directory holds MANIFEST.tsv (file, bytes, password, features). Exits 0 when
every file passes; prints the files that do not and exits 1 otherwise. Without a corpus it
prints a note and exits 0 (the ctest that runs it is then skipped by its SKIP_RETURN_CODE
when --skip-code is given).
"""

import argparse
import concurrent.futures
import csv
import os
import subprocess
import sys
import time

SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer",
                   "runtime error:")


def manifest(corpus):
    with open(os.path.join(corpus, "MANIFEST.tsv"), newline="", encoding="utf-8") as handle:
        for row in csv.DictReader(handle, delimiter="\t"):
            yield row["file"], row.get("password") or ""


def sanitizer_environment():
    """The environment for a run of the tool: a sanitizer's report must not pass for the
    tool's own exit code 1."""
    environment = dict(os.environ)
    environment.setdefault("ASAN_OPTIONS", "exitcode=86")
    environment.setdefault("UBSAN_OPTIONS", "halt_on_error=1:exitcode=87")
    return environment


def check_one(tool, corpus, name, password, timeout, command="check", warnings=False,
              arguments=(), cases=None):
    """Runs `scryva-tool COMMAND FILE ARGUMENTS`; with `warnings`, "warning:" lines may precede
    a clean exit (outcome "warned"). `cases` (text) goes to the standard input of a command
    that runs many cases in one run, and a case that failed, an "error: " line on its standard
    output, makes the run's outcome "error"."""
    command = [tool, command, os.path.join(corpus, name)] + list(arguments)
    if password:
        command += ["--password", password]
    environment = sanitizer_environment()
    started = time.monotonic()
    try:
        result = subprocess.run(command, stdout=subprocess.DEVNULL if cases is None else
                                subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout,
                                env=environment, input=None if cases is None else cases.encode())
    except subprocess.TimeoutExpired:
        return name, "timeout", f"no answer within {timeout} s", timeout
    seconds = time.monotonic() - started
    stderr = result.stderr.decode("utf-8", "replace")
    lines = [line for line in stderr.splitlines() if line]
    if any(mark in stderr for mark in SANITIZER_MARKS):
        return name, "sanitizer", stderr[-2000:], seconds
    if result.returncode == 0 and not lines:
        failed = [line for line in (result.stdout or b"").decode("utf-8", "replace").splitlines()
                  if line.startswith("error: ")]
        if failed:
            return name, "error", failed[0], seconds
        return name, "ok", "", seconds
    if (warnings and result.returncode == 0 and
            all(line.startswith("warning: ") for line in lines)):
        return name, "warned", "; ".join(lines)[:300], seconds
    if result.returncode == 1 and len(lines) == 1 and lines[0].startswith("error: "):
        return name, "error", lines[0], seconds
    return name, "bad-exit", f"exit {result.returncode}: {stderr[-2000:]}", seconds


def sweep(files, check, jobs, verbose):
    """Runs `check(name, password)` over the files on `jobs` threads, prints the outcomes and
    the failures; returns the exit code (1 when anything failed)."""
    outcomes = {}
    problems = []
    slowest = (0.0, "")
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        futures = [pool.submit(check, name, password) for name, password in files]
        for future in concurrent.futures.as_completed(futures):
            name, outcome, detail, seconds = future.result()
            outcomes[outcome] = outcomes.get(outcome, 0) + 1
            slowest = max(slowest, (seconds, name))
            if outcome not in ("ok", "warned", "error"):
                problems.append((name, outcome, detail))
            elif verbose and outcome != "ok":
                print(f"{name}: {outcome} {detail}")
    summary = ", ".join(f"{key} {value}" for key, value in sorted(outcomes.items()))
    print(f"{len(files)} files: {summary}; slowest {slowest[1]} ({slowest[0]:.2f} s)")
    for name, outcome, detail in sorted(problems):
        print(f"FAIL {name}: {outcome}: {detail}")
    return 1 if problems else 0


def sweep_corpus(check, jobs, timeout):
    """Parses the options the corpus sweeps share (`jobs` and `timeout` are the defaults) and
    runs `check(args, name, password)` over every --every-th file of the manifest."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default="")
    parser.add_argument("--jobs", type=int, default=jobs)
    parser.add_argument("--timeout", type=float, default=timeout)
    parser.add_argument("--every", type=int, default=1, help="only every K-th file")
    parser.add_argument("--skip-code", type=int, default=0)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    if not args.corpus or not os.path.exists(os.path.join(args.corpus, "MANIFEST.tsv")):
        print("no corpus: nothing checked")
        return args.skip_code

    files = list(manifest(args.corpus))[::max(args.every, 1)]
    return sweep(files, lambda name, password: check(args, name, password), args.jobs,
                 args.verbose)


def main():
    return sweep_corpus(lambda args, name, password: check_one(args.tool, args.corpus, name,
                                                               password, args.timeout),
                        os.cpu_count() or 2, 10.0)


if __name__ == "__main__":
    sys.exit(main())
