#!/usr/bin/python3
"""How costs grow with the length of one sequence in a file: a Type 0 font whose W holds one
run of widths, a page tree whose root holds every page, one stroked subpath of many short
segments, and a flat outline. Each case runs at three sizes (x1, x10, x100); per size the CPU
time (user + system, best of --runs) of scryva-tool, of the same data in small pieces (a W of
short runs, a balanced tree of ten kids per node, subpaths of ten segments, an outline of ten
items per level), and of the reference tool, all in this run. Prints per case the growth
exponent of each side (from x10 to x100, where the start of the process no longer hides the
work; and from x1 to x100), and at x100 the ratios to the small pieces and to the reference.

With --program, the handheld runs: `orvex-scryva --headless --platform pocketpc` opening the
x100 file of the widths and the outline cases, under the handheld's own budget and under a
budget of 1 GB, with their CPU time and peak memory (max RSS).

Usage: bench/long_sequence_bench.py --tool PATH [--program PATH] [--runs N] [--cases LIST]
"""

import argparse
import math
import os
import re
import resource
import subprocess
import sys
import tempfile


def assemble(objects):
    """A PDF file from {number: body}; a body that is bytes is written as it is."""
    out = bytearray(b"%PDF-1.7\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        body = objects[number]
        if isinstance(body, str):
            body = body.encode()
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    size = max(objects) + 1
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for number in range(1, size):
        out += b"%010d 00000 n \n" % offsets[number] if number in offsets else \
            b"0000000000 65535 f \n"
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
    return bytes(out)


def stream(data, extra=""):
    if isinstance(data, str):
        data = data.encode()
    return b"<< /Length %d %s>>\nstream\n" % (len(data), extra.encode()) + data + b"\nendstream"


def widths_document(count, pieces):
    """A page of text in a Type 0 font whose W gives `count` widths: one run, or runs of ten."""
    widths = [str(400 + (i * 37) % 500) for i in range(count)]
    if pieces:
        runs = []
        for start in range(0, count, 10):
            runs.append("%d [%s]" % (1 + start, " ".join(widths[start:start + 10])))
        w = "[" + "\n".join(runs) + "]"
    else:
        w = "[1 [" + "\n".join(" ".join(widths[i:i + 20]) for i in range(0, count, 20)) + "]]"
    codes = "".join("%04X" % (1 + (i * 97) % count) for i in range(40))
    content = "BT /F1 14 Tf 36 700 Td <%s> Tj ET" % codes
    objects = {
        1: "<< /Type /Catalog /Pages 2 0 R >>",
        2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
           "/Resources << /Font << /F1 5 0 R >> >> >>",
        4: stream(content),
        5: "<< /Type /Font /Subtype /Type0 /BaseFont /Helvetica /Encoding /Identity-H "
           "/DescendantFonts [6 0 R] >>",
        6: "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Helvetica /CIDToGIDMap /Identity "
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
           "/FontDescriptor 7 0 R /DW 1000 /W " + w + " >>",
        7: "<< /Type /FontDescriptor /FontName /Helvetica /Flags 32 /FontBBox [0 -200 1000 900] "
           "/ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 >>",
    }
    return assemble(objects)


def page_tree_document(count, pieces):
    """`count` pages of one line of text: all kids of the root, or ten kids per node."""
    objects = {1: "<< /Type /Catalog /Pages 2 0 R >>",
               3: "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}
    next_number = [4]

    def new_number():
        next_number[0] += 1
        return next_number[0] - 1

    def build(number, parent, first, n):
        kids = []
        fan_out = 10 if pieces else n
        if n <= fan_out:
            for i in range(n):
                page = new_number()
                contents = new_number()
                objects[page] = ("<< /Type /Page /Parent %d 0 R /Contents %d 0 R "
                                 "/Resources << /Font << /F1 3 0 R >> >> >>" % (number, contents))
                objects[contents] = stream("BT /F1 12 Tf 72 700 Td (Page %d of the tree) Tj ET"
                                           % (first + i + 1))
                kids.append(page)
        else:
            per_kid = 1
            while per_kid * fan_out < n:
                per_kid *= fan_out
            for start in range(0, n, per_kid):
                kid = new_number()
                kids.append(kid)
                build(kid, number, first + start, min(per_kid, n - start))
        node = "<< /Type /Pages /Kids [%s] /Count %d" % (" ".join("%d 0 R" % k for k in kids), n)
        node += " /Parent %d 0 R" % parent if parent else " /MediaBox [0 0 612 792]"
        objects[number] = node + " >>"

    build(2, 0, 0, count)
    return assemble(objects)


def stroke_document(count, pieces):
    """One stroked zigzag of `count` short segments: one subpath, or subpaths of ten."""
    parts = ["1 w 0 0 1 RG"]
    x, y = 20.0, 400.0
    step = 560.0 / count
    for i in range(count):
        if i == 0 or (pieces and i % 10 == 0):
            parts.append("%.4f %.4f m" % (x, y))
        x += step
        y = 400.0 + (30.0 if i % 2 == 0 else -30.0)
        parts.append("%.4f %.4f l" % (x, y))
    parts.append("S")
    objects = {1: "<< /Type /Catalog /Pages 2 0 R >>",
               2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
               4: stream("\n".join(parts))}
    return assemble(objects)


def outline_document(count, pieces):
    """`count` outline items: all at the top level, or ten per level."""
    objects = {1: "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>",
               2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"}
    numbers = iter(range(5, 5 + count))
    made = [0]

    def level(parent, n, prefix):
        """Items for `n` entries below `parent`; returns (first, last, count)."""
        fan_out = 10 if pieces else n
        if n <= fan_out:
            groups = [(1, 0)] * n
        else:
            per_kid = 1
            while per_kid * fan_out < n:
                per_kid *= fan_out
            groups = [(1, min(per_kid, n - s) - 1) for s in range(0, n, per_kid)]
        own = [next(numbers) for _ in groups]
        for i, (number, (_, below)) in enumerate(zip(own, groups)):
            made[0] += 1
            title = "%s%d" % (prefix, i + 1)
            entries = ["/Title (Item %s)" % title, "/Parent %d 0 R" % parent,
                       "/Dest [3 0 R /XYZ 0 792 0]"]
            if i > 0:
                entries.append("/Prev %d 0 R" % own[i - 1])
            if i + 1 < len(own):
                entries.append("/Next %d 0 R" % own[i + 1])
            if below > 0:
                first, last, total = level(number, below, title + ".")
                entries += ["/First %d 0 R" % first, "/Last %d 0 R" % last, "/Count -%d" % total]
            objects[number] = "<< %s >>" % " ".join(entries)
        return own[0], own[-1], n

    first, last, total = level(4, count, "")
    objects[4] = "<< /Type /Outlines /First %d 0 R /Last %d 0 R /Count %d >>" % (first, last, total)
    return assemble(objects)


def child_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def cpu_seconds(command, runs, timeout):
    """Best CPU time of `runs` runs; None when a run fails."""
    best = None
    for _ in range(runs):
        before = child_cpu()
        result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                timeout=timeout)
        seconds = child_cpu() - before
        if result.returncode != 0:
            return None
        best = seconds if best is None else min(best, seconds)
    return best


def exponent(small, large, factor):
    if small is None or large is None or small <= 0 or large <= 0:
        return float("nan")
    return math.log(large / small) / math.log(factor)


CASES = {
    # name: (generator, sizes, our command, reference command, what is timed)
    "widths": (widths_document, (650, 6500, 65000),
               lambda tool, path, out: [tool, "render", path, "-o", out],
               lambda path, out: ["mutool", "draw", "-q", "-r", "96", "-o", out, path, "1"],
               "render the page (Type 0 font, W of N widths)"),
    "kids": (page_tree_document, (30, 300, 3000),
             lambda tool, path, out: [tool, "text", path],
             lambda path, out: ["pdftotext", path, out],
             "text of every page (page tree of N kids)"),
    "stroke": (stroke_document, (1000, 10000, 100000),
               lambda tool, path, out: [tool, "render", path, "-o", out],
               lambda path, out: ["mutool", "draw", "-q", "-r", "96", "-o", out, path, "1"],
               "render a stroked subpath of N segments"),
    "outline": (outline_document, (1000, 10000, 100000),
                lambda tool, path, out: [tool, "outline", path],
                lambda path, out: ["mutool", "show", path, "outline"],
                "load a flat outline of N items"),
}


def run_case(name, options, work):
    generate, sizes, ours, theirs, what = CASES[name]
    print("%s: %s" % (name, what))
    figures = []
    for size in sizes:
        row = {}
        for pieces in (False, True):
            path = os.path.join(work, "%s-%d-%s.pdf" % (name, size, "pieces" if pieces else "one"))
            with open(path, "wb") as handle:
                handle.write(generate(size, pieces))
            out = os.path.join(work, "out.png" if name != "kids" else "out.txt")
            row["pieces" if pieces else "one"] = cpu_seconds(ours(options.tool, path, out),
                                                             options.runs, options.timeout)
            if not pieces:
                row["reference"] = cpu_seconds(theirs(path, out), options.runs, options.timeout)
                row["path"] = path
        figures.append(row)
        print("  N=%-7d ours %8.3f s   small pieces %8.3f s   reference %8.3f s" %
              (size, row["one"] or -1, row["pieces"] or -1, row["reference"] or -1))
    first, middle, last = figures
    for key, label in (("one", "ours"), ("pieces", "small pieces"), ("reference", "reference")):
        print("  exponent %-13s x10->x100 %5.2f   x1->x100 %5.2f" %
              (label, exponent(middle[key], last[key], 10), exponent(first[key], last[key], 100)))
    if last["one"] and last["pieces"] and last["reference"]:
        print("  at x100: ours / small pieces %.2f, ours / reference %.2f" %
              (last["one"] / last["pieces"], last["one"] / last["reference"]))
    return last["path"]


def handheld(program, path, budget, timeout):
    """CPU seconds and max RSS (KB) of the headless Pocket PC program opening `path`."""
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, XDG_CONFIG_HOME=folder)
        command = ["/usr/bin/time", "-v", program, "--headless", "--platform", "pocketpc",
                   "--shot", os.path.join(folder, "shot.png"), path]
        if budget:
            command[3:3] = ["--budget", str(budget)]
        before = child_cpu()
        result = subprocess.run(command, capture_output=True, env=env, timeout=timeout)
        seconds = child_cpu() - before
        match = re.search(rb"Maximum resident set size \(kbytes\): (\d+)", result.stderr)
        return seconds, int(match.group(1)) if match else -1, result.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--program")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=600)
    parser.add_argument("--cases", default=",".join(CASES))
    options = parser.parse_args()
    work = tempfile.mkdtemp(prefix="long-sequence-bench-")
    largest = {}
    for name in options.cases.split(","):
        largest[name] = run_case(name, options, work)
    if options.program:
        for name in ("widths", "outline"):
            if name not in largest:
                continue
            own = handheld(options.program, largest[name], None, options.timeout)
            gigabyte = handheld(options.program, largest[name], 1 << 30, options.timeout)
            print("handheld %s x100: own budget %.3f s, %d KB max RSS (exit %d); 1 GB budget "
                  "%.3f s, %d KB max RSS (exit %d); ratio %.2f" %
                  (name, own[0], own[1], own[2], gigabyte[0], gigabyte[1], gigabyte[2],
                   own[0] / gigabyte[0] if gigabyte[0] > 0 else float("nan")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
