#!/usr/bin/env python3
"""Sets `scryva-tool pages FILE --round-trip` beside two black-box references for every file of
a corpus (passwords from MANIFEST.tsv):
- the page references, in order, must be the ones `qpdf --show-pages` lists;
- each page's visible box and rotation must agree with `mutool pages`: its MediaBox, its CropBox
  cut to the MediaBox, its Rotate modulo 360. `mutool pages` prints only the entries a page
  holds itself, so entries inherited along Parent are read through mutool's own object model
  (`mutool run`, walking Parent), and a page with no MediaBox anywhere is 612 x 792;
- every page's index must come back from its reference (the tool checks it).

A file that the engine does not open (a damaged file that only a repairing reader reads, an
encryption it does not support) is counted as unopened. A file that opens but whose page walk
ends in an error is "refused": accepted when qpdf also had to repair or warn about the file,
a failure otherwise. Differences listed in KNOWN_DIFFERENCES are expected, with their reason.

Usage: tools/check_pages_corpus.py --tool PATH [--corpus DIR] [--jobs N] [--files K]
                                   [--timeout S] [--skip-code N]
--files K checks every K-th file only. Prints one line per file that is not in agreement and a
summary "files: N agreed: A unopened: U refused: R known: K differed: D failed: F"; exits 1
when a file differed or failed. Without a corpus, qpdf or mutool it exits 0 (or --skip-code).
"""

import argparse
import concurrent.futures
import csv
import os
import re
import shutil
import subprocess
import sys

import reference_cache
from tool_error_line import open_reason

SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer",
                   "runtime error:")
LETTER = (0.0, 0.0, 612.0, 792.0)
# A 16.16 coordinate against a float one.
TOLERANCE = 0.01

# Files whose differences are understood: file name -> reason.
KNOWN_DIFFERENCES = {}

# Prints "INDEX NUMBER MEDIABOX CROPBOX ROTATE" per page, each entry as found on the page or
# the nearest ancestor ("-" when none has it; boxes as comma-separated numbers).
INHERITED_ENTRIES_SCRIPT = r"""
var doc = new PDFDocument(scriptArgs[0]);
var count = doc.countPages();
function inherited(page, key) {
  var node = page;
  for (var step = 0; step < 1000 && node !== undefined && !node.isNull(); ++step) {
    var value = node.get(key);
    if (value !== undefined && !value.isNull()) return value;
    node = node.get("Parent");
  }
  return null;
}
function text(value) {
  if (value === null) return "-";
  if (value.isArray()) {
    var parts = [];
    for (var i = 0; i < value.length; ++i) parts.push(String(value.get(i).valueOf()));
    return parts.join(",");
  }
  return String(value.valueOf());
}
for (var i = 0; i < count; ++i) {
  try {
    var page = doc.findPage(i);
    print(i + " " + page.asIndirect() + " " + text(inherited(page, "MediaBox")) + " " +
          text(inherited(page, "CropBox")) + " " + text(inherited(page, "Rotate")));
  } catch (error) {
    print(i + " failed");
  }
}
"""


def corpus_files(corpus):
    with open(os.path.join(corpus, "MANIFEST.tsv"), newline="", encoding="utf-8") as handle:
        for row in csv.DictReader(handle, delimiter="\t"):
            yield row["file"], row.get("password") or ""


def run(command, timeout):
    environment = dict(os.environ)
    environment.setdefault("ASAN_OPTIONS", "exitcode=86")
    environment.setdefault("UBSAN_OPTIONS", "halt_on_error=1:exitcode=87")
    try:
        result = subprocess.run(command, capture_output=True, timeout=timeout, env=environment)
    except subprocess.TimeoutExpired:
        return None, "", ""
    return (result.returncode, result.stdout.decode("utf-8", "replace"),
            result.stderr.decode("utf-8", "replace"))


def run_probe(command, timeout):
    """A probe's output lines, or None and why it failed (a timeout, a crash, a sanitizer
    report or a nonzero exit)."""
    code, out, err = run(command, timeout)
    if code is None:
        return None, "timeout"
    if any(mark in err for mark in SANITIZER_MARKS) or code != 0:
        return None, "exit %s %s" % (code, err.strip()[:300])
    return out.splitlines(), ""


def number_list(text):
    try:
        return [float(v) for v in text.split(",")]
    except ValueError:
        return None


def normalised(box):
    """A box of at least four numbers as (x0, y0, x1, y1), or None."""
    if box is None or len(box) < 4:
        return None
    x0, y0, x1, y1 = box[:4]
    return (min(x0, x1), min(y0, y1), max(x0, x1), max(y0, y1))


def intersect(media, crop):
    x0, y0 = max(media[0], crop[0]), max(media[1], crop[1])
    return (x0, y0, max(min(media[2], crop[2]), x0), max(min(media[3], crop[3]), y0))


def mutool_pages(path, password, timeout):
    """Per page index: the entries mutool pages prints, {key: value}; None when it failed."""
    command = ["mutool", "pages"] + (["-p", password] if password else []) + [path]
    code, out, _ = reference_cache.run(run, command, timeout)
    if code is None:
        return None
    pages = {}
    current = None
    for line in out.splitlines():
        match = re.match(r'<page pagenum="(\d+)">', line)
        if match:
            current = pages.setdefault(int(match.group(1)) - 1, {})
            continue
        match = re.match(r'<(MediaBox|CropBox) l="([^"]+)" b="([^"]+)" r="([^"]+)" t="([^"]+)"', line)
        if match and current is not None:
            current[match.group(1)] = [float(match.group(k)) for k in range(2, 6)]
            continue
        match = re.match(r'<Rotate v="([^"]+)"', line)
        if match and current is not None:
            current["Rotate"] = float(match.group(1))
    return pages


