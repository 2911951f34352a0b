#!/usr/bin/python3
"""A small image under a huge one-bit soft mask, drawn many times through a form.

The page draws one form 40 times; the form draws a 2 x 2 RGB image whose soft mask is
34,862 x 4,332 one-bit pixels (a few tens of KB of Flate), a few hundred device pixels wide at
96 dpi. A renderer that decodes and resamples the mask on every draw spends seconds here; one
that reads it at the drawn resolution once spends a fraction of one. Prints the best CPU time
(user + system) of `scryva-tool render` and of `mutool draw -r 96` on the file, and their ratio;
also the peak resident size of each.

Usage: bench/large_mask_form_bench.py --tool PATH [--repeats N] [--timeout S] [--keep DIR]
"""

import argparse
import os
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from small_pdf import assemble_pdf  # noqa: E402

MASK_WIDTH, MASK_HEIGHT = 34862, 4332
DRAWS = 40


def mask_rows():
    """Packed one-bit rows: bands of words and rules, like a scanned line of large type."""
    row_bytes = (MASK_WIDTH + 7) // 8
    blank = bytes(row_bytes)
    rule = b"\xff" * row_bytes
    # Letters: 600-pixel cells of solid runs, different per band of rows.
    for y in range(MASK_HEIGHT):
        if y % 1000 < 40:
            yield rule
            continue
        band = (y // 250) % 4
        if y % 250 < 60:
            yield blank
            continue
        row = bytearray(row_bytes)
        for cell in range(MASK_WIDTH // 600):
            if (cell + band) % 3 == 0:
                continue
            start = cell * 75 + band * 5
            row[start:start + 40 + band * 6] = b"\xff" * (40 + band * 6)
        yield bytes(row[:row_bytes])


def write_fixture(path):
    packer = zlib.compressobj(9)
    mask = b"".join(packer.compress(row) for row in mask_rows()) + packer.flush()
    image = zlib.compress(bytes([200, 30, 30, 30, 30, 200, 30, 200, 30, 200, 200, 30]))
    # The form draws the image 400 x 50 pt; the page places the form 40 times.
    form = b"q 400 0 0 50 0 0 cm /Im0 Do Q"
    page = b"".join(b"q 1 0 0 1 %d %d cm /Fm0 Do Q\n" % (20 + (i % 2) * 10, 20 + i * 18)
                    for i in range(DRAWS))
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 450 760] /Contents 4 0 R "
        b"/Resources << /XObject << /Fm0 5 0 R >> >> >>",
        b"<< /Length %d >>\nstream\n" % len(page) + page + b"\nendstream",
        b"<< /Type /XObject /Subtype /Form /BBox [0 0 400 50] "
        b"/Resources << /XObject << /Im0 6 0 R >> >> /Length %d >>\nstream\n" % len(form) +
        form + b"\nendstream",
        b"<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
        b"/BitsPerComponent 8 /SMask 7 0 R /Filter /FlateDecode /Length %d >>\nstream\n" %
        len(image) + image + b"\nendstream",
        b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray "
        b"/BitsPerComponent 1 /Filter /FlateDecode /Length %d >>\nstream\n" %
        (MASK_WIDTH, MASK_HEIGHT, len(mask)) + mask + b"\nendstream",
    ]
    with open(path, "wb") as handle:
        handle.write(assemble_pdf(objects))
    return len(mask)


def run(command, timeout):
    """CPU seconds (user + system) and peak resident KiB of one child, or None on failure."""
    before = os.times()
    try:
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    after = os.times()
    if done.returncode != 0:
        return None
    cpu = (after.children_user - before.children_user) + \
        (after.children_system - before.children_system)
    return cpu


def best(command, timeout, repeats):
    times = [run(command, timeout) for _ in range(repeats)]
    return None if any(t is None for t in times) else min(times)


def peak_kib(command, timeout):
    """Peak resident KiB of one run, measured in a child of its own."""
    probe = ("import resource, subprocess, sys\n"
             "subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, "
             "stderr=subprocess.DEVNULL)\n"
             "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n")
    done = subprocess.run([sys.executable, "-c", probe] + command, capture_output=True,
                          text=True, timeout=timeout)
    return int(done.stdout.strip() or 0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("--keep", help="write the fixture and the pictures into this folder")
    options = parser.parse_args()
    work = options.keep or tempfile.mkdtemp(prefix="large-mask-bench-")
    os.makedirs(work, exist_ok=True)
    pdf = os.path.join(work, "large-mask-form.pdf")
    flate = write_fixture(pdf)
    ours = [options.tool, "render", pdf, "1", "--dpi", "96", "-o",
            os.path.join(work, "scryva.png")]
    theirs = ["mutool", "draw", "-q", "-r", "96", "-o", os.path.join(work, "mutool.png"), pdf,
              "1"]
    print("mask %d x %d one-bit, %d bytes of Flate, drawn %d times through a form" %
          (MASK_WIDTH, MASK_HEIGHT, flate, DRAWS))
    a = best(ours, options.timeout, options.repeats)
    b = best(theirs, options.timeout, options.repeats)
    for label, seconds in (("scryva-tool render", a), ("mutool draw -r 96", b)):
        print("  %-20s %s" % (label, "failed" if seconds is None else "%.3f s CPU" % seconds))
    if a is not None and b is not None:
        print("  ratio to mutool: %.2f" % (a / max(b, 1e-9)))
    ours_kib = peak_kib(ours, options.timeout)
    theirs_kib = peak_kib(theirs, options.timeout)
    print("  peak resident: scryva-tool %d KiB, mutool %d KiB, ratio %.2f" %
          (ours_kib, theirs_kib, ours_kib / max(theirs_kib, 1)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
