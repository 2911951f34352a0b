#!/usr/bin/env python3
"""Follows every file's open action, bookmarks and link destinations in the viewer (tests'
viewer_navigation_probe: the scripted host, single-page mode) and sets the page shown after
each beside qpdf's reading of the same file (`qpdf --json`):
- bookmarks: qpdf's outlines, depth first, and their destpageposfrom1 (a bookmark qpdf finds
  no page for must not move the view: the probe prints "-" or the page it was on);
- links: each link annotation with a Dest or a GoTo action, resolved here from qpdf's objects
  and page list (explicit arrays, names in the catalog's Dests, strings in the Dests name tree);
- the open action: an explicit destination, a name or string, or a GoTo action, likewise.
A link whose destination qpdf's objects do not resolve to a page (a name missing from Dests, a
page object outside the page list) must leave the view where it was: the probe prints "-". Files whose differences are understood are listed in KNOWN_DIFFERENCES.

Usage: tools/check_navigation_corpus.py --probe PATH [--tool PATH] [--corpus DIR] [--jobs N]
                                        [--every N] [--timeout S] [--skip-code N]
--every N checks every N-th file. Prints one line per difference and a summary
"files: N outlines: O links: L open: A known: K differed: D failed: F"; exits 1 when a file
differed or failed. Without a corpus or qpdf it exits 0 (or --skip-code).
"""

import argparse
import concurrent.futures
import csv
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_pages_corpus as pages  # noqa: E402

# File name -> why the viewer's pages differ from qpdf's.
KNOWN_DIFFERENCES = {}

# How deep a name tree is followed before it counts as cyclic.
MAX_TREE_DEPTH = 64


def manifest(corpus):
    with open(os.path.join(corpus, "MANIFEST.tsv"), newline="", encoding="utf-8") as handle:
        for row in csv.DictReader(handle, delimiter="\t"):
            yield row["file"], row.get("password") or ""


