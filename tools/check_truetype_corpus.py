#!/usr/bin/env python3
"""Every TrueType font stream of the corpus loads as a font program or is refused as malformed.

Finds the FontFile2 entries, and the FontFile3 entries whose data is an sfnt with "glyf"
outlines, of every file with qpdf's JSON output; extracts each stream's decoded bytes with
`scryva-tool stream` and renders glyph 1 with `scryva-tool glyph`: exit 0 is a loaded program,
runtime code 2 (malformed data) a refusal of malformed data; anything else (a crash, a hang, another
error) fails. With --glyphs-test, the font tests then load every glyph of every extracted font
(SCRYVA_TRUETYPE_DIR) in --jobs processes, each its share of the fonts, which under the sanitizers
shows that no glyph reads out of bounds.
Usage: check_truetype_corpus.py --tool scryva-tool --corpus DIR --out DIR [--jobs N]
       [--sample N] [--glyphs-test fonts_tests]
"""
import os
import subprocess
import sys

import font_corpus
from tool_error_line import error_record


def is_truetype_sfnt(data):
    if data[:4] not in (b"\x00\x01\x00\x00", b"true", b"OTTO", b"typ1") or len(data) < 12:
        return False
    count = int.from_bytes(data[4:6], "big")
    tags = [data[12 + 16 * i:16 + 16 * i] for i in range(count)]
    return b"glyf" in tags and b"CFF " not in tags


def check(tool, path, out_dir):
    results = []
    for key, ref in font_corpus.font_streams(path, ["/FontFile2", "/FontFile3"]):
        number = ref.split()[0]
        name = "%s-%s.ttf" % (os.path.basename(path)[:-4], number)
        target = os.path.join(out_dir, name)
        error = font_corpus.extract_stream(tool, path, number, target)
        if error is not None:
            results.append((name, "unreadable", error))
            continue
        with open(target, "rb") as f:
            head = f.read(4096)
        if key == "/FontFile3" and not is_truetype_sfnt(head):
            os.remove(target)
            continue
        run = font_corpus.render_glyph(tool, target, "1")
        if run is None:
            results.append((name, "hang", ""))
            continue
        code, message = run
        if code == 0 or (error_record(message) == font_corpus.UNSUPPORTED and
                         message.startswith("error: glyph 1 of ")):
            # A program whose only glyph is glyph 0 loads too.
            results.append((name, "loaded", ""))
        elif error_record(message) == font_corpus.MALFORMED:
            os.remove(target)
            results.append((name, "refused", message))
        else:
            results.append((name, "failed", message or "exit %d" % code))
    return results


def main():
    args = font_corpus.arguments(("--sample", {"type": int, "default": 1}), ("--glyphs-test", {}))
    if not os.path.isdir(args.corpus):
        print("no corpus at", args.corpus)
        return args.skip_code
    os.makedirs(args.out, exist_ok=True)
    for old in os.listdir(args.out):
        os.remove(os.path.join(args.out, old))
    files = font_corpus.corpus_files(args.corpus)
    files = files[::args.sample]
    counts, _, bad = font_corpus.run_all(lambda p: check(args.tool, p, args.out), files, args.jobs)
    print(font_corpus.summary("TrueType streams", counts))
    for line in bad:
        print(line)
    if args.glyphs_test:
        # The glyph loads take a process each of `jobs` shares of the fonts, run at once.
        shards = max(1, args.jobs)
        runs = [subprocess.Popen([args.glyphs_test, "--gtest_filter=TrueTypeCorpusTest.*"],
                                 env=dict(os.environ, SCRYVA_TRUETYPE_DIR=args.out,
                                          SCRYVA_TRUETYPE_SHARD="%d/%d" % (index, shards)),
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                for index in range(shards)]
        try:
            for index, run in enumerate(runs):
                output = run.communicate(timeout=1800)[0].decode(errors="replace")
                lines = output.splitlines()
                print("\n".join("shard %d/%d: %s" % (index, shards, l) for l in lines
                                if "fonts," in l or "FAILED" in l))
                if run.returncode != 0:
                    print(output[-3000:])
                    bad.append("glyph loads failed in shard %d/%d" % (index, shards))
        finally:
            for run in runs:
                if run.poll() is None:
                    run.kill()
                    run.wait()
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
