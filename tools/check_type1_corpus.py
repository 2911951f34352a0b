#!/usr/bin/env python3
"""Every FontFile stream (Type 1) of the corpus loads as a font program, is refused as malformed
or stays unknown.

Finds the FontFile entries of every file with qpdf's JSON output, extracts each stream's
decoded bytes with `scryva-tool stream`, and renders its first glyph with `scryva-tool glyph`:
exit 0 is a loaded program, runtime code 2 (malformed data) a refusal of malformed data, and
runtime code 5 (unsupported) data that is not recognised as a font program (such as one wrapped in
PFB segment headers); anything else (a crash, a hang, another error) fails. The extracted
fonts stay in --out (named *.t1) for the comparison with the reference in the font tests
(SCRYVA_TYPE1_DIR). Usage: check_type1_corpus.py --tool scryva-tool --corpus DIR --out DIR
[--jobs N] [--every N]
"""
import os
import sys

import font_corpus
from tool_error_line import error_record


def check(tool, path, out_dir):
    results = []
    for _, ref in font_corpus.font_streams(path, ["/FontFile"]):
        number = ref.split()[0]
        name = "%s-%s.t1" % (os.path.basename(path)[:-4], number)
        target = os.path.join(out_dir, name)
        error = font_corpus.extract_stream(tool, path, number, target)
        if error is not None:
            results.append((name, "unreadable", error))
            continue
        run = font_corpus.render_glyph(tool, target, "0")
        if run is None:
            results.append((name, "hang", ""))
            continue
        code, message = run
        if code == 0:
            results.append((name, "loaded", ""))
        elif error_record(message) == font_corpus.MALFORMED:
            results.append((name, "refused", message))
        elif error_record(message) == font_corpus.UNSUPPORTED:
            results.append((name, "unknown", message))
        else:
            results.append((name, "failed", message or "exit %d" % code))
    return results


def main():
    args = font_corpus.arguments(("--every", {"type": int, "default": 1}))
    if not os.path.isdir(args.corpus):
        print("no corpus at", args.corpus)
        return args.skip_code
    os.makedirs(args.out, exist_ok=True)
    files = font_corpus.corpus_files(args.corpus)
    files = files[::max(1, args.every)]
    counts, notes, bad = font_corpus.run_all(lambda p: check(args.tool, p, args.out), files,
                                             args.jobs, noted=("refused", "unknown"))
    print(font_corpus.summary("FontFile streams", counts))
    for line in notes + bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
