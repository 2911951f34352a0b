#!/usr/bin/python3
"""CPU time (user + system) of `scryva-tool search` for a word that no page holds (so every
page is searched) beside a `mutool run` script that searches every page for it, on the same
files in the same run: tracemonkey.pdf of the corpus and a generated 300-page document of
dense text. Prints the pages per second of each side and the ratio of the times (ours /
mutool's). Each side runs --repeat times; the fastest run counts.

Usage: bench/text_search_bench.py --tool PATH [--corpus DIR] [--repeat N] [--timeout S]
"""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from text_capture_bench import cpu_seconds, dense_document  # noqa: E402

ABSENT = "zyzzogeton"
MUTOOL_SCRIPT = """
var doc = new Document(scriptArgs[0]);
var hits = 0;
for (var i = 0; i < doc.countPages(); ++i) hits += doc.loadPage(i).search(scriptArgs[1]).length;
print("matches: " + hits);
"""


def pages_of(tool, path, timeout):
    out = subprocess.run([tool, "info", path], capture_output=True, timeout=timeout).stdout
    for line in out.decode().splitlines():
        if line.startswith("pages:"):
            return int(line.split()[1])
    return 0


def fastest(command, repeat, timeout):
    best = None
    for _ in range(repeat):
        seconds, out = cpu_seconds(command, timeout)
        if seconds is None or "matches: 0" not in out:
            return None
        best = seconds if best is None else min(best, seconds)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default="/work/shared/corpus/pdfjs")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=300)
    options = parser.parse_args()

    work = tempfile.mkdtemp(prefix="search-bench-")
    script = os.path.join(work, "search.js")
    with open(script, "w") as handle:
        handle.write(MUTOOL_SCRIPT)
    dense = os.path.join(work, "dense.pdf")
    dense_document(dense)
    files = [("tracemonkey.pdf", os.path.join(options.corpus, "tracemonkey.pdf")),
             ("dense 300 pages", dense)]
    for label, path in files:
        if not os.path.exists(path):
            print(f"{label}: missing")
            continue
        pages = pages_of(options.tool, path, options.timeout)
        ours = fastest([options.tool, "search", path, ABSENT], options.repeat, options.timeout)
        theirs = fastest(["mutool", "run", script, path, ABSENT], options.repeat,
                         options.timeout)
        if ours is None or theirs is None:
            print(f"{label}: a side failed")
            continue
        print(f"{label}: {pages} pages; ours {ours:.3f} s ({pages / max(ours, 1e-9):,.0f} "
              f"pages/s), mutool {theirs:.3f} s ({pages / max(theirs, 1e-9):,.0f} pages/s), "
              f"ratio {ours / max(theirs, 1e-9):.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
