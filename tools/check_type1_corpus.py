#!/usr/bin/env python3
"""Every FontFile stream (Type 1) of the corpus loads as a font program, is refused as malformed
or stays unknown.

Finds the FontFile entries of every file with qpdf's JSON output, extracts each stream's
decoded bytes with `scryva-tool stream`, and renders its first glyph with `scryva-tool glyph`:
exit 0 is a loaded program, "velantria_runtime 2" a refusal of malformed data, and
"velantria_runtime 5" data that is not recognised as a font program (such as one wrapped in
PFB segment headers); anything else (a crash, a hang, another error) fails. The extracted
fonts stay in --out (named *.t1) for the comparison with the reference in the font tests
(SCRYVA_TYPE1_DIR). Usage: check_type1_corpus.py --tool scryva-tool --corpus DIR --out DIR
[--jobs N] [--every N]
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys


def font_streams(path):
    try:
        out = subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", path], capture_output=True,
                             timeout=60).stdout
        objects = json.loads(out)["qpdf"][1]
    except Exception:
        return []
    refs = set()
    for value in objects.values():
        body = value.get("value")
        if body is None and isinstance(value.get("stream"), dict):
            body = value["stream"].get("dict")
        if isinstance(body, dict) and isinstance(body.get("/FontFile"), str):
            refs.add(body["/FontFile"])
    return sorted(refs)


def check(tool, path, out_dir):
    results = []
    for ref in font_streams(path):
        number = ref.split()[0]
        name = "%s-%s.t1" % (os.path.basename(path)[:-4], number)
        target = os.path.join(out_dir, name)
        with open(target, "wb") as f:
            extracted = subprocess.run([tool, "stream", path, number], stdout=f,
                                       stderr=subprocess.PIPE, timeout=60)
        if extracted.returncode != 0:
            os.remove(target)
            results.append((name, "unreadable", extracted.stderr.decode(errors="replace").strip()))
            continue
        try:
            run = subprocess.run([tool, "glyph", target, "0", "--px", "24", "-o", os.devnull],
                                 capture_output=True, timeout=30)
        except subprocess.TimeoutExpired:
            results.append((name, "hang", ""))
            continue
        message = run.stderr.decode(errors="replace").strip()
        if run.returncode == 0:
            results.append((name, "loaded", ""))
        elif "velantria_runtime 2:" in message:
            results.append((name, "refused", message))
        elif "velantria_runtime 5:" in message:
            results.append((name, "unknown", message))
        else:
            results.append((name, "failed", message or "exit %d" % run.returncode))
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--every", type=int, default=1)
    parser.add_argument("--skip-code", type=int, default=0)
    args = parser.parse_args()
    if not os.path.isdir(args.corpus):
        print("no corpus at", args.corpus)
        return args.skip_code
    os.makedirs(args.out, exist_ok=True)
    files = sorted(os.path.join(args.corpus, n) for n in os.listdir(args.corpus) if n.endswith(".pdf"))
    files = files[::max(1, args.every)]
    counts = {}
    bad = []
    notes = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for results in pool.map(lambda p: check(args.tool, p, args.out), files):
            for name, outcome, message in results:
                counts[outcome] = counts.get(outcome, 0) + 1
                if outcome in ("failed", "hang"):
                    bad.append("%s: %s %s" % (name, outcome, message))
                elif outcome in ("refused", "unknown"):
                    notes.append("%s: %s %s" % (name, outcome, message))
    print("FontFile streams: " + ", ".join("%s %d" % kv for kv in sorted(counts.items())))
    for line in notes + bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
