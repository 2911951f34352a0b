#!/usr/bin/python3
"""Sets the match counts of `scryva-tool search` beside two references on the settled pages of
tools/compare_text.py (pdftotext and mutool's structured text agree on the page's characters).

For every settled page, the queries are its five most frequent words of four or more ASCII
letters and its five most frequent two-word phrases (adjacent words of three or more ASCII
letters), taken from pdftotext's page text with its lines joined by spaces and case folded.
A (page, query) counts when the references give it equal hits: that text's occurrences, and a
`mutool run` script's page.search; it agrees when `scryva-tool search` (Match case off) finds
as many matches starting on that page.

Usage: tools/compare_search.py --tool PATH [--corpus DIR] [--jobs N] [--every N]
                               [--timeout S] [--only FILE...] [--verbose]
Prints one line per (page, query) that disagrees (with --verbose, every counted one), then the
share of agreeing words and phrases.
"""

import collections
import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_text  # noqa: E402  (the settled pages)

WORD = re.compile(r"[A-Za-z]+")
MUTOOL_SCRIPT = """
var doc = new Document(scriptArgs[0]);
var queries = JSON.parse(scriptArgs[1]);
var out = {};
for (var key in queries) {
  var page = doc.loadPage(parseInt(key) - 1);
  out[key] = queries[key].map(function (q) { return page.search(q, 10000).length; });
}
print(JSON.stringify(out));
"""


def queries_of(text):
    """The page's words and phrases, from its text joined into one line and case folded."""
    words = [w for w in WORD.findall(text.casefold()) if w.isascii()]
    counts = collections.Counter(w for w in words if len(w) >= 4)
    top_words = [w for w, _ in sorted(counts.items(), key=lambda i: (-i[1], i[0]))[:5]]
    # Adjacent in the text itself: only a space between them.
    line = " ".join(text.casefold().split())
    pairs = collections.Counter(
        m.group(1) + " " + m.group(2)
        for m in re.finditer(r"(?=\b([a-z]{3,}) ([a-z]{3,})\b)", line))
    top_pairs = [p for p, _ in sorted(pairs.items(), key=lambda i: (-i[1], i[0]))[:5]]
    return line, top_words, top_pairs


def occurrences(line, query):
    return len(re.findall("(?=" + re.escape(query) + ")", line))


def our_counts(tool, path, password, query, timeout):
    command = [tool, "search", path, query] + (["--password", password] if password else [])
    out = compare_text.run(command, timeout)
    if out is None:
        return None
    pages = collections.Counter()
    for row in out.splitlines():
        parts = row.split()
        if len(parts) == 4 and parts[0].isdigit():
            pages[int(parts[0])] += 1
    return pages


def compare_file(tool, corpus, name, password, timeout):
    path = os.path.join(corpus, name)
    reference = compare_text.run(["pdftotext", "-enc", "UTF-8"] +
                                 (["-upw", password] if password else []) + [path, "-"], timeout)
    stext = compare_text.run(["mutool", "draw", "-q", "-F", "stext", "-o", "-"] +
                             (["-p", password] if password else []) + [path], timeout)
    if reference is None or stext is None:
        return name, []
    reference_pages = reference.split("\f")
    settled = {}
    for index, chars in enumerate(compare_text.stext_pages(stext)):
        if index >= len(reference_pages):
            break
        text = reference_pages[index]
        reference_set = compare_text.characters(text)
        stext_set = compare_text.characters("".join(c for c, _, _ in chars))
        if (sum(reference_set.values()) < compare_text.MIN_CHARS or
                compare_text.f1(reference_set, stext_set) < compare_text.SETTLED):
            continue
        line, words, pairs = queries_of(text)
        if words or pairs:
            settled[index + 1] = (line, words, pairs)
    if not settled:
        return name, []
    with tempfile.NamedTemporaryFile("w", suffix=".js", delete=False) as script:
        script.write(MUTOOL_SCRIPT)
    try:
        queries = {str(page): words + pairs for page, (_, words, pairs) in settled.items()}
        out = compare_text.run(["mutool", "run", script.name, path, json.dumps(queries)], timeout)
    finally:
        os.unlink(script.name)
    try:
        mutool = json.loads(out or "")
    except ValueError:
        return name, []
    ours = {}
    for query in sorted({q for _, words, pairs in settled.values() for q in words + pairs}):
        ours[query] = our_counts(tool, path, password, query, timeout)
    results = []
    for page, (line, words, pairs) in sorted(settled.items()):
        for kind, query, theirs in ([("word", q, c) for q, c in zip(words, mutool[str(page)])] +
                                    [("phrase", q, c) for q, c in
                                     zip(pairs, mutool[str(page)][len(words):])]):
            text_hits = occurrences(line, query)
            if text_hits != theirs:
                continue
            found = ours[query][page] if ours[query] is not None else -1
            results.append((page, kind, query, text_hits, found))
    return name, results


def main():
    args = compare_text.corpus_arguments()
    rows = []
    for name, results in compare_text.compare_files(args, compare_file):
        rows.extend((name,) + r for r in results)
    totals = collections.Counter()
    agree = collections.Counter()
    for name, page, kind, query, expected, found in sorted(rows):
        ok = expected == found
        totals[kind] += 1
        agree[kind] += ok
        if not ok or args.verbose:
            print(f"{'ok  ' if ok else 'DIFF'} {name} page {page} {kind} '{query}': "
                  f"references {expected}, ours {found}")
    for kind in ("word", "phrase"):
        if totals[kind]:
            print(f"{kind}s: {agree[kind]} of {totals[kind]} agree "
                  f"({agree[kind] / totals[kind]:.3f})")
        else:
            print(f"{kind}s: none counted")
    return 0


if __name__ == "__main__":
    sys.exit(main())
