#!/usr/bin/env python3
"""Sets `scryva-tool outline FILE --round-trip` beside `mutool show FILE outline` (a black-box
reference) for every file of a corpus whose catalog's Outlines has First and Last (passwords
from MANIFEST.tsv):
- the entries must come in the same order with the same nesting and titles, mutool's titles
  put through the display rules first (codes below 0x18 and U+FFFD as spaces, at most 255
  UTF-16 units, a surrogate pair never split);
- an entry with children must be open exactly when mutool shows it open ("-", not "+");
- every entry's dictionary, found again by its position, has the entry's title (the tool
  checks it with --round-trip).

A file that the engine does not open is "unopened". A file whose outline the task could not
load to its end is "refused" when mutool's listing agrees with the entries the task made
before the error (a malformed outline that mutool reads past is still a difference).
Differences listed in KNOWN_DIFFERENCES are expected, with their reason.

Usage: tools/check_outline_corpus.py --tool PATH [--corpus DIR] [--jobs N] [--every N]
                                     [--timeout S] [--skip-code N]
--every N checks every N-th file of those with an outline. Prints one line per file that is
not in agreement and a summary "files: N agreed: A ..."; exits 1 when a file differed or
failed. Without a corpus or mutool it exits 0 (or --skip-code).
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_pages_corpus import SANITIZER_MARKS, corpus_files, run  # noqa: E402
from tool_error_line import open_reason  # noqa: E402

MAX_TITLE_UNITS = 255

# Files whose differences are understood: file name -> reason.
KNOWN_DIFFERENCES = {
    "xfa_filled_imm1344e.pdf": "the titles end in a 0 byte: mutool ends them there, the bookmark "
                               "tree shows the byte as a space",
}


def mutool(arguments, path, password, timeout):
    return run(["mutool"] + arguments[:1] + (["-p", password] if password else []) +
               [path] + arguments[1:], timeout)


def has_outline(path, password, timeout):
    code, out, _ = mutool(["show", "trailer/Root/Outlines"], path, password, timeout)
    return code == 0 and "/First" in out and "/Last" in out


def display_title(title):
    """The title as the bookmark tree shows it."""
    shown = "".join(" " if ord(c) < 0x18 or c == "\ufffd" else c for c in title)
    units = 0
    kept = []
    for c in shown:
        size = 2 if ord(c) > 0xFFFF else 1
        if units + size > MAX_TITLE_UNITS:
            break
        kept.append(c)
        units += size
    return "".join(kept)


def mutool_outline(path, password, timeout):
    """[(depth, title, state)] with state "open", "closed" or "leaf"; None when it failed."""
    code, out, _ = mutool(["show", "outline"], path, password, timeout)
    if code is None or code != 0:
        return None
    entries = []
    for line in out.split("\n"):
        match = re.match(r'([|+-])(\t+)"(.*)', line, re.S)
        if not match:
            # A title with a line break goes on on the next line.
            if entries and line:
                depth, title, state = entries[-1]
                entries[-1] = (depth, title + "\n" + line, state)
            continue
        state = {"|": "leaf", "+": "closed", "-": "open"}[match.group(1)]
        entries.append((len(match.group(2)) - 1, match.group(3), state))
    return [(depth, display_title(unescape_title(text)), state) for depth, text, state in entries]


ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "b": "\b", "f": "\f", "\\": "\\", '"': '"'}


def unescape_title(text):
    """The title that mutool prints between quotes, C escapes (\\n, \\", \\x11) undone; the
    first quote that is not escaped ends it."""
    title = []
    i = 0
    while i < len(text) and text[i] != '"':
        if text[i] == "\\" and i + 1 < len(text):
            match = re.match(r"x([0-9a-fA-F]{2})|u([0-9a-fA-F]{4})", text[i + 1:])
            if match:
                title.append(chr(int(match.group(1) or match.group(2), 16)))
                i += 1 + len(match.group(0))
                continue
            title.append(ESCAPES.get(text[i + 1], text[i + 1]))
            i += 2
            continue
        title.append(text[i])
        i += 1
    return "".join(title)


def tool_outline(out):
    entries = []
    for line in out.split("\n"):
        if not line:
            continue
        stripped = line.lstrip("\t")
        title, _, state = stripped.rpartition("\t")
        entries.append((len(line) - len(stripped), title, state))
    # An entry with entries below it has children; the others are leaves.
    result = []
    for index, (depth, title, state) in enumerate(entries):
        has_children = index + 1 < len(entries) and entries[index + 1][0] > depth
        result.append((depth, title, state if has_children else "leaf"))
    return result


def first_difference(ours, theirs):
    for index, (a, b) in enumerate(zip(ours, theirs)):
        if a != b:
            return "entry %d: %r, mutool %r" % (index, a, b)
    if len(ours) != len(theirs):
        return "%d entries, mutool %d" % (len(ours), len(theirs))
    return None


def compare(tool, name, path, password, timeout):
    """(outcome, detail) for a file with an outline."""
    command = [tool, "outline", path, "--round-trip"] + (["--password", password] if password else [])
    code, out, err = run(command, timeout)
    if code is None:
        return "failed", "timeout"
    if any(mark in err for mark in SANITIZER_MARKS) or code not in (0, 1):
        return "failed", "exit %s %s" % (code, err.strip()[:300])
    line = err.strip().splitlines()[-1] if err.strip() else ""
    if code == 1 and open_reason(line) is not None:
        return "unopened", line
    theirs = mutool_outline(path, password, timeout)
    if theirs is None:
        return "failed", "mutool failed"
    ours = tool_outline(out)
    if code == 1:
        # Only the entries before the error can be compared; placeholders are not.
        made = [entry for entry in ours if entry[1] != "..."]
        prefix = [entry for entry in theirs if entry in made]
        if made and made == prefix[:len(made)]:
            return "refused", line
        if name in KNOWN_DIFFERENCES:
            return "known", KNOWN_DIFFERENCES[name]
        return "differed", line + "; " + (first_difference(made, theirs) or "")
    difference = first_difference(ours, theirs)
    if difference:
        if name in KNOWN_DIFFERENCES:
            return "known", KNOWN_DIFFERENCES[name]
        return "differed", difference
    return "agreed", "%d entries" % len(ours)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default="/work/shared/corpus/pdfjs")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--every", type=int, default=1)
    parser.add_argument("--timeout", type=int, default=60)
    parser.add_argument("--skip-code", type=int, default=0)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.corpus, "MANIFEST.tsv")) or not shutil.which("mutool"):
        print("no corpus or mutool: nothing checked")
        return args.skip_code
    files = list(corpus_files(args.corpus))
    counts = dict.fromkeys(("agreed", "unopened", "refused", "known", "differed", "failed"), 0)
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(
            lambda f: (f[0], has_outline(os.path.join(args.corpus, f[0]), f[1], args.timeout)),
            files))
    outlined = [f for f, (_, present) in zip(files, results) if present][::max(1, args.every)]
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        compared = pool.map(
            lambda f: (f[0], compare(args.tool, f[0], os.path.join(args.corpus, f[0]), f[1],
                                     args.timeout)), outlined)
        for name, result in compared:
            outcome, detail = result
            counts[outcome] += 1
            if outcome != "agreed" or args.verbose:
                print("%s: %s %s" % (name, outcome, detail))
    print("files: %d %s" % (len(outlined), " ".join("%s: %d" % item for item in counts.items())))
    return 1 if counts["differed"] or counts["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
