#!/usr/bin/env python3
"""Lays out every file of a corpus with `scryva-tool layout` (passwords from MANIFEST.tsv) in the
layout modes 0 to 3, view rotations 0 and 90, windows of 240 x 320 and 1280 x 800, at fit page,
and checks every layout:
- the tool ends: success, or one "error:" line (a file the engine does not open or whose page
  tree it refuses), never a crash, a hang or a sanitizer report;
- the view lies inside the extent; the summary's pages lie in the document; the laid-out pages'
  rectangles do not overlap; their number is bounded by the window, not by the page count;
- in mode 0 each page's slot is its box times the layout's scale, within a pixel, the box
  being the one `scryva-tool pages` prints (which check_pages_corpus.py holds to mutool's),
  turned by the page's rotation and the view's.

Usage: tools/check_layout_corpus.py --tool PATH [--corpus DIR] [--jobs N] [--every K]
                                    [--timeout S] [--skip-code N]
--every K checks every K-th file only. Prints one line per failing layout and a summary
"files: N laid out: A unopened: U failed: F"; exits 1 when a layout failed. Without a corpus
it exits 0 (or --skip-code).
"""

import argparse
import concurrent.futures
import os
import sys

from check_pages_corpus import SANITIZER_MARKS, corpus_files, run

MODES = (0, 1, 2, 3)
ROTATIONS = (0, 90)
WINDOWS = ((240, 320), (1280, 800))


def ended_cleanly(code, stderr):
    """None when the run ended as the tool promises, else what went wrong."""
    if code is None:
        return "hang"
    if any(mark in stderr for mark in SANITIZER_MARKS):
        return "sanitizer report: " + stderr.strip().splitlines()[0]
    if code == 0:
        return None
    lines = stderr.strip().splitlines()
    if code == 1 and len(lines) == 1 and lines[0].startswith("error:"):
        return None
    return "exit %d: %s" % (code, stderr.strip()[:200])


def page_boxes(tool, path, password, timeout):
    """Per page index, (width, height, rotate) of its box; None when the pages do not read."""
    command = [tool, "pages", path] + (["--password", password] if password else [])
    code, out, _ = run(command, timeout)
    if code != 0:
        return None
    boxes = []
    for line in out.splitlines():
        fields = line.split()
        x0, y0, x1, y1 = (float(v) for v in fields[3:7])
        boxes.append((x1 - x0, y1 - y0, int(fields[7])))
    return boxes


def parse_layout(out):
    layout = None
    slots = []
    for line in out.splitlines():
        fields = line.split()
        if fields and fields[0] == "layout":
            values = dict(zip(fields[1::2], fields[2::2]))
            i = fields.index
            layout = {
                "scale": int(values["scale"]),
                "extent": (int(fields[i("extent") + 1]), int(fields[i("extent") + 2])),
                "view": [int(v) for v in fields[i("view") + 1:i("view") + 5]],
                "pages": [int(v) for v in fields[i("pages") + 1:i("pages") + 5]],
            }
        elif fields and fields[0] == "slot":
            slots.append({
                "page": int(fields[1]),
                "provisional": fields[3] == "1",
                "rect": [int(v) for v in fields[5:9]],
                "size": (int(fields[10]), int(fields[11])),
                "rotate": int(fields[13]),
            })
    return layout, slots


def overlap(a, b):
    return max(a[0], b[0]) < min(a[2], b[2]) and max(a[1], b[1]) < min(a[3], b[3])


