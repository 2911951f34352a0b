#!/usr/bin/python3
"""CPU time (user + system) of `scryva-tool render` with and without annotations over the first
page with annotations of every corpus file whose MANIFEST features list them, beside `pdftoppm`
with and without `-hide-annotations` on the same pages in the same run; prints what drawing the
annotations costs each renderer and the ratio of those costs.

Usage: bench/render_annotations_bench.py --tool PATH [--corpus DIR] [--dpi N] [--timeout S]
"""

import argparse
import csv
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from annotated_pages import first_annotated_page  # noqa: E402
from render_corpus_bench import cpu_seconds  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default="/work/shared/corpus/pdfjs")
    parser.add_argument("--dpi", type=int, default=96)
    parser.add_argument("--timeout", type=float, default=60)
    options = parser.parse_args()
    work = tempfile.mkdtemp(prefix="annotation-bench-")
    out = os.path.join(work, "page.png")
    totals = {"ours": 0.0, "ours bare": 0.0, "poppler": 0.0, "poppler bare": 0.0}
    pages = 0
    with open(os.path.join(options.corpus, "MANIFEST.tsv"), newline="", encoding="utf-8") as f:
        rows = [r for r in csv.DictReader(f, delimiter="\t")
                if "annot" in (r.get("features") or "").split(",")]
    for row in rows:
        path = os.path.join(options.corpus, row["file"])
        password = row.get("password") or ""
        page, _ = first_annotated_page(options.tool, path, password)
        ours = [options.tool, "render", path, str(page), "--dpi", str(options.dpi), "-o", out]
        ours += ["--password", password] if password else []
        poppler = ["pdftoppm", "-cropbox", "-r", str(options.dpi), "-f", str(page), "-l",
                   str(page), "-png", "-singlefile"]
        poppler += (["-upw", password] if password else []) + [path, out[:-4]]
        runs = {"ours": ours, "ours bare": ours + ["--no-annotations"],
                "poppler": poppler,
                "poppler bare": poppler[:1] + ["-hide-annotations"] + poppler[1:]}
        times = {label: cpu_seconds(command, options.timeout) for label, command in runs.items()}
        if any(t is None for t in times.values()):
            continue
        for label, seconds in times.items():
            totals[label] += seconds
        pages += 1
    for label, seconds in totals.items():
        print("%-13s %8.3f s CPU over %d pages" % (label, seconds, pages))
    ours_cost = totals["ours"] - totals["ours bare"]
    poppler_cost = totals["poppler"] - totals["poppler bare"]
    print("annotations cost: ours %.3f s, poppler %.3f s" % (ours_cost, poppler_cost))
    if poppler_cost > 0:
        print("ratio ours / poppler: %.2f" % (ours_cost / poppler_cost))
    return 0


if __name__ == "__main__":
    sys.exit(main())
