"""What the embedded-font corpus checks share: finding a font's streams with qpdf, extracting
their decoded bytes with `scryva-tool stream`, rendering one glyph with `scryva-tool glyph`, and
the common command line and summary.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess

import reference_cache


# The engine's records in the glyph command's error lines: data it refuses as malformed, and
# data it does not take for a font program of the kind it looked for.
MALFORMED = ("velantria_runtime", 2)
UNSUPPORTED = ("velantria_runtime", 5)

# The font descriptor entries that hold a font program.
FONT_FILE_KEYS = ("/FontFile", "/FontFile2", "/FontFile3")


def _font_file_entries(path):
    """Every (key, "N G R") of a FONT_FILE_KEYS entry in the file, as qpdf reads it; None when
    qpdf ran out of time (an answer not kept: it may come another time)."""
    try:
        out = subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", path], capture_output=True,
                             timeout=60).stdout
    except subprocess.TimeoutExpired:
        return None
    try:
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
        for key in FONT_FILE_KEYS:
            if isinstance(body.get(key), str):
                refs.add((key, body[key]))
    return sorted(refs)


def font_streams(path, keys):
    """Sorted (key, "N G R") pairs of the font descriptor entries named in keys (of
    FONT_FILE_KEYS). qpdf reads each file once for every font sweep of a checkout."""
    entries = reference_cache.remember(["font file entries", path], [path], ["qpdf"], __file__,
                                       lambda: _font_file_entries(path))
    return [(key, ref) for key, ref in entries or [] if key in keys]


def extract_stream(tool, path, number, target):
    """Writes stream `number` of path to target; None, or the error after removing target."""
    with open(target, "wb") as f:
        extracted = subprocess.run([tool, "stream", path, number], stdout=f,
                                   stderr=subprocess.PIPE, timeout=60)
    if extracted.returncode == 0:
        return None
    os.remove(target)
    return extracted.stderr.decode(errors="replace").strip()


def render_glyph(tool, font, glyph):
    """(exit code, stderr) of rendering one glyph at 24 px; None when it hangs."""
    try:
        run = subprocess.run([tool, "glyph", font, glyph, "--px", "24", "-o", os.devnull],
                             capture_output=True, timeout=30)
    except subprocess.TimeoutExpired:
        return None
    return run.returncode, run.stderr.decode(errors="replace").strip()


def arguments(*extra):
    """The common options plus the extra (name, keyword arguments) pairs, parsed."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--jobs", type=int, default=3)
    for name, options in extra:
        parser.add_argument(name, **options)
    parser.add_argument("--skip-code", type=int, default=0)
    return parser.parse_args()


def corpus_files(corpus):
    return sorted(os.path.join(corpus, n) for n in os.listdir(corpus) if n.endswith(".pdf"))


def run_all(check, files, jobs, noted=()):
    """Runs check(path) -> [(name, outcome, message)] over files in a pool; returns the
    outcome counts, the lines for outcomes in `noted`, and the lines for failures and hangs."""
    counts = {}
    notes = []
    bad = []
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for results in pool.map(check, files):
            for name, outcome, message in results:
                counts[outcome] = counts.get(outcome, 0) + 1
                if outcome in ("failed", "hang"):
                    bad.append("%s: %s %s" % (name, outcome, message))
                elif outcome in noted:
                    notes.append("%s: %s %s" % (name, outcome, message))
    return counts, notes, bad


def summary(label, counts):
    return label + ": " + ", ".join("%s %d" % kv for kv in sorted(counts.items()))
