#!/usr/bin/python3
"""Draws one small page per malformed content operator form, each followed by a filled blue
square, with `scryva-tool render` and `mutool draw`, and checks that the square is drawn, that
the render prints one "malformed operators" warning, and that the page scores as similar to
the reference as tools/compare_renders.py counts it (0.99).

Usage: tools/check_malformed_operators.py --tool PATH [--mutool PATH] [--keep DIR]
                                          [--skip-code C]
Prints one line per form (score, warnings) and exits 1 when a form fails a check. Exits with
the skip code (default 0) and a note when mutool, numpy or PIL is not installed.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from small_pdf import assemble_pdf  # noqa: E402
try:
    import compare_renders  # noqa: E402
except ImportError:
    compare_renders = None

SQUARE = b"\n0 0 1 rg 60 10 30 30 re f\n"
# Pages of 200 x 200 points: the anti-aliasing of thin lines, which differs between any two
# renderers, weighs as little as on a real page.
RESOURCES = (b"/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>"
             b" /ColorSpace << /CS0 /DeviceRGB >>")
# One content per malformed form, before the square.
FORMS = [
    ("negative line width", b"0 0 0 RG -3 w 10 50 m 50 50 l S"),
    ("flatness out of range", b"-1 i 0 0 0 RG 10 50 m 50 90 l S"),
    ("line cap outside 0..2", b"0 0 0 RG 10 w 5 J 10 50 m 50 50 l S"),
    ("line join outside 0..2", b"0 0 0 RG 10 w -1 j 10 50 m 30 80 l 50 50 l S"),
    ("Tm outside BT", b"1 0 0 1 10 60 Tm BT /F1 20 Tf (AB) Tj ET"),
    ("text shown outside BT", b"BT /F1 20 Tf ET 1 0 0 1 10 60 Tm (AB) Tj"),
    ("Td outside BT", b"BT /F1 20 Tf ET 10 60 Td (AB) Tj"),
    ("BT inside BT", b"BT /F1 20 Tf 10 60 Td (AB) Tj BT 10 20 Td (CD) Tj ET"),
    ("Q without q", b"Q 0 1 0 rg 10 50 20 20 re f"),
    ("EMC without BMC", b"EMC 0 1 0 rg 10 50 20 20 re f"),
    ("colour with too few operands", b"0 1 0 rg 0.5 rg 10 50 20 20 re f"),
    ("SCN with no operands", b"/DeviceRGB CS SCN 5 w 10 50 20 20 re S"),
    ("colour space not in the resources", b"/Nope cs 0 1 0 rg 10 50 20 20 re f"),
    ("XObject not in the resources", b"/Nope Do 0 1 0 rg 10 50 20 20 re f"),
    ("ExtGState not in the resources", b"/Nope gs 0 1 0 rg 10 50 20 20 re f"),
    ("unknown operator", b"1 2 foo 0 1 0 rg 10 50 20 20 re f"),
    ("path operator in a text object", b"BT 10 50 m ET 0 1 0 rg 10 50 20 20 re f"),
]


def page_pdf(content):
    body = content + SQUARE
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R"
               b" /Resources << " + RESOURCES + b" >> >>",
               b"<< /Length %d >>\nstream\n" % len(body) + body + b"\nendstream"]
    return assemble_pdf(objects)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--mutool", default=shutil.which("mutool"))
    parser.add_argument("--keep")
    parser.add_argument("--skip-code", type=int, default=0)
    options = parser.parse_args()
    if not options.mutool or compare_renders is None:
        print("no mutool, numpy or PIL: nothing compared")
        return options.skip_code
    work = options.keep or tempfile.mkdtemp(prefix="malformed-")
    os.makedirs(work, exist_ok=True)
    failed = 0
    for index, (name, content) in enumerate(FORMS):
        pdf = os.path.join(work, "form%02d.pdf" % index)
        ours = os.path.join(work, "form%02d-ours.png" % index)
        ref = os.path.join(work, "form%02d-ref.png" % index)
        with open(pdf, "wb") as handle:
            handle.write(page_pdf(content))
        run = subprocess.run([options.tool, "render", pdf, "1", "-o", ours],
                             capture_output=True, timeout=60)
        subprocess.run([options.mutool, "draw", "-q", "-r", "96", "-o", ref, pdf, "1"],
                       capture_output=True, timeout=60)
        warnings = [line for line in run.stderr.decode("latin-1").splitlines()
                    if line.startswith("warning: malformed operators")]
        problems = []
        value = None
        if run.returncode != 0 or not os.path.exists(ours):
            problems.append("render failed")
        else:
            picture = compare_renders.load(ours)
            # The square's centre, at 96 dpi: user (75, 25) on a 200 x 200 page.
            if tuple(picture[233, 100]) != (0, 0, 255):
                problems.append("square missing")
            value = compare_renders.score(picture, compare_renders.load(ref))
            if value < compare_renders.SIMILAR:
                problems.append("score below %.2f" % compare_renders.SIMILAR)
        if len(warnings) != 1:
            problems.append("%d warnings" % len(warnings))
        failed += bool(problems)
        score_text = "-" if value is None else "%.4f" % value
        print("%-36s %s %s %s" % (name, score_text, "; ".join(warnings)[9:],
                                  ("FAILED: " + ", ".join(problems)) if problems else ""))
    print("%d of %d forms failed" % (failed, len(FORMS)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
