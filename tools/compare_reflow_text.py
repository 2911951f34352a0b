#!/usr/bin/python3
"""Sets the text of the reflow's page analysis, leaf after leaf as `scryva-tool reflow --blocks`
prints it, and the text of the page reflowed at 480 pixels as placed (`scryva-tool reflow
--width 480 --text`; a page shown unreflowed is a fallback and scores nothing), beside the words of `pdftotext -f P -l P` (its reading order), with `pdftotext -raw`
(the words in content order) as a baseline, and the page's plain text capture (`scryva-tool
text`, the same words in content order) as a second one, on the corpus's text pages: pages 1 to 5 of each
file on which pdftotext finds at least 100 words.

Words are NFKC-normalised and split at white space; a hyphen that ends a line is joined to the
next line's first word, on every side alike. Per page it prints the analysis's blocks and
whether it fell back to the whole page, then for the analysis and for the baseline:
- order: the longest common subsequence of words over pdftotext's word count (how much of the
  reading order survives);
- cover: the words both share, as multisets, over pdftotext's word count.
Then the medians, and the pages whose order is below 0.9. Where the analysis and the capture
score alike, the difference to pdftotext lies in the capture's words or in content order, not
in the blocks.

Usage: tools/compare_reflow_text.py --tool PATH [--corpus DIR] [--files A.pdf,B.pdf]
       [--pages N] [--min-words N] [--jobs N] [--every N]
"""

import argparse
import collections
import concurrent.futures
import os
import statistics
import subprocess
import sys
import unicodedata

HYPHENS = ("-", "\u00ad", "\u2010")


