#!/usr/bin/env python3
"""Writes seed inputs for the libFuzzer targets: the project's JBIG2 test files
(tests/data/jbig2/slow-N.pdf, streams that once decoded for seconds) for the JBIG2 and
document targets, and, from the shared corpus (when it and qpdf are there), the JBIG2 and
CCITT image streams of small files, in the targets' input formats.
Usage: fuzz_seeds.py [--fixtures-only] CORPUS_DIR (seeds go to CORPUS_DIR/<target>/)"""
import glob
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "tests", "data", "jbig2")


def image_stream(pdf):
    """Object 5's raw stream: the files are damaged elsewhere, so it is found by its Length."""
    match = re.search(rb"5 0 obj(.*?)stream\r?\n", pdf, re.S)
    if match is None:
        return None
    length = re.search(rb"/Length (\d+)", match.group(1))
    if length is None:
        return None
    return pdf[match.end():match.end() + int(length.group(1))]


def write_fixture_seeds(out):
    """Each test file whole for the document target, its image stream (no globals) for the
    JBIG2 target. Named fixture-*, apart from the corpus seeds."""
    count = 0
    for path in sorted(glob.glob(os.path.join(FIXTURES, "slow-*.pdf"))):
        name = "fixture-" + os.path.basename(path).replace(".pdf", "")
        pdf = open(path, "rb").read()
        stream = image_stream(pdf)
        targets = [("document_fuzz", pdf)]
        if stream is not None:
            targets.append(("jbig2_fuzz", bytes([0, 0]) + stream))
        for target, seed in targets:
            os.makedirs(os.path.join(out, target), exist_ok=True)
            with open(os.path.join(out, target, name), "wb") as seed_file:
                seed_file.write(seed)
            count += 1
    return count


def corpus_dir():
    for candidate in (os.path.join(HERE, "..", "..", "shared", "corpus", "pdfjs"),
                      "/work/shared/corpus/pdfjs"):
        if os.path.isdir(candidate):
            return candidate
    return None


def main():
    args = sys.argv[1:]
    fixtures_only = "--fixtures-only" in args
    out = [a for a in args if a != "--fixtures-only"][0]
    count = write_fixture_seeds(out)
    corpus = corpus_dir()
    if fixtures_only or corpus is None:
        print("%d seeds" % count)
        return 0 if fixtures_only else 1
    for line in open(os.path.join(corpus, "MANIFEST.tsv")):
        fields = line.rstrip("\n").split("\t")
        if len(fields) < 4 or fields[2] or int(fields[1]) > 200000:
            continue
        if "jbig2" not in fields[3] and "ccitt" not in fields[3]:
            continue
        path = os.path.join(corpus, fields[0])
        listing = subprocess.run([sys.executable, os.path.join(HERE, "list_bilevel_images.py"),
                                  path], capture_output=True, text=True).stdout
        for row in listing.splitlines():
            f = row.split("\t")
            data = subprocess.run(["qpdf", "--show-object=" + f[0], "--raw-stream-data", path],
                                  capture_output=True).stdout
            if not data or len(data) > 8000:
                continue
            if f[1] == "JBIG2Decode":
                # The target's input: the length of the globals, the globals, the page data.
                globals_data = b""
                if f[2] != "0":
                    globals_data = subprocess.run(
                        ["qpdf", "--show-object=" + f[2], "--filtered-stream-data", path],
                        capture_output=True).stdout
                size = len(globals_data)
                seed = bytes([size >> 8, size & 255]) + globals_data + data
                target = "jbig2_fuzz"
            else:
                k, columns, rows = int(f[5]), int(f[6]), int(f[7])
                flags = (int(f[8]) | int(f[9]) << 1 | int(f[10]) << 2 | int(f[11]) << 3)
                kbyte = 0 if k == 0 else (1 if k < 0 else min(k + 1, 255))
                c = (columns - 1) % 4096
                header = bytes([kbyte, flags, c >> 8, c & 255, min(rows, 255),
                                min(int(f[12]), 255), 255])
                seed, target = header + data, "ccitt_fax_fuzz"
            name = "seed-%s-%s" % (fields[0].replace(".pdf", ""), f[0])
            os.makedirs(os.path.join(out, target), exist_ok=True)
            with open(os.path.join(out, target, name), "wb") as seed_file:
                seed_file.write(seed)
            count += 1
    print("%d seeds" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