def mutool_inherited(path, password, timeout, script):
    command = ["mutool", "run", script, path]
    if password:
        return {}  # the script opens without a password: only the printed entries count
    code, out, _ = reference_cache.run(run, command, timeout)
    pages = {}
    if code is None:
        return pages
    for line in out.splitlines():
        fields = line.split()
        if len(fields) != 5 or not fields[0].isdigit():
            continue
        entries = {}
        for key, value in zip(("MediaBox", "CropBox", "Rotate"), fields[2:]):
            if value == "-":
                continue
            numbers = number_list(value)
            if numbers is not None:
                entries[key] = numbers if key != "Rotate" else numbers[0]
            else:
                entries[key] = "invalid"
        pages[int(fields[0])] = entries
    return pages


def reference_view(printed, inherited):
    """(box, rotation) as the references see a page, or None when they could not read it."""
    if printed is None and inherited is None:
        return None
    entries = dict(inherited or {})
    entries.update(printed or {})
    if any(value == "invalid" for value in entries.values()):
        return None
    media = normalised(entries.get("MediaBox")) if "MediaBox" in entries else LETTER
    if media is None:
        return None
    box = media
    if "CropBox" in entries:
        crop = normalised(entries["CropBox"])
        if crop is None:
            return None
        box = intersect(media, crop)
    rotate = entries.get("Rotate", 0)
    if rotate != int(rotate):
        return None
    return box, int(rotate) % 360


def compare(tool, name, path, password, timeout, script):
    """(outcome, detail)."""
    command = [tool, "pages", path, "--round-trip"] + (["--password", password] if password else [])
    code, out, err = run(command, timeout)
    if code is None:
        return "failed", "timeout"
    if any(mark in err for mark in SANITIZER_MARKS) or code not in (0, 1):
        return "failed", "exit %s %s" % (code, err.strip()[:300])
    qpdf = ["qpdf"] + (["--password=" + password] if password else []) + ["--show-pages", path]
    qpdf_code, qpdf_out, _ = reference_cache.run(run, qpdf, timeout)
    expected = [(int(a), int(b)) for a, b in re.findall(r"^page \d+: (\d+) (\d+) R", qpdf_out, re.M)]
    if code == 1:
        line = err.strip().splitlines()[-1] if err.strip() else ""
        if open_reason(line) is not None or "counting the pages" in line:
            return "unopened", line
        # The engine does not repair: refusing a file that qpdf had to repair is expected.
        if qpdf_code != 0:
            return "refused", line
        return "failed", "qpdf reads it cleanly, the engine refused: " + line
    ours = []
    for line in out.splitlines():
        fields = line.split()
        ours.append(((int(fields[1]), int(fields[2])),
                     tuple(float(v) for v in fields[3:7]), int(fields[7])))
    differences = []
    listed = [reference for reference, _, _ in ours]
    if listed != expected:
        differences.append("references %s, qpdf %s" % (listed[:6], expected[:6]))
    printed = mutool_pages(path, password, timeout) or {}
    inherited = mutool_inherited(path, password, timeout, script)
    for index, (_, box, rotation) in enumerate(ours):
        view = reference_view(printed.get(index), inherited.get(index))
        if view is None:
            continue
        their_box, their_rotation = view
        if rotation != their_rotation or any(abs(a - b) > TOLERANCE for a, b in zip(box, their_box)):
            differences.append("page %d: %s %d, mutool %s %d" %
                               (index, box, rotation, their_box, their_rotation))
            break
    if differences:
        if name in KNOWN_DIFFERENCES:
            return "known", KNOWN_DIFFERENCES[name]
        return "differed", "; ".join(differences)
    return "agreed", ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default="/work/shared/corpus/pdfjs")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--files", type=int, default=1)
    parser.add_argument("--timeout", type=int, default=60)
    parser.add_argument("--skip-code", type=int, default=0)
    args = parser.parse_args()
    if (not os.path.exists(os.path.join(args.corpus, "MANIFEST.tsv"))
            or not shutil.which("qpdf") or not shutil.which("mutool")):
        print("no corpus, qpdf or mutool: nothing checked")
        return args.skip_code
    script = os.path.join(os.environ.get("TMPDIR", "/tmp"), "scryva_pages_%d.js" % os.getpid())
    with open(script, "w", encoding="utf-8") as handle:
        handle.write(INHERITED_ENTRIES_SCRIPT)
    files = list(corpus_files(args.corpus))[::max(1, args.files)]
    counts = dict.fromkeys(("agreed", "unopened", "refused", "known", "differed", "failed"), 0)
    try:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            results = pool.map(
                lambda f: (f[0],) + compare(args.tool, f[0], os.path.join(args.corpus, f[0]),
                                            f[1], args.timeout, script), files)
            for name, outcome, detail in results:
                counts[outcome] += 1
                if outcome != "agreed":
                    print("%s: %s %s" % (name, outcome, detail))
    finally:
        os.remove(script)
    print("files: %d %s" % (len(files), " ".join("%s: %d" % item for item in counts.items())))
    return 1 if counts["differed"] or counts["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
