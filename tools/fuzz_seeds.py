#!/usr/bin/env python3
"""Writes seed inputs for the libFuzzer targets: the project's JBIG2 test files
(tests/data/jbig2/slow-N.pdf, streams that once decoded for seconds) for the JBIG2 and
document targets, and, from the shared corpus (when it and qpdf are there), the JBIG2 and
CCITT image streams of small files, in the targets' input formats. Each JBIG2 stream also
gives the JBIG2 target its variants with stripped region data: the trailing bytes a decoder
supplies itself left off, and the coded data cut shorter still.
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


ARITHMETIC_REGIONS = {36, 38, 39, 40, 42, 43}  # generic and refinement regions
# Bytes cut from a region's coded data beyond those a decoder supplies: the data then runs out
# before the last row, as in streams whose writer cut it short.
CUT_BYTES = 16


def stripped_variants(stream):
    """The stream with the coded data of its arithmetic generic and refinement regions
    stripped: {"stripped": supplied bytes left off before the 0xFF 0xAC marker, "cut": CUT_BYTES
    more gone}, each only where it differs from the stream."""
    segments = []  # (header bytes without the length, data)
    pos = 0
    while pos + 11 <= len(stream):
        number = int.from_bytes(stream[pos:pos + 4], "big")
        flags, count = stream[pos + 4], stream[pos + 5] >> 5
        if count > 4:
            return {}
        size = 1 if number <= 256 else (2 if number <= 65536 else 4)
        end = pos + 6 + count * size + (4 if flags & 0x40 else 1)
        length = int.from_bytes(stream[end:end + 4], "big")
        if length == 0xFFFFFFFF or end + 4 + length > len(stream):
            return {}
        segments.append((flags & 63, stream[pos:end], stream[end + 4:end + 4 + length]))
        pos = end + 4 + length
    variants = {}
    for name, extra in (("stripped", 0), ("cut", CUT_BYTES)):
        out = bytearray()
        for kind, header, data in segments:
            mmr = kind in (36, 38, 39) and len(data) > 17 and data[17] & 1
            if kind in ARITHMETIC_REGIONS and not mmr and data.endswith(b"\xff\xac"):
                coded = bytearray(data[:-2])
                # Never into the region's fields before its coded data (at most 26 bytes).
                while len(coded) > 26 and (coded[-1] == 0xFF or
                                           (coded[-1] == 0x7F and coded[-2] == 0xFF)):
                    coded.pop()
                coded = coded[:max(len(coded) - extra, min(len(coded), 26))]
                data = bytes(coded) + b"\xff\xac"
            out += header + len(data).to_bytes(4, "big") + data
        if bytes(out) != stream:
            variants[name] = bytes(out)
    return variants


def write_seed(out, target, name, seed):
    os.makedirs(os.path.join(out, target), exist_ok=True)
    with open(os.path.join(out, target, name), "wb") as seed_file:
        seed_file.write(seed)


def write_jbig2_seeds(out, name, globals_data, stream):
    """The JBIG2 target's input (the length of the globals, the globals, the page data) for the
    stream and its stripped variants. Returns how many seeds were written."""
    prefix = bytes([len(globals_data) >> 8, len(globals_data) & 255]) + globals_data
    write_seed(out, "jbig2_fuzz", name, prefix + stream)
    variants = stripped_variants(stream)
    for variant, data in variants.items():
        write_seed(out, "jbig2_fuzz", name + "-" + variant, prefix + data)
    return 1 + len(variants)


def write_fixture_seeds(out):
    """Each test file whole for the document target, its image stream (no globals) for the
    JBIG2 target. Named fixture-*, apart from the corpus seeds."""
    count = 0
    for path in sorted(glob.glob(os.path.join(FIXTURES, "slow-*.pdf"))):
        name = "fixture-" + os.path.basename(path).replace(".pdf", "")
        pdf = open(path, "rb").read()
        stream = image_stream(pdf)
        write_seed(out, "document_fuzz", name, pdf)
        count += 1
        if stream is not None:
            count += write_jbig2_seeds(out, name, b"", stream)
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
            name = "seed-%s-%s" % (fields[0].replace(".pdf", ""), f[0])
            if f[1] == "JBIG2Decode":
                globals_data = b""
                if f[2] != "0":
                    globals_data = subprocess.run(
                        ["qpdf", "--show-object=" + f[2], "--filtered-stream-data", path],
                        capture_output=True).stdout
                count += write_jbig2_seeds(out, name, globals_data, data)
            else:
                k, columns, rows = int(f[5]), int(f[6]), int(f[7])
                flags = (int(f[8]) | int(f[9]) << 1 | int(f[10]) << 2 | int(f[11]) << 3)
                kbyte = 0 if k == 0 else (1 if k < 0 else min(k + 1, 255))
                c = (columns - 1) % 4096
                header = bytes([kbyte, flags, c >> 8, c & 255, min(rows, 255),
                                min(int(f[12]), 255), 255])
                write_seed(out, "ccitt_fax_fuzz", name, header + data)
                count += 1
    print("%d seeds" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
