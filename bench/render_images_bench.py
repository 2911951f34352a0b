#!/usr/bin/python3
"""Image drawing speed, two ways.

1. CPU time (user + system) of `scryva-tool render FILE 1` over the corpus first pages whose
   `mutool trace` holds images beside paths, clips and groups only (no text, no shadings, no
   annotations), beside `mutool draw -r 96` on the same pages in the same run, with the ratio.
2. A 4,000 x 3,000 RGB JPEG placed on a page drawn at 10% and at 100%: megapixels of the JPEG
   per CPU second, beside `djpeg -scale 1/8` and `djpeg` on the same file.

Usage: bench/render_images_bench.py --tool PATH [--corpus DIR] [--timeout S] [--repeats N]
"""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import compare_renders  # noqa: E402
from small_pdf import assemble_pdf  # noqa: E402

IMAGE_ELEMENTS = {"fill_image", "fill_image_mask", "clip_image_mask"}


def cpu_seconds(command, timeout, stdin=None):
    """User + system seconds of one child run (None when it timed out or failed)."""
    before = os.times()
    try:
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              stdin=stdin, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    after = os.times()
    if done.returncode != 0:
        return None
    return (after.children_user - before.children_user) + \
        (after.children_system - before.children_system)


def best(command, timeout, repeats, stdin_path=None):
    times = []
    for _ in range(repeats):
        if stdin_path:
            with open(stdin_path, "rb") as handle:
                t = cpu_seconds(command, timeout, handle)
        else:
            t = cpu_seconds(command, timeout)
        if t is None:
            return None
        times.append(t)
    return min(times)


def image_page(path, password, timeout):
    """True when page 1 draws images and otherwise only paths, clips and groups, with no
    annotations."""
    command = ["mutool", "trace"] + (["-p", password] if password else []) + [path, "1"]
    code, out, _ = compare_renders.run(command, timeout)
    if code != 0:
        return False
    elements = set(compare_renders.ELEMENT.findall(out))
    if not elements & IMAGE_ELEMENTS:
        return False
    if not elements <= compare_renders.VECTOR_ELEMENTS | IMAGE_ELEMENTS:
        return False
    command = ["mutool", "show"] + (["-p", password] if password else []) + [path, "pages/1"]
    code, out, _ = compare_renders.run(command, timeout)
    return code == 0 and "/Annots" not in out


def write_jpeg_page(work, width, height):
    """A JPEG of smooth gradients and the one-page PDFs that draw it at 10% and 100%."""
    ppm = os.path.join(work, "picture.ppm")
    with open(ppm, "wb") as handle:
        handle.write(b"P6\n%d %d\n255\n" % (width, height))
        row = bytearray(width * 3)
        for y in range(height):
            for x in range(width):
                row[3 * x] = (x * 255 // width)
                row[3 * x + 1] = (y * 255 // height)
                row[3 * x + 2] = ((x + y) // 7) % 256
            handle.write(row)
    jpeg = os.path.join(work, "picture.jpg")
    with open(jpeg, "wb") as out:
        subprocess.run(["cjpeg", "-quality", "85", ppm], stdout=out, check=True)
    data = open(jpeg, "rb").read()
    pages = {}
    for label, scale in (("10%", 0.1), ("100%", 1.0)):
        # 96 dpi renders: one image pixel is 0.75 pt at 100%.
        w = width * 0.75 * scale
        h = height * 0.75 * scale
        content = b"q %.2f 0 0 %.2f 0 0 cm /Im0 Do Q" % (w, h)
        objects = [
            b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %.2f %.2f] /Contents 4 0 R "
            b"/Resources << /XObject << /Im0 5 0 R >> >> >>" % (w, h),
            b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
            b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
            b"/BitsPerComponent 8 /Filter /DCTDecode /Length %d >>\nstream\n" %
            (width, height, len(data)) + data + b"\nendstream",
        ]
        path = os.path.join(work, "jpeg-%s.pdf" % label.rstrip("%"))
        with open(path, "wb") as handle:
            handle.write(assemble_pdf(objects))
        pages[label] = path
    return jpeg, pages


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default="/work/shared/corpus/pdfjs")
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--jpeg-only", action="store_true", help="skip the corpus pages")
    options = parser.parse_args()
    work = tempfile.mkdtemp(prefix="image-bench-")
    out = os.path.join(work, "page.png")

    ours_total = theirs_total = 0.0
    pages = skipped = 0
    for name, password in ([] if options.jpeg_only else
                           compare_renders.manifest(options.corpus)):
        path = os.path.join(options.corpus, name)
        if not image_page(path, password, options.timeout):
            continue
        ours = [options.tool, "render", path, "1", "--dpi", "96", "-o", out]
        ours += ["--password", password] if password else []
        theirs = ["mutool", "draw", "-q", "-r", "96", "-o", out]
        theirs += (["-p", password] if password else []) + [path, "1"]
        a = cpu_seconds(ours, options.timeout)
        b = cpu_seconds(theirs, options.timeout)
        if a is None or b is None:
            skipped += 1
            continue
        pages += 1
        ours_total += a
        theirs_total += b
    print("image pages: %d (%d failed or timed out and left out)" % (pages, skipped))
    print("scryva-tool render: %.2f s CPU   mutool draw -r 96: %.2f s CPU   ratio %.2f" %
          (ours_total, theirs_total, ours_total / max(theirs_total, 1e-9)))

    width, height = 4000, 3000
    megapixels = width * height / 1e6
    jpeg, jpeg_pages = write_jpeg_page(work, width, height)
    figures = {}
    for label, path in jpeg_pages.items():
        command = [options.tool, "render", path, "1", "--dpi", "96", "-o", out]
        figures["scryva-tool at " + label] = best(command, options.timeout, options.repeats)
    figures["djpeg -scale 1/8"] = best(["djpeg", "-scale", "1/8", "-outfile", os.devnull, jpeg],
                                       options.timeout, options.repeats)
    figures["djpeg"] = best(["djpeg", "-outfile", os.devnull, jpeg], options.timeout,
                            options.repeats)
    print("4000 x 3000 JPEG (%.0f megapixels), best of %d:" % (megapixels, options.repeats))
    for label, seconds in figures.items():
        if seconds is None:
            print("  %-22s failed" % label)
        else:
            print("  %-22s %6.3f s CPU  %7.1f Mpixel/s" % (label, seconds,
                                                          megapixels / max(seconds, 1e-9)))
    small = figures["scryva-tool at 10%"]
    reference = figures["djpeg -scale 1/8"]
    if small and reference:
        print("  ratio at 10%% to djpeg -scale 1/8: %.2f" % (small / reference))
    full = figures["scryva-tool at 100%"]
    if full and figures["djpeg"]:
        print("  ratio at 100%% to djpeg: %.2f" % (full / figures["djpeg"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
