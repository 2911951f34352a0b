#!/usr/bin/env python3
"""Opens every file of a corpus as the viewer does (tests' viewer_open_probe: the scripted host,
the file's password from MANIFEST.tsv typed into every prompt) and checks what came of it:
- the probe ends within the timeout, without a crash or a sanitizer report;
- a file that opens has the page count `qpdf --show-npages` gives, a first page whose visible
  box and rotation are mutool's (inherited entries read as check_pages_corpus.py does), and
  bookmarks exactly when the manifest lists the "outlines" feature, unless the outline has no
  entries (`mutool show FILE outline` prints none): the manifest lists every file with an
  Outlines dictionary, empty ones too, and an empty outline shows no bookmarks;
- a file that does not open shows exactly one message.

Files whose differences are understood are listed in KNOWN_DIFFERENCES with the reason.

Usage: tools/check_viewer_open_corpus.py --probe PATH [--tool PATH] [--corpus DIR] [--jobs N]
                                         [--every N] [--timeout S] [--skip-code N]
--every N checks every N-th file. Prints one line per file that is not in agreement and a
summary "files: N opened: O refused: R known: K differed: D failed: F"; exits 1 when a file
differed or failed. Without a corpus it exits 0 (or --skip-code).
"""

import argparse
import concurrent.futures
import csv
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_pages_corpus as pages  # noqa: E402
import reference_cache  # noqa: E402

TOLERANCE = 0.01

# File name -> why the viewer's view of it differs from the references.
KNOWN_DIFFERENCES = {
    "poppler-67295-0.pdf": "its page tree's root says /Count 9999999999, which qpdf reports as "
                           "written; the viewer counts the one page the root's kids reach",
}


def manifest(corpus):
    with open(os.path.join(corpus, "MANIFEST.tsv"), newline="", encoding="utf-8") as handle:
        for row in csv.DictReader(handle, delimiter="\t"):
            features = (row.get("features") or "").split(",")
            yield row["file"], row.get("password") or "", "outlines" in features


def probe(probe_path, path, password, timeout):
    command = [probe_path, path] + (["--password", password] if password else [])
    lines, failure = pages.run_probe(command, timeout)
    if lines is None:
        return None, failure
    fields = {}
    for line in lines:
        key, _, value = line.partition(": ")
        fields[key] = value
    return fields, ""


def qpdf_pages(path, password, timeout):
    command = ["qpdf"] + (["--password=" + password] if password else []) + ["--show-npages", path]
    code, out, _ = reference_cache.run(pages.run, command, timeout)
    try:
        return int(out.strip().splitlines()[0]) if code in (0, 3) and out.strip() else None
    except ValueError:
        return None


def first_page_reference(path, password, timeout, script):
    printed = pages.mutool_pages(path, password, timeout) or {}
    inherited = pages.mutool_inherited(path, password, timeout, script) or {}
    return pages.reference_view(printed.get(0), inherited.get(0))


def outline_is_empty(path, password, timeout):
    command = ["mutool", "show"] + (["-p", password] if password else []) + [path, "outline"]
    code, out, _ = reference_cache.run(pages.run, command, timeout)
    return code == 0 and not out.strip()


def check(args, script, name, password, outlined):
    path = os.path.join(args.corpus, name)
    fields, detail = probe(args.probe, path, password, args.timeout)
    if fields is None:
        return "failed", detail
    if fields.get("result") != "1":
        if fields.get("messages") != "1":
            return "failed", "not opened with %s messages" % fields.get("messages")
        return "refused", ""
    differences = []
    expected_pages = qpdf_pages(path, password, args.timeout)
    if expected_pages is not None and str(expected_pages) != fields.get("pages"):
        differences.append("pages %s, qpdf %s" % (fields.get("pages"), expected_pages))
    reference = first_page_reference(path, password, args.timeout, script)
    if reference is not None and "page0" in fields:
        numbers = [float(v) for v in fields["page0"].split()]
        box, rotation = tuple(numbers[:4]), int(numbers[4])
        if any(abs(a - b) > TOLERANCE for a, b in zip(box, reference[0])) or rotation != reference[1]:
            differences.append("page 0 %s %d, mutool %s %d" % (box, rotation, reference[0],
                                                              reference[1]))
    has_bookmarks = fields.get("bookmarks") == "1"
    if outlined and not has_bookmarks and outline_is_empty(path, password, args.timeout):
        outlined = False
    if has_bookmarks != outlined:
        differences.append("bookmarks %s, manifest %s" % (fields.get("bookmarks"),
                                                         "outlines" if outlined else "none"))
    if not differences:
        return "opened", ""
    if name in KNOWN_DIFFERENCES:
        return "known", KNOWN_DIFFERENCES[name]
    return "differed", "; ".join(differences)


def sweep_files(args, check, outcomes):
    """Runs check(args, name, password) over the manifest's files (every --every-th, --jobs at
    once); prints each failed file (each file with --verbose) and the summary of the outcomes.
    Returns the exit code: 1 when a file failed."""
    files = [(name, password) for name, password, _ in manifest(args.corpus)]
    files = files[::max(1, args.every)]
    counts = dict.fromkeys(outcomes, 0)
    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        results = pool.map(lambda f: (f[0], check(args, *f)), files)
        for name, (outcome, detail) in results:
            counts[outcome] += 1
            if outcome == "failed" or args.verbose:
                print("%s: %s %s" % (name, outcome, detail))
    print("files: %d %s" % (len(files), " ".join("%s: %d" % item for item in counts.items())))
    return 1 if counts["failed"] else 0


def probe_arguments(timeout):
    """The options of a sweep that runs a viewer probe over the corpus."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    # Passed to the probe after the file, as many times as given.
    parser.add_argument("--probe-arg", action="append", default=[])
    parser.add_argument("--tool", default="")
    parser.add_argument("--corpus", default="/work/shared/corpus/pdfjs")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--every", type=int, default=1)
    parser.add_argument("--timeout", type=int, default=timeout)
    parser.add_argument("--skip-code", type=int, default=0)
    parser.add_argument("--verbose", action="store_true")
    return parser.parse_args()


def main():
    args = probe_arguments(20)
    if not os.path.exists(os.path.join(args.corpus, "MANIFEST.tsv")):
        print("no corpus: nothing checked")
        return args.skip_code
    if not shutil.which("qpdf") or not shutil.which("mutool"):
        print("no qpdf or mutool: nothing checked")
        return args.skip_code
    files = list(manifest(args.corpus))[::max(1, args.every)]
    counts = dict.fromkeys(("opened", "refused", "known", "differed", "failed"), 0)
    with tempfile.TemporaryDirectory() as scratch:
        script = os.path.join(scratch, "inherited.js")
        with open(script, "w", encoding="utf-8") as handle:
            handle.write(pages.INHERITED_ENTRIES_SCRIPT)
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            results = pool.map(lambda f: (f[0], check(args, script, *f)), files)
            for name, (outcome, detail) in results:
                counts[outcome] += 1
                if outcome != "opened" or args.verbose:
                    print("%s: %s %s" % (name, outcome, detail))
    print("files: %d %s" % (len(files), " ".join("%s: %d" % item for item in counts.items())))
    return 1 if counts["differed"] or counts["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
