#!/usr/bin/env python3
"""Writes the seeds of the whole-document render fuzz target: the smallest files of the shared
corpus for each feature that reaches the renderer (Type 3 fonts, inline images, soft masks,
patterns, shadings, embedded fonts, images of each filter), expanded with
`qpdf --qdf --object-streams=disable` so that their streams are uncompressed and a mutation of
a few bytes reaches content, fonts and images; the render fixtures of the tests
(tests/data/fuzz/render/, pages in forms that once drew wrongly); and the fuzz findings that
once over-read or overflowed while rendering (when the shared findings are there).
Usage: document_render_seeds.py CORPUS_DIR (seeds go to CORPUS_DIR/document_render_fuzz/)"""
import csv
import glob
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SHARED = [os.path.join(HERE, "..", "..", "shared"), "/work/shared"]
FEATURES = ("type3", "inlineimg", "smask", "group", "blend", "pattern", "shading", "mesh",
            "ff3", "tt", "type1", "cid", "dct", "jbig2", "ccitt", "jpx", "icc", "indexed",
            "sep", "devn", "lab", "calrgb", "func4", "annot")
# Seeds per feature, and the largest expanded file kept: small seeds mutate and run fast.
PER_FEATURE = 2
MAX_SEED_BYTES = 32 * 1024
FINDINGS = ("render-overflow", "render-ubsan", "render-fuzz-5", "jbig2-slow")


def shared_dir(name):
    for root in SHARED:
        path = os.path.join(root, name)
        if os.path.isdir(path):
            return path
    return None


def expand(source, work):
    """The file rewritten by qpdf with uncompressed streams, or None when qpdf refuses it."""
    target = os.path.join(work, "expanded.pdf")
    run = subprocess.run(["qpdf", "--qdf", "--object-streams=disable", source, target],
                         capture_output=True)
    # qpdf exits 3 for warnings, with a usable file.
    if run.returncode not in (0, 3) or not os.path.exists(target):
        return None
    with open(target, "rb") as handle:
        data = handle.read()
    os.remove(target)
    return data


def corpus_seeds(corpus, out, work):
    rows = []
    with open(os.path.join(corpus, "MANIFEST.tsv"), newline="", encoding="utf-8") as handle:
        for row in csv.DictReader(handle, delimiter="\t"):
            if row.get("password"):
                continue
            rows.append((int(row["bytes"]), row["file"], set(row["features"].split(","))))
    rows.sort()
    written = set()
    for feature in FEATURES:
        kept = 0
        for _, name, features in rows:
            if kept == PER_FEATURE:
                break
            if feature not in features:
                continue
            if name in written:
                kept += 1
                continue
            data = expand(os.path.join(corpus, name), work)
            if data is None or len(data) > MAX_SEED_BYTES:
                continue
            with open(os.path.join(out, "seed-" + name.replace(".pdf", "")), "wb") as seed:
                seed.write(data)
            written.add(name)
            kept += 1
    return len(written)


def finding_seeds(out):
    count = 0
    for folder in FINDINGS:
        path = shared_dir(os.path.join("fuzz-findings", folder))
        if path is None:
            continue
        for finding in sorted(glob.glob(os.path.join(path, "*.pdf"))):
            name = "finding-%s-%s" % (folder, os.path.basename(finding).replace(".pdf", ""))
            shutil.copyfile(finding, os.path.join(out, name))
            count += 1
    return count


def fixture_seeds(out):
    count = 0
    for fixture in sorted(glob.glob(os.path.join(HERE, "..", "tests", "data", "fuzz", "render",
                                                 "*.pdf"))):
        name = "fixture-" + os.path.basename(fixture).replace(".pdf", "")
        shutil.copyfile(fixture, os.path.join(out, name))
        count += 1
    return count


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    out = os.path.join(sys.argv[1], "document_render_fuzz")
    os.makedirs(out, exist_ok=True)
    count = finding_seeds(out) + fixture_seeds(out)
    corpus = shared_dir(os.path.join("corpus", "pdfjs"))
    if corpus is not None and shutil.which("qpdf"):
        work = tempfile.mkdtemp(prefix="render-seeds-")
        try:
            count += corpus_seeds(corpus, out, work)
        finally:
            shutil.rmtree(work)
    print("%d seeds" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main())
