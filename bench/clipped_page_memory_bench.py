#!/usr/bin/python3
"""Peak memory and CPU of a large page drawn under soft-edged clips, beside mutool's.

The page is 3,370.5 x 2,384 pt (4,494 x 3,179 pixels at 96 dpi). Its content lies under a clip
that is not a rectangle (a rounded frame nearly as large as the page) and, in the nested
variant, under a second one inside it (an even-odd ellipse ring); it fills most of the page
with opaque and half-transparent shapes and strokes. A renderer that gives every such clip a
page-sized layer of its own holds the page and one more page per clip; one that draws through
the clip holds little beyond the page. The blended variant draws one shape with a blend mode
under the clip, which needs a layer. Prints, per variant, the peak resident size and the best
CPU time (user + system) of `scryva-tool render` and of `mutool draw -r 96`, and their ratios.

Usage: bench/clipped_page_memory_bench.py --tool PATH [--repeats N] [--timeout S] [--keep DIR]
"""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from small_pdf import assemble_pdf  # noqa: E402

WIDTH, HEIGHT = 3370.5, 2384
# Kappa for quarter circles drawn as one Bezier each.
KAPPA = 0.5523


def rounded_frame(x0, y0, x1, y1, r):
    k = r * KAPPA
    return (b"%.1f %.1f m %.1f %.1f l %.1f %.1f %.1f %.1f %.1f %.1f c "
            b"%.1f %.1f l %.1f %.1f %.1f %.1f %.1f %.1f c "
            b"%.1f %.1f l %.1f %.1f %.1f %.1f %.1f %.1f c "
            b"%.1f %.1f l %.1f %.1f %.1f %.1f %.1f %.1f c h\n" % (
                x0 + r, y0, x1 - r, y0, x1 - r + k, y0, x1, y0 + r - k, x1, y0 + r,
                x1, y1 - r, x1, y1 - r + k, x1 - r + k, y1, x1 - r, y1,
                x0 + r, y1, x0 + r - k, y1, x0, y1 - r + k, x0, y1 - r,
                x0, y0 + r, x0, y0 + r - k, x0 + r - k, y0, x0 + r, y0))


def ellipse(cx, cy, rx, ry):
    kx, ky = rx * KAPPA, ry * KAPPA
    return (b"%.1f %.1f m %.1f %.1f %.1f %.1f %.1f %.1f c %.1f %.1f %.1f %.1f %.1f %.1f c "
            b"%.1f %.1f %.1f %.1f %.1f %.1f c %.1f %.1f %.1f %.1f %.1f %.1f c h\n" % (
                cx + rx, cy, cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry,
                cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy,
                cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry,
                cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy))


def inner_content(blended):
    """Bands and discs over most of the page, some half transparent, and a web of strokes."""
    parts = [b"0.92 0.94 0.97 rg 0 0 %.1f %d re f\n" % (WIDTH, HEIGHT)]
    for i in range(24):
        y = 60 + i * 95
        parts.append(b"%.3f 0.4 %.3f rg 40 %d %.1f 60 re f\n" %
                     (i / 24, 1 - i / 24, y, WIDTH - 80))
    parts.append(b"/Half gs\n")
    for i in range(12):
        parts.append(b"%.3f 0.2 0.6 rg " % (i / 12) +
                     ellipse(300 + (i % 4) * 900, 400 + (i // 4) * 780, 380, 300) + b"f\n")
    if blended:
        parts.append(b"/Blend gs 0.9 0.7 0.1 rg 300 300 600 400 re f\n")
    parts.append(b"/Opaque gs 0 0 0 RG 2 w\n")
    for i in range(60):
        parts.append(b"%d 0 m %.1f %d l S\n" % (i * 56, WIDTH - i * 56, HEIGHT))
    return b"".join(parts)


def page_content(variant):
    outside = b"0.2 0.5 0.2 rg 0 0 %.1f %d re f\n" % (WIDTH, HEIGHT)
    clip = rounded_frame(12, 12, WIDTH - 12, HEIGHT - 12, 180) + b"W n\n"
    if variant == "nested":
        clip += (ellipse(WIDTH / 2, HEIGHT / 2, WIDTH / 2 - 30, HEIGHT / 2 - 30) +
                 ellipse(WIDTH / 2, HEIGHT / 2, 300, 200) + b"W* n\n")
    return outside + b"q\n" + clip + inner_content(variant == "blended") + b"Q\n"


def write_fixture(path, variant):
    content = page_content(variant)
    states = (b"/ExtGState << /Half << /ca 0.5 >> /Opaque << /ca 1 /BM /Normal >>" +
              (b" /Blend << /BM /Multiply >>" if variant == "blended" else b"") + b" >>")
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %.1f %d] /Contents 4 0 R "
        b"/Resources << %s >> >>" % (WIDTH, HEIGHT, states),
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
    ]
    with open(path, "wb") as handle:
        handle.write(assemble_pdf(objects))


def measure(command, timeout):
    """(CPU seconds, peak resident KiB) of one run under /usr/bin/time (a small process of its
    own forks the renderer, so the peak is the renderer's alone), or None on failure."""
    with tempfile.NamedTemporaryFile(prefix="clip-bench-", mode="r") as report:
        try:
            done = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", report.name] +
                                  command, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, timeout=timeout)
        except subprocess.TimeoutExpired:
            return None
        fields = report.read().split()
    if done.returncode != 0 or len(fields) < 3:
        return None
    return float(fields[-3]) + float(fields[-2]), int(fields[-1])


def best(command, timeout, repeats):
    runs = [measure(command, timeout) for _ in range(repeats)]
    if any(r is None for r in runs):
        return None
    return min(r[0] for r in runs), max(r[1] for r in runs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("--keep", help="write the fixtures and the pictures into this folder")
    options = parser.parse_args()
    work = options.keep or tempfile.mkdtemp(prefix="clipped-page-bench-")
    os.makedirs(work, exist_ok=True)
    print("page %.1f x %d pt: 4494 x 3179 pixels at 96 dpi" % (WIDTH, HEIGHT))
    for variant in ("one clip", "nested", "blended"):
        name = variant.replace(" ", "-")
        pdf = os.path.join(work, "clipped-page-%s.pdf" % name)
        write_fixture(pdf, variant)
        ours = [options.tool, "render", pdf, "1", "--dpi", "96", "-o",
                os.path.join(work, "%s.scryva.png" % name)]
        theirs = ["mutool", "draw", "-q", "-r", "96", "-o",
                  os.path.join(work, "%s.mutool.png" % name), pdf, "1"]
        a = best(ours, options.timeout, options.repeats)
        b = best(theirs, options.timeout, options.repeats)
        if a is None or b is None:
            print("  %-9s failed (%s)" % (variant, "ours" if a is None else "mutool"))
            continue
        print("  %-9s peak: ours %.1f MB  mutool %.1f MB  ratio %.2f    "
              "CPU: ours %.3f s  mutool %.3f s  ratio %.2f" %
              (variant, a[1] / 1024, b[1] / 1024, a[1] / max(b[1], 1),
               a[0], b[0], a[0] / max(b[0], 1e-9)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