def run(command, timeout=120):
    try:
        result = subprocess.run(command, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, "timeout"
    if result.returncode != 0:
        return None, result.stderr.decode("utf-8", "replace").strip()
    return result.stdout.decode("utf-8", "replace"), ""


def words_of_lines(lines):
    """The words of the lines in order, a line-end hyphen joined to the next word."""
    words = []
    join_next = False
    for line in lines:
        line_words = unicodedata.normalize("NFKC", line).split()
        if not line_words:
            continue
        if join_next and words:
            words[-1] = words[-1] + line_words[0]
            line_words = line_words[1:]
        join_next = False
        words.extend(line_words)
        if words and words[-1].endswith(HYPHENS) and len(words[-1]) > 1:
            words[-1] = words[-1][:-1]
            join_next = True
    return words


def lcs_length(a, b):
    """The longest common subsequence of two word lists, bit-parallel over b."""
    if not a or not b:
        return 0
    masks = {}
    for i, word in enumerate(b):
        masks[word] = masks.get(word, 0) | (1 << i)
    full = (1 << len(b)) - 1
    v = full
    for word in a:
        u = v & masks.get(word, 0)
        v = ((v + u) | (v - u)) & full
    return len(b) - bin(v).count("1")


def scores(ours, reference):
    count = len(reference)
    shared = sum((collections.Counter(ours) & collections.Counter(reference)).values())
    return lcs_length(ours, reference) / count, shared / count


def parse_reflow(out):
    """(blocks, whole page, leaf text lines) of `scryva-tool reflow --blocks`."""
    blocks = 0
    whole = ""
    lines = []
    for line in out.splitlines():
        if line.startswith("fallback: "):
            whole = line[len("fallback: "):]
        elif line.startswith("block "):
            blocks += 1
        elif line.startswith("    | "):
            lines.append(line[6:])
    return blocks, whole, lines


def manifest(corpus):
    passwords = {}
    path = os.path.join(corpus, "MANIFEST.tsv")
    if not os.path.exists(path):
        return passwords
    with open(path, encoding="utf-8") as f:
        next(f, None)
        for row in f:
            parts = row.rstrip("\n").split("\t")
            if parts and parts[0].endswith(".pdf"):
                passwords[parts[0]] = parts[2] if len(parts) > 2 else ""
    return passwords


def page_count(path, password):
    command = ["pdfinfo"] + (["-upw", password] if password else []) + [path]
    out, _ = run(command, 30)
    for line in (out or "").splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return 0


def compare_page(tool, path, password, page, min_words):
    pw = ["-upw", password] if password else []
    theirs, _ = run(["pdftotext"] + pw + ["-f", str(page), "-l", str(page), "-enc", "UTF-8",
                                          path, "-"])
    if theirs is None:
        return None
    reference = words_of_lines(theirs.replace("\f", "").splitlines())
    if len(reference) < min_words:
        return None
    raw, _ = run(["pdftotext"] + pw + ["-raw", "-f", str(page), "-l", str(page), "-enc",
                                       "UTF-8", path, "-"])
    raw_words = words_of_lines((raw or "").replace("\f", "").splitlines())
    extra = ["--password", password] if password else []
    captured, _ = run([tool, "text", path, str(page)] + extra)
    capture_words = words_of_lines((captured or "").splitlines())
    out, error = run([tool, "reflow", path, str(page), "--blocks"] + extra)
    if out is None:
        return {"words": len(reference), "error": error.splitlines()[-1] if error else "failed",
                "raw": scores(raw_words, reference)}
    blocks, whole, lines = parse_reflow(out)
    placed_out, placed_error = run([tool, "reflow", path, str(page), "--width", "480",
                                    "--text"] + extra)
    if placed_out is None:
        placed = "error: " + (placed_error.splitlines()[-1] if placed_error else "failed")
    elif placed_out.startswith("fallback: yes"):
        placed = "fallback"
    else:
        placed = scores(words_of_lines(placed_out.splitlines()[1:]), reference)
    return {"words": len(reference), "blocks": blocks, "whole": whole, "placed": placed,
            "ours": scores(words_of_lines(lines), reference),
            "raw": scores(raw_words, reference), "capture": scores(capture_words, reference)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default="/work/shared/corpus/pdfjs")
    parser.add_argument("--files", default="", help="comma-separated; default every file")
    parser.add_argument("--pages", type=int, default=5, help="pages 1 to N of each file")
    parser.add_argument("--min-words", type=int, default=100)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--every", type=int, default=1)
    args = parser.parse_args()
    passwords = manifest(args.corpus)
    names = args.files.split(",") if args.files else sorted(
        f for f in os.listdir(args.corpus) if f.endswith(".pdf"))
    names = names[::max(1, args.every)]
    jobs = []
    for name in names:
        path = os.path.join(args.corpus, name)
        password = passwords.get(name, "")
        for page in range(1, min(args.pages, page_count(path, password)) + 1):
            jobs.append((name, path, password, page))
    ours_order, ours_cover, raw_order, raw_cover, below = [], [], [], [], []
    capture_order, capture_cover = [], []
    placed_order, placed_cover, placed_below = [], [], []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = pool.map(
            lambda j: (j, compare_page(args.tool, j[1], j[2], j[3], args.min_words)), jobs)
        for (name, _, _, page), result in results:
            if result is None:
                continue
            raw_order.append(result["raw"][0])
            raw_cover.append(result["raw"][1])
            if "error" in result:
                print("%s %d: %d words; error %s; raw order %.3f cover %.3f" % (
                    name, page, result["words"], result["error"], *result["raw"]))
                ours_order.append(0.0)
                ours_cover.append(0.0)
                below.append("%s %d" % (name, page))
                continue
            order, cover = result["ours"]
            capture_order.append(result["capture"][0])
            capture_cover.append(result["capture"][1])
            ours_order.append(order)
            ours_cover.append(cover)
            if order < 0.9:
                below.append("%s %d" % (name, page))
            placed = result["placed"]
            if isinstance(placed, tuple):
                placed_order.append(placed[0])
                placed_cover.append(placed[1])
                if placed[0] < 0.9:
                    placed_below.append("%s %d" % (name, page))
                placed_text = "placed order %.3f cover %.3f" % placed
            else:
                placed_text = "placed " + placed
            print("%s %d: %d words; %d blocks%s; order %.3f cover %.3f; %s; raw order %.3f "
                  "cover %.3f; capture order %.3f cover %.3f" % (
                      name, page, result["words"], result["blocks"],
                      (" (whole page: %s)" % result["whole"]) if result["whole"] else "", order,
                      cover, placed_text, *result["raw"], *result["capture"]))
    if not ours_order:
        print("no text pages")
        return 0
    print("pages: %d" % len(ours_order))
    print("median order %.3f cover %.3f; raw median order %.3f cover %.3f" % (
        statistics.median(ours_order), statistics.median(ours_cover),
        statistics.median(raw_order), statistics.median(raw_cover)))
    if capture_order:
        print("capture median order %.3f cover %.3f" % (statistics.median(capture_order),
                                                         statistics.median(capture_cover)))
    print("order below 0.9: %d pages%s" % (len(below), (": " + ", ".join(below)) if below else ""))
    if placed_order:
        print("placed median order %.3f cover %.3f over %d pages" % (
            statistics.median(placed_order), statistics.median(placed_cover), len(placed_order)))
        print("placed order below 0.9: %d pages%s" % (
            len(placed_below), (": " + ", ".join(placed_below)) if placed_below else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
