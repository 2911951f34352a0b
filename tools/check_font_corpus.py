#!/usr/bin/env python3
"""Every FontFile3 stream of the corpus loads as a font program or is refused as malformed.

Finds the FontFile3 entries of every file with qpdf's JSON output, extracts each stream's
decoded bytes with `scryva-tool stream`, and renders glyph 1 of it with `scryva-tool glyph`:
exit 0 is a loaded program, runtime code 2 (malformed data) a refusal of malformed data, and
runtime code 5 (unsupported) a stream that is no CFF (an OpenType font with TrueType outlines);
anything else (a crash, a hang, another error) fails. The extracted fonts stay in --out
(named *.bin) for the outline comparison of the font tests (SCRYVA_FONT_DIR).
Usage: check_font_corpus.py --tool scryva-tool --corpus DIR --out DIR [--jobs N]
"""
import os
import sys

import font_corpus
from tool_error_line import error_record


def check(tool, path, out_dir):
    results = []
    for _, ref in font_corpus.font_streams(path, ["/FontFile3"]):
        number = ref.split()[0]
        name = "%s-%s.bin" % (os.path.basename(path)[:-4], number)
        target = os.path.join(out_dir, name)
        error = font_corpus.extract_stream(tool, path, number, target)
        if error is not None:
            results.append((name, "unreadable", error))
            continue
        run = font_corpus.render_glyph(tool, target, "1")
        if run is None:
            results.append((name, "hang", ""))
            continue
        code, message = run
        if code == 0:
            results.append((name, "loaded", ""))
        elif error_record(message) == font_corpus.MALFORMED:
            results.append((name, "refused", message))
        elif error_record(message) == font_corpus.UNSUPPORTED:
            os.remove(target)
            results.append((name, "not cff", message))
        else:
            results.append((name, "failed", message or "exit %d" % code))
    return results


def main():
    args = font_corpus.arguments()
    if not os.path.isdir(args.corpus):
        print("no corpus at", args.corpus)
        return args.skip_code
    os.makedirs(args.out, exist_ok=True)
    files = font_corpus.corpus_files(args.corpus)
    counts, _, bad = font_corpus.run_all(lambda p: check(args.tool, p, args.out), files, args.jobs)
    print(font_corpus.summary("FontFile3 streams", counts))
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
