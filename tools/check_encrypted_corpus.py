#!/usr/bin/env python3
"""Runs `scryva-tool check FILE --password P` over the encrypted files of a corpus (every file
whose bytes name an /Encrypt dictionary; the password comes from MANIFEST.tsv) and verifies:
- RC4 files (revisions 2 to 4) authenticate with their password and end the check cleanly
  (exit 0, or exit 1 with one error line that is not a refusal of the password or handler);
- AES files end with exit 1 and one line "error: cannot open FILE: unsupported encryption";
- damaged files (qpdf must reconstruct them) end cleanly, with any one error line;
- files that name /Encrypt only outside their trailer check as plain files;
and, for all of them, no timeout, no crash and no sanitizer report. The method of each file is
asked of qpdf (`--show-encryption`); without qpdf the manifest's features decide ("aes").

Usage: tools/check_encrypted_corpus.py --tool PATH [--corpus DIR] [--timeout S] [--skip-code N]
Prints one line per file and the counts; exits 0 when every file meets its expectation.
"""

import argparse
import csv
import os
import re
import shutil
import subprocess
import sys

from tool_error_line import open_reason

SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer",
                   "runtime error:")


def encrypted_files(corpus):
    with open(os.path.join(corpus, "MANIFEST.tsv"), newline="", encoding="utf-8") as handle:
        for row in csv.DictReader(handle, delimiter="\t"):
            path = os.path.join(corpus, row["file"])
            with open(path, "rb") as pdf:
                if b"/Encrypt" not in pdf.read():
                    continue
            yield row["file"], row.get("password") or "", row.get("features") or ""


def method_of(path, password, features):
    """'rc4', 'aes', 'damaged' or 'plain' (the bytes name /Encrypt, the trailer does not)."""
    if shutil.which("qpdf") is None:
        return "aes" if "aes" in features.split(",") else "rc4"
    result = subprocess.run(["qpdf", "--show-encryption", "--password=" + password, path],
                            capture_output=True, timeout=60)
    text = (result.stdout + result.stderr).decode("utf-8", "replace")
    if "file is damaged" in text or "not a dictionary" in text:
        return "damaged"
    if "File is not encrypted" in text:
        return "plain"
    if re.search(r"encryption method: AESv", text) or re.search(r"^R = [56]$", text, re.M):
        return "aes"
    return "rc4"


def run_check(tool, path, password, timeout):
    environment = dict(os.environ)
    environment.setdefault("ASAN_OPTIONS", "exitcode=86")
    environment.setdefault("UBSAN_OPTIONS", "halt_on_error=1:exitcode=87")
    try:
        result = subprocess.run([tool, "check", path, "--password", password],
                                capture_output=True, timeout=timeout, env=environment)
    except subprocess.TimeoutExpired:
        return None, ""
    return result.returncode, result.stderr.decode("utf-8", "replace")


def judge(method, code, stderr):
    """(outcome, passed)."""
    if code is None:
        return "timeout", False
    if any(mark in stderr for mark in SANITIZER_MARKS):
        return "sanitizer report", False
    lines = [line for line in stderr.splitlines() if line]
    clean_error = code == 1 and len(lines) == 1 and lines[0].startswith("error: ")
    if code == 0 and not lines:
        outcome = "checked"
    elif clean_error and open_reason(lines[0]) == "unsupported encryption":
        outcome = "unsupported"
    elif clean_error and open_reason(lines[0]) in ("wrong password", "needs a password"):
        outcome = "wrong password"
    elif clean_error:
        outcome = "error: " + lines[0][len("error: "):]
    else:
        return f"bad exit {code}: {stderr[-500:]}", False
    if method == "rc4":
        return outcome, outcome not in ("unsupported", "wrong password")
    if method == "aes":
        return outcome, outcome == "unsupported"
    if method == "plain":
        return outcome, outcome == "checked"
    return outcome, True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default="")
    parser.add_argument("--timeout", type=float, default=20.0)
    parser.add_argument("--skip-code", type=int, default=0)
    args = parser.parse_args()
    if not args.corpus or not os.path.exists(os.path.join(args.corpus, "MANIFEST.tsv")):
        print("no corpus: nothing checked")
        return args.skip_code

    counts = {}
    failures = 0
    for name, password, features in encrypted_files(args.corpus):
        path = os.path.join(args.corpus, name)
        method = method_of(path, password, features)
        code, stderr = run_check(args.tool, path, password, args.timeout)
        outcome, passed = judge(method, code, stderr)
        key = method + " " + ("checked" if outcome == "checked" else
                              outcome if not outcome.startswith("error") else "other error")
        counts[key] = counts.get(key, 0) + 1
        if not passed:
            failures += 1
        print(f"{'ok  ' if passed else 'FAIL'} {method:8} {name}: {outcome}")
    total = sum(counts.values())
    print(f"{total} encrypted files: " +
          ", ".join(f"{key} {count}" for key, count in sorted(counts.items())))
    print(f"{total - failures} met their expectation, {failures} did not")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