def check_layout(layout, slots, boxes, mode, rotation, window):
    """The problems of one layout, as a list of texts."""
    problems = []
    if layout is None:
        return ["no layout line"]
    width, height = layout["extent"]
    x0, y0, x1, y1 = layout["view"]
    if not (0 <= x0 <= x1 <= width and 0 <= y0 <= y1 <= height):
        problems.append("view %s outside the extent %dx%d" % (layout["view"], width, height))
    count = len(boxes)
    for page in layout["pages"]:
        if count and not 1 <= page <= count:
            problems.append("summary page %d outside 1..%d" % (page, count))
    bound = 2 * (max(window) // 5 + 4)
    if len(slots) > bound:
        problems.append("%d slots for a %dx%d window" % (len(slots), window[0], window[1]))
    shown = [s for s in slots if s["rect"][0] < s["rect"][2] and s["rect"][1] < s["rect"][3]]
    for i, a in enumerate(shown):
        for b in shown[i + 1:]:
            if overlap(a["rect"], b["rect"]):
                problems.append("pages %d and %d overlap" % (a["page"], b["page"]))
    if mode == 0:
        scale = layout["scale"] / 65536.0
        for slot in slots:
            box_width, box_height, rotate = boxes[slot["page"] - 1]
            if ((rotate + rotation) // 90) % 2:
                box_width, box_height = box_height, box_width
            expected = (box_width * scale, box_height * scale)
            if (abs(slot["size"][0] - expected[0]) > 1 or
                    abs(slot["size"][1] - expected[1]) > 1):
                problems.append("page %d slot %dx%d, box times scale %.1fx%.1f" % (
                    slot["page"], slot["size"][0], slot["size"][1], expected[0], expected[1]))
    return problems


def split_cases(out):
    """{(mode, rotation, window): that case's output lines} from a run over several cases."""
    cases = {}
    lines = None
    for line in out.splitlines():
        fields = line.split()
        if fields[:1] == ["case"]:
            width, height = (int(v) for v in fields[6].split("x"))
            lines = cases.setdefault((int(fields[2]), int(fields[4]), (width, height)), [])
        elif lines is not None:
            lines.append(line)
    return cases


def check_file(tool, corpus, name, password, timeout):
    """(outcome, problem lines) for one file: one run of the tool lays it out in every case."""
    path = os.path.join(corpus, name)
    boxes = page_boxes(tool, path, password, timeout)
    command = [tool, "layout", path, "--mode", ",".join(str(m) for m in MODES),
               "--rotate", ",".join(str(r) for r in ROTATIONS),
               "--window", ",".join("%dx%d" % w for w in WINDOWS)]
    if password:
        command += ["--password", password]
    code, out, err = run(command, timeout * len(MODES) * len(ROTATIONS) * len(WINDOWS))
    trouble = ended_cleanly(code, err)
    if trouble:
        return "failed", ["%s: %s" % (name, trouble)]
    if code != 0:
        return "unopened", []
    cases = split_cases(out)
    lines = []
    laid_out = 0
    for mode in MODES:
        for rotation in ROTATIONS:
            for window in WINDOWS:
                what = "%s mode %d rotate %d window %dx%d" % (name, mode, rotation, *window)
                case = cases.get((mode, rotation, window))
                if case is None:
                    lines.append("%s: no output" % what)
                    continue
                if len(case) == 1 and case[0].startswith("error:"):
                    continue  # refused as the tool promises: one error line
                if any(line.startswith("error:") for line in case):
                    lines.append("%s: %s" % (what, " ".join(case)[:200]))
                    continue
                laid_out += 1
                # Where the page walk could not read the pages the layout did, nothing holds
                # the sizes, but the layout's own checks still hold.
                boxes_here = boxes or []
                layout, slots = parse_layout("\n".join(case))
                check_mode = mode if boxes_here else -1
                for problem in check_layout(layout, slots, boxes_here, check_mode, rotation,
                                            window):
                    lines.append("%s: %s" % (what, problem))
    if lines:
        return "failed", lines
    return ("laid out" if laid_out else "unopened"), []


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default=os.path.join(os.path.dirname(__file__), "..", "..",
                                                         "shared", "corpus", "pdfjs"))
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--every", type=int, default=1)
    parser.add_argument("--timeout", type=float, default=20)
    parser.add_argument("--skip-code", type=int, default=0)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.corpus, "MANIFEST.tsv")):
        print("no corpus at", args.corpus)
        return args.skip_code
    files = list(corpus_files(args.corpus))[::max(1, args.every)]
    counts = {"laid out": 0, "unopened": 0, "failed": 0}
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        for outcome, lines in pool.map(
                lambda f: check_file(args.tool, args.corpus, f[0], f[1], args.timeout), files):
            counts[outcome] += 1
            failures.extend(lines)
    for line in failures:
        print(line)
    print("files: %d %s" % (len(files), " ".join("%s: %d" % item for item in counts.items())))
    return 1 if counts["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
