#!/usr/bin/env python3
"""Compares every JBIG2 image of the corpus, as `scryva-tool stream` decodes it from the file,
with what the black-box references give: pdfimages extracting the image from the same file,
else jbig2dec decoding the raw stream (and its JBIG2Globals), else, for the files of the
corpus that all code one test picture (bitmap-*.pdf and two issue files), that picture as
pdfimages gives it from bitmap-mmr.pdf.

Prints one line per stream (file, object, outcome) and the counts. Outcomes: equal-pdfimages,
equal-jbig2dec, equal-test-picture, DIFFERS, refused (with the tool's error line).

Usage: tools/check_jbig2_corpus.py [--tool PATH] [--corpus DIR]
"""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURE_FILE = "bitmap-mmr.pdf"


def read_pbm(data):
    parts = data.split(None, 3)
    if len(parts) < 4 or parts[0] != b"P4":
        return None
    width, height = int(parts[1]), int(parts[2])
    # One white-space byte separates the height from the rows.
    header = data.index(parts[2]) + len(parts[2]) + 1
    rows = data[header:header + (width + 7) // 8 * height]
    return width, height, rows


def normalise(width, height, rows, invert):
    """Rows as bytes with 1 = black and the bits past the width cleared."""
    row_bytes = (width + 7) // 8
    mask = 0xFF if width % 8 == 0 else (0xFF << (8 - width % 8)) & 0xFF
    out = bytearray(rows)
    if invert:
        out = bytearray(b ^ 0xFF for b in out)
    for y in range(height):
        out[(y + 1) * row_bytes - 1] &= mask
    return bytes(out)


def pdfimages_images(path, password, directory):
    """{object: (width, height, rows 1 = black as shown, stencil)} for the first image of each."""
    args = ["pdfimages", "-q"] + (["-upw", password] if password else [])
    listing = subprocess.run(args[:2] + args[2:] + ["-list", path], capture_output=True,
                             text=True).stdout.splitlines()[2:]
    prefix = os.path.join(directory, "img")
    subprocess.run(args + [path, prefix], capture_output=True)
    images = {}
    for line in listing:
        f = line.split()
        if len(f) < 11:
            continue
        number, kind, obj = int(f[1]), f[2], int(f[10])
        if obj in images:
            continue
        name = "%s-%03d.pbm" % (prefix, number)
        if not os.path.exists(name):
            continue
        pbm = read_pbm(open(name, "rb").read())
        if pbm:
            images[obj] = (pbm[0], pbm[1], normalise(pbm[0], pbm[1], pbm[2], False),
                           kind == "stencil")
    return images


def jbig2dec_image(path, obj, globals_obj, directory):
    raw = subprocess.run(["qpdf", "--show-object=%d" % obj, "--raw-stream-data", path],
                         capture_output=True).stdout
    page = os.path.join(directory, "page.jb2")
    open(page, "wb").write(raw)
    inputs = [page]
    if globals_obj:
        data = subprocess.run(["qpdf", "--show-object=%d" % globals_obj,
                               "--filtered-stream-data", path], capture_output=True).stdout
        inputs.insert(0, os.path.join(directory, "globals.jb2"))
        open(inputs[0], "wb").write(data)
    embedded = [] if raw.startswith(b"\x97JB2\r\n\x1a\n") else ["-e"]
    out = os.path.join(directory, "out.pbm")
    if os.path.exists(out):
        os.remove(out)
    result = subprocess.run(["timeout", "120", "jbig2dec", "-q"] + embedded +
                            ["-t", "pbm", "-o", out] + inputs, capture_output=True)
    if result.returncode != 0 or not os.path.exists(out):
        return None
    pbm = read_pbm(open(out, "rb").read())
    return (pbm[0], pbm[1], normalise(*pbm, False)) if pbm else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", default=os.path.join(HERE, "..", "build", "release", "tools",
                                                        "scryva-tool"))
    parser.add_argument("--corpus", default=os.path.join(HERE, "..", "..", "shared", "corpus"))
    args = parser.parse_args()
    corpus = os.path.join(args.corpus, "pdfjs")
    if not os.path.isdir(corpus):
        corpus = "/work/shared/corpus/pdfjs"
    counts = {}
    with tempfile.TemporaryDirectory() as directory:
        picture = pdfimages_images(os.path.join(corpus, PICTURE_FILE), "", directory)
        picture = next(iter(picture.values()), None)
        for line in open(os.path.join(corpus, "MANIFEST.tsv")):
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 4 or "jbig2" not in fields[3].split(","):
                continue
            name, password = fields[0], fields[2]
            path = os.path.join(corpus, name)
            listing = subprocess.run([sys.executable, os.path.join(HERE, "list_bilevel_images.py"),
                                      path], capture_output=True, text=True).stdout
            streams = [row.split("\t") for row in listing.splitlines()]
            streams = [s for s in streams if len(s) > 2 and s[1] == "JBIG2Decode"]
            if not streams:
                # qpdf cannot list an encrypted file's streams without its password; the tool
                # is asked for the file's JBIG2 objects through pdfimages instead.
                listed = subprocess.run(["pdfimages", "-list"] +
                                        (["-upw", password] if password else []) + [path],
                                        capture_output=True, text=True).stdout.splitlines()[2:]
                streams = [[f.split()[10], "JBIG2Decode", "0"] for f in listed
                           if len(f.split()) > 10 and f.split()[8] == "jbig2"]
            shown = None
            for stream in streams:
                obj, globals_obj = int(stream[0]), int(stream[2])
                command = [args.tool, "stream", path, str(obj)]
                if password:
                    command += ["--password", password]
                result = subprocess.run(command, capture_output=True, timeout=600)
                if result.returncode != 0:
                    outcome = "refused: " + result.stderr.decode(errors="replace").strip()
                else:
                    if shown is None:
                        shown = pdfimages_images(path, password, directory)
                    ours = result.stdout
                    outcome = "DIFFERS"

                    def same(width, height, rows, invert=True):
                        size = (width + 7) // 8 * height
                        return len(ours) == size and normalise(width, height, ours,
                                                               invert) == rows

                    image = shown.get(obj)
                    if image and same(image[0], image[1], image[2], not image[3]):
                        outcome = "equal-pdfimages"
                    else:
                        reference = jbig2dec_image(path, obj, globals_obj, directory)
                        if reference and same(*reference):
                            outcome = "equal-jbig2dec"
                        elif picture and same(picture[0], picture[1], picture[2]):
                            outcome = "equal-test-picture"
                key = outcome.split(":")[0]
                counts[key] = counts.get(key, 0) + 1
                print("%s\t%d\t%s" % (name, obj, outcome), flush=True)
    print("streams: %d  %s" % (sum(counts.values()),
                               "  ".join("%s: %d" % kv for kv in sorted(counts.items()))))
    return 1 if counts.get("DIFFERS") else 0


if __name__ == "__main__":
    sys.exit(main())
