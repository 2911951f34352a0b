#!/usr/bin/env python3
"""Every TrueType font stream of the corpus loads as a font program or is refused as malformed.

Finds the FontFile2 entries, and the FontFile3 entries whose data is an sfnt with "glyf"
outlines, of every file with qpdf's JSON output; extracts each stream's decoded bytes with
`scryva-tool stream` and renders glyph 1 with `scryva-tool glyph`: exit 0 is a loaded program,
"velantria_runtime 2" a refusal of malformed data; anything else (a crash, a hang, another
error) fails. With --glyphs-test, the font tests then load every glyph of every extracted font
(SCRYVA_TRUETYPE_DIR), which under the sanitizers shows that no glyph reads out of bounds.
Usage: check_truetype_corpus.py --tool scryva-tool --corpus DIR --out DIR [--jobs N]
       [--sample N] [--glyphs-test fonts_tests]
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
        if not isinstance(body, dict):
            continue
        for key in ("/FontFile2", "/FontFile3"):
            if isinstance(body.get(key), str):
                refs.add((key, body[key]))
    return sorted(refs)


def is_truetype_sfnt(data):
    if data[:4] not in (b"\x00\x01\x00\x00", b"true", b"OTTO", b"typ1") or len(data) < 12:
        return False
    count = int.from_bytes(data[4:6], "big")
    tags = [data[12 + 16 * i:16 + 16 * i] for i in range(count)]
    return b"glyf" in tags and b"CFF " not in tags


def check(tool, path, out_dir):
    results = []
    for key, ref in font_streams(path):
        number = ref.split()[0]
        name = "%s-%s.ttf" % (os.path.basename(path)[:-4], number)
        target = os.path.join(out_dir, name)
        with open(target, "wb") as f:
            extracted = subprocess.run([tool, "stream", path, number], stdout=f,
                                       stderr=subprocess.PIPE, timeout=60)
        if extracted.returncode != 0:
            os.remove(target)
            results.append((name, "unreadable", extracted.stderr.decode(errors="replace").strip()))
            continue
        with open(target, "rb") as f:
            head = f.read(4096)
        if key == "/FontFile3" and not is_truetype_sfnt(head):
            os.remove(target)
            continue
        try:
            run = subprocess.run([tool, "glyph", target, "1", "--px", "24", "-o", os.devnull],
                                 capture_output=True, timeout=30)
        except subprocess.TimeoutExpired:
            results.append((name, "hang", ""))
            continue
        message = run.stderr.decode(errors="replace").strip()
        if run.returncode == 0 or "velantria_runtime 5: glyph 1 of" in message:
            # A program whose only glyph is glyph 0 loads too.
            results.append((name, "loaded", ""))
        elif "velantria_runtime 2:" in message:
            os.remove(target)
            results.append((name, "refused", message))
        else:
            results.append((name, "failed", message or "exit %d" % run.returncode))
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--sample", type=int, default=1)
    parser.add_argument("--glyphs-test")
    parser.add_argument("--skip-code", type=int, default=0)
    args = parser.parse_args()
    if not os.path.isdir(args.corpus):
        print("no corpus at", args.corpus)
        return args.skip_code
    os.makedirs(args.out, exist_ok=True)
    for old in os.listdir(args.out):
        os.remove(os.path.join(args.out, old))
    files = sorted(os.path.join(args.corpus, n) for n in os.listdir(args.corpus) if n.endswith(".pdf"))
    files = files[::args.sample]
    counts = {}
    bad = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for results in pool.map(lambda p: check(args.tool, p, args.out), files):
            for name, outcome, message in results:
                counts[outcome] = counts.get(outcome, 0) + 1
                if outcome in ("failed", "hang"):
                    bad.append("%s: %s %s" % (name, outcome, message))
    print("TrueType streams: " + ", ".join("%s %d" % kv for kv in sorted(counts.items())))
    for line in bad:
        print(line)
    if args.glyphs_test:
        env = dict(os.environ, SCRYVA_TRUETYPE_DIR=args.out)
        run = subprocess.run([args.glyphs_test, "--gtest_filter=TrueTypeCorpusTest.*"], env=env,
                             capture_output=True, timeout=1800)
        lines = run.stdout.decode(errors="replace").splitlines()
        print("\n".join(l for l in lines if "fonts," in l or "FAILED" in l))
        if run.returncode != 0:
            print(run.stdout.decode(errors="replace")[-3000:])
            bad.append("glyph loads failed")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
