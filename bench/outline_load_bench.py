#!/usr/bin/python3
"""Loading a large bookmark tree: a generated outline of about 50,000 entries in five levels
(every other entry with children open), loaded by `scryva-tool outline` (the outline task
with the headless bookmark tree) beside `mutool show FILE outline` in the same run. Prints
entries per second of CPU time for both, the time from the start of the task to the end of
its first pass (the top level and the open branches) and to its end, and the CPU-time ratio.

Usage: bench/outline_load_bench.py --tool PATH [--runs N]
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile



def child_cpu_seconds(command, timeout):
    """User + system seconds of one run of `command`, its output thrown away."""
    before = os.times()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout)
    after = os.times()
    return (after.children_user - before.children_user) + \
        (after.children_system - before.children_system)

# Children per entry at each level: 5 + 30 + 240 + 2,400 + 48,000 = 50,675 entries.
FAN_OUT = (5, 6, 8, 10, 20)


def write_outline_pdf(path):
    """Returns the number of outline entries written."""
    objects = {1: "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>",
               2: "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"}
    next_number = [5]

    def add_level(parent, level, prefix):
        """Writes the children of `parent`; returns (first, last, visible count)."""
        count = FAN_OUT[level]
        numbers = list(range(next_number[0], next_number[0] + count))
        next_number[0] += count
        visible = count
        for i, number in enumerate(numbers):
            title = "%s%d" % (prefix, i + 1)
            entries = ["/Title (Section %s)" % title, "/Parent %d 0 R" % parent,
                       "/Dest [3 0 R /XYZ 0 792 0]"]
            if i > 0:
                entries.append("/Prev %d 0 R" % numbers[i - 1])
            if i + 1 < count:
                entries.append("/Next %d 0 R" % numbers[i + 1])
            if level + 1 < len(FAN_OUT):
                first, last, below = add_level(number, level + 1, title + ".")
                is_open = i % 2 == 0
                entries += ["/First %d 0 R" % first, "/Last %d 0 R" % last,
                            "/Count %d" % (below if is_open else -below)]
                if is_open:
                    visible += below
            objects[number] = "<< %s >>" % " ".join(entries)
        return numbers[0], numbers[-1], visible

    first, last, visible = add_level(4, 0, "")
    objects[4] = "<< /Type /Outlines /First %d 0 R /Last %d 0 R /Count %d >>" % (first, last, visible)
    out = bytearray(b"%PDF-1.7\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b"%d 0 obj\n%s\nendobj\n" % (number, objects[number].encode())
    size = max(objects) + 1
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for number in range(1, size):
        out += b"%010d 00000 n \n" % offsets[number]
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
    with open(path, "wb") as handle:
        handle.write(out)
    return len(objects) - 4


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=300)
    options = parser.parse_args()
    work = tempfile.mkdtemp(prefix="outline-bench-")
    path = os.path.join(work, "outline.pdf")
    entries = write_outline_pdf(path)
    print("outline: %d entries in %d levels, %d bytes" % (entries, len(FAN_OUT), os.path.getsize(path)))

    # The tool's own listing must hold every entry, or the figures mean nothing.
    result = subprocess.run([options.tool, "outline", path, "--timing"], capture_output=True,
                            timeout=options.timeout)
    listed = result.stdout.count(b"\n")
    if result.returncode != 0 or listed != entries:
        print("scryva-tool outline failed: exit %d, %d lines" % (result.returncode, listed))
        return 1

    ours, theirs, first_pass, total = [], [], [], []
    for _ in range(options.runs):
        ours.append(child_cpu_seconds([options.tool, "outline", path], options.timeout))
        theirs.append(child_cpu_seconds(["mutool", "show", path, "outline"], options.timeout))
        timing = subprocess.run([options.tool, "outline", path, "--timing"], capture_output=True,
                                timeout=options.timeout).stderr.decode()
        match = re.search(r"first-pass-ms: ([\d.]+) total-ms: ([\d.]+)", timing)
        first_pass.append(float(match.group(1)))
        total.append(float(match.group(2)))
    best_ours, best_theirs = min(ours), min(theirs)
    print("scryva-tool outline: %.3f s CPU, %.0f entries/s (process, opening included)"
          % (best_ours, entries / best_ours))
    print("mutool show outline: %.3f s CPU, %.0f entries/s" % (best_theirs, entries / best_theirs))
    print("outline task: first pass ends after %.1f ms, the whole tree after %.1f ms"
          % (min(first_pass), min(total)))
    print("ratio (scryva-tool / mutool CPU time): %.2f" % (best_ours / best_theirs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
