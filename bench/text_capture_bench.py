#!/usr/bin/python3
"""CPU time (user + system) of `scryva-tool text` beside `pdftotext` on the same pages in the
same run: over the corpus pages where pdftotext and mutool's stext agree (the settled pages of
tools/compare_text.py), and over a generated 300-page document of dense text. Prints the
characters per second of each side and the ratio of the times (ours / pdftotext).

Usage: bench/text_capture_bench.py --tool PATH [--corpus DIR] [--every N] [--timeout S]
"""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import compare_text  # noqa: E402


def cpu_seconds(command, timeout):
    """User + system seconds of one child run and its output (None when it timed out)."""
    before = os.times()
    try:
        result = subprocess.run(command, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, ""
    after = os.times()
    seconds = (after.children_user - before.children_user) + \
        (after.children_system - before.children_system)
    return seconds, result.stdout.decode("utf-8", "replace")


def dense_document(path, pages=300, lines=60):
    """A document of `pages` pages of Helvetica text, `lines` lines of 90 characters each."""
    words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor".split()
    objects = ["<< /Type /Catalog /Pages 2 0 R >>", None,
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"]
    kids = []
    for p in range(pages):
        body = ["BT /F1 9 Tf 11 TL 40 760 Td"]
        for line in range(lines):
            text = " ".join(words[(p + line + k) % len(words)] for k in range(16))[:90]
            body.append("(%s) Tj T*" % text)
        body.append("ET")
        content = "\n".join(body)
        objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                       "/Resources << /Font << /F1 3 0 R >> >> >>" % len(objects))
        kids.append("%d 0 R" % len(objects))
    objects[1] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(kids), pages)
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body.encode("latin-1"))
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1,
                                                                              xref)
    with open(path, "wb") as handle:
        handle.write(out)


def report(label, ours, theirs, chars):
    print(f"{label}: ours {ours:.2f} s ({chars / max(ours, 1e-9):,.0f} characters/s), "
          f"pdftotext {theirs:.2f} s ({chars / max(theirs, 1e-9):,.0f} characters/s), "
          f"ratio {ours / max(theirs, 1e-9):.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--corpus", default="/work/shared/corpus/pdfjs")
    parser.add_argument("--every", type=int, default=1)
    parser.add_argument("--timeout", type=float, default=120)
    options = parser.parse_args()

    ours_total = theirs_total = 0.0
    chars = pages = 0
    for name, password in list(compare_text.manifest(options.corpus))[::max(1, options.every)]:
        _, settled = compare_text.compare_file(options.tool, options.corpus, name, password,
                                               options.timeout)
        path = os.path.join(options.corpus, name)
        for page, _, _ in settled:
            ours = [options.tool, "text", path, str(page)] + \
                (["--password", password] if password else [])
            theirs = ["pdftotext", "-f", str(page), "-l", str(page)] + \
                (["-upw", password] if password else []) + [path, "-"]
            a, text = cpu_seconds(ours, options.timeout)
            b, _ = cpu_seconds(theirs, options.timeout)
            if a is None or b is None:
                continue
            ours_total += a
            theirs_total += b
            chars += sum(1 for c in text if not c.isspace())
            pages += 1
    report(f"settled pages ({pages})", ours_total, theirs_total, chars)

    work = tempfile.mkdtemp(prefix="text-bench-")
    dense = os.path.join(work, "dense.pdf")
    dense_document(dense)
    a, text = cpu_seconds([options.tool, "text", dense], options.timeout)
    b, _ = cpu_seconds(["pdftotext", dense, "-"], options.timeout)
    if a is not None and b is not None:
        report("dense 300 pages", a, b, sum(1 for c in text if not c.isspace()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