def qpdf_json(path, password, timeout):
    command = ["qpdf", "--json", "--json-key=qpdf", "--json-key=pages", "--json-key=outlines"]
    if password:
        command.append("--password=" + password)
    command.append(path)
    try:
        result = subprocess.run(command, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    # qpdf exits 3 after warnings; its JSON is still whole.
    if result.returncode not in (0, 3):
        return None
    try:
        return json.loads(result.stdout.decode("utf-8", "replace"))
    except ValueError:
        return None


class Objects:
    """qpdf's objects: references as "N G R", names as "/N", strings as "u:..." or "b:HEX"."""

    def __init__(self, data):
        self.objects = {}
        qpdf = data.get("qpdf") or [{}, {}]
        for key, value in (qpdf[1] if len(qpdf) > 1 else {}).items():
            if key.startswith("obj:"):
                self.objects[key[4:]] = value.get("value", (value.get("stream") or {}).get("dict"))
        self.trailer = (qpdf[1] if len(qpdf) > 1 else {}).get("trailer", {}).get("value", {})
        self.page_index = {page["object"]: i for i, page in enumerate(data.get("pages", []))}

    def resolve(self, value):
        for _ in range(16):
            if isinstance(value, str) and value.endswith(" R") and value in self.objects:
                value = self.objects[value]
            else:
                break
        if isinstance(value, str) and value.endswith(" R"):
            return None
        return value

    def get(self, dictionary, key):
        dictionary = self.resolve(dictionary)
        if not isinstance(dictionary, dict):
            return None
        return self.resolve(dictionary.get(key))

    def catalog(self):
        return self.resolve(self.trailer.get("/Root"))


def string_bytes(value):
    if not isinstance(value, str):
        return None
    if value.startswith("b:"):
        return bytes.fromhex(value[2:])
    if value.startswith("u:"):
        text = value[2:]
        try:
            return text.encode("latin-1")
        except UnicodeEncodeError:
            return b"\xfe\xff" + text.encode("utf-16-be")
    return None


def name_tree_lookup(objects, node, key, depth=0):
    node = objects.resolve(node)
    if depth > MAX_TREE_DEPTH or not isinstance(node, dict):
        return None
    names = objects.resolve(node.get("/Names"))
    if isinstance(names, list):
        for i in range(0, len(names) - 1, 2):
            if string_bytes(objects.resolve(names[i])) == key:
                return objects.resolve(names[i + 1])
        return None
    kids = objects.resolve(node.get("/Kids"))
    if not isinstance(kids, list):
        return None
    for kid in kids:
        limits = objects.get(kid, "/Limits")
        if isinstance(limits, list) and len(limits) == 2:
            low, high = string_bytes(objects.resolve(limits[0])), string_bytes(objects.resolve(limits[1]))
            if low is not None and high is not None and low <= key <= high:
                return name_tree_lookup(objects, kid, key, depth + 1)
    return None


def destination_page(objects, value, depth=0):
    """The 1-based page of a destination value or GoTo action, or None when it does not name one."""
    value = objects.resolve(value)
    if depth > 8 or value is None:
        return None
    if isinstance(value, dict):
        if value.get("/S") == "/GoTo":
            return destination_page(objects, value.get("/D"), depth + 1)
        if "/D" in value and "/S" not in value:
            return destination_page(objects, value.get("/D"), depth + 1)
        return None
    if isinstance(value, str) and value.startswith("/"):
        dests = objects.get(objects.catalog(), "/Dests")
        entry = objects.get(dests, value) if isinstance(dests, dict) else None
        return destination_page(objects, entry, depth + 1)
    if isinstance(value, str):
        key = string_bytes(value)
        names = objects.get(objects.catalog(), "/Names")
        tree = objects.get(names, "/Dests") if isinstance(names, dict) else None
        if key is None or tree is None:
            return None
        return destination_page(objects, name_tree_lookup(objects, tree, key), depth + 1)
    if isinstance(value, list) and value:
        first = value[0]
        if isinstance(first, str) and first in objects.page_index:
            return objects.page_index[first] + 1
        if isinstance(first, int) and 0 <= first < len(objects.page_index):
            return first + 1
    return None


def flatten_outlines(items):
    for item in items:
        yield item
        yield from flatten_outlines(item.get("kids", []))


def links(objects, data):
    for number, page in enumerate(data.get("pages", []), start=1):
        annots = objects.get(page["object"], "/Annots")
        if not isinstance(annots, list):
            continue
        for k, annot in enumerate(annots):
            annot = objects.resolve(annot)
            if not isinstance(annot, dict) or annot.get("/Subtype") != "/Link":
                continue
            dest = annot.get("/Dest")
            action = objects.resolve(annot.get("/A"))
            if dest is not None:
                yield "link %d.%d" % (number, k), dest
            elif isinstance(action, dict) and action.get("/S") == "/GoTo":
                yield "link %d.%d" % (number, k), action


def compare(probe_path, name, path, password, timeout):
    command = [probe_path, path] + (["--password", password] if password else [])
    lines, failure = pages.run_probe(command, timeout)
    if lines is None:
        return "failed", failure, {}
    fields = [line.partition(": ") for line in lines]
    if ("result", ": ", "1") not in fields:
        return "unopened", "", {}
    data = qpdf_json(path, password, timeout)
    if data is None:
        return "unopened", "qpdf could not read it", {}
    objects = Objects(data)
    counts = {"outlines": 0, "links": 0, "open": 0}
    differences = []

    shown = [(key, value) for key, _, value in fields if key == "outline"]
    expected = list(flatten_outlines(data.get("outlines", [])))
    if len(shown) != len(expected):
        differences.append("outline entries %d, qpdf %d" % (len(shown), len(expected)))
    previous = "1"
    for index, ((_, page), item) in enumerate(zip(shown, expected)):
        want = item.get("destpageposfrom1")
        counts["outlines"] += 1
        if want:
            if page != str(want):
                differences.append("outline %d: page %s, qpdf %s" % (index, page, want))
        elif page not in ("-", previous):
            differences.append("outline %d: moved to %s, qpdf none" % (index, page))
        if page != "-":
            previous = page

    link_pages = {key: value for key, _, value in fields if key.startswith("link ")}
    for key, value in links(objects, data):
        want = destination_page(objects, value)
        counts["links"] += 1
        if key not in link_pages:
            differences.append("%s: not followed" % key)
        elif link_pages[key] != (str(want) if want is not None else "-"):
            differences.append("%s: page %s, qpdf %s" % (key, link_pages[key], want))

    catalog = objects.catalog() or {}
    if "/OpenAction" in catalog:
        want = destination_page(objects, catalog["/OpenAction"])
        shown_open = [value for key, _, value in fields if key == "open"]
        if want is not None:
            counts["open"] += 1
            if shown_open != [str(want)]:
                differences.append("open action: page %s, qpdf %s" % (shown_open, want))
    if differences:
        outcome = "known" if name in KNOWN_DIFFERENCES else "differed"
        return outcome, "; ".join(differences[:6]), counts
    return "agreed", "", counts


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--tool")
    parser.add_argument("--corpus", default="/work/shared/corpus/pdfjs")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--every", type=int, default=1)
    parser.add_argument("--timeout", type=int, default=60)
    parser.add_argument("--skip-code", type=int, default=0)
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.corpus, "MANIFEST.tsv")) or not shutil.which("qpdf"):
        print("no corpus or qpdf: nothing checked")
        return args.skip_code
    files = list(manifest(args.corpus))[::max(1, args.every)]
    counts = dict.fromkeys(("agreed", "unopened", "known", "differed", "failed"), 0)
    followed = dict.fromkeys(("outlines", "links", "open"), 0)
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = pool.map(
            lambda f: (f[0],) + compare(args.probe, f[0], os.path.join(args.corpus, f[0]), f[1],
                                        args.timeout), files)
        for name, outcome, detail, found in results:
            counts[outcome] += 1
            for key, value in found.items():
                followed[key] += value
            if outcome in ("known", "differed", "failed"):
                print("%s: %s %s" % (name, outcome, detail))
    print("files: %d outlines: %d links: %d open: %d known: %d differed: %d failed: %d" % (
        len(files), followed["outlines"], followed["links"], followed["open"], counts["known"],
        counts["differed"], counts["failed"]))
    return 1 if counts["differed"] or counts["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
