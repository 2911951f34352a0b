#!/usr/bin/env python3
"""Reflows the first two pages of every file of a corpus into the desktop's window (573 pixels
wide) and the Pocket PC's (240) with `scryva-tool reflow FILE PAGE --width N`, and verifies
that every reflowed column holding text draws it: a column whose placed text (`--text`) has
at least 40 letters must draw at least two dark pixels per letter (a pixel is dark when one of
its channels is below 128). A page shown unreflowed, a page the file does not have and a file
that does not open are not measured; a run that crashes, hangs or reports a sanitizer error
fails as in the other sweeps. Files listed in UNDRAWABLE have text that no renderer draws.

Usage: tools/check_reflow_drawn_corpus.py --tool PATH [--corpus DIR] [--jobs N] [--every N]
       [--timeout S] [--skip-code N] [--verbose]
--every N checks every Nth file of the manifest (a fixed spread sample); --verbose prints the
letters and dark pixels of every column measured.
"""

import os
import subprocess
import sys
import tempfile
import time
import zlib

from check_corpus import SANITIZER_MARKS, sanitizer_environment, sweep_corpus

WIDTHS = (573, 240)
PAGES = (1, 2)
MIN_LETTERS = 40
DARK_PER_LETTER = 2
# Files whose text no renderer draws, with the reason.
UNDRAWABLE = {
    "issue4684.pdf": "its text is in a TrueType font without glyph outlines (no 'glyf' table)",
}


def run_tool(args, name, password, arguments):
    """(outcome, stdout, detail): outcome "ok", "error" (one clean error line), or a failure."""
    command = [args.tool, "reflow", os.path.join(args.corpus, name)] + list(arguments)
    if password:
        command += ["--password", password]
    try:
        result = subprocess.run(command, capture_output=True, timeout=args.timeout,
                                env=sanitizer_environment())
    except subprocess.TimeoutExpired:
        return "timeout", "", f"{' '.join(arguments)}: no answer within {args.timeout} s"
    stdout = result.stdout.decode("utf-8", "replace")
    stderr = result.stderr.decode("utf-8", "replace")
    if any(mark in stderr for mark in SANITIZER_MARKS):
        return "sanitizer", stdout, stderr[-2000:]
    lines = [line for line in stderr.splitlines() if line]
    if result.returncode == 0 and all(line.startswith("warning: ") for line in lines):
        return "ok", stdout, ""
    if result.returncode == 1 and len(lines) == 1 and lines[0].startswith("error: "):
        return "error", stdout, lines[0]
    return "bad-exit", stdout, f"{' '.join(arguments)}: exit {result.returncode}: {stderr[-500:]}"


def dark_pixels(path):
    """The dark pixels of an 8-bit RGB PNG whose rows use the filters None or Up (as the
    tool writes them), counted a row at a time as big integers: a byte's top bit is clear
    below 128."""
    with open(path, "rb") as handle:
        data = handle.read()
    at = 8
    width = height = 0
    compressed = bytearray()
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width = int.from_bytes(body[0:4], "big")
            height = int.from_bytes(body[4:8], "big")
            if body[8] != 8 or body[9] != 2 or body[12] != 0:
                raise ValueError("not an 8-bit RGB PNG without interlace")
        elif kind == b"IDAT":
            compressed += body
        at += 12 + length
    raw = zlib.decompress(bytes(compressed))
    stride = 3 * width
    tops = int.from_bytes(b"\x80" * stride, "big")
    lows = int.from_bytes(b"\x7f" * stride, "big")
    first_bytes = int.from_bytes(b"\x80\x00\x00" * width, "big")
    previous = 0
    dark = 0
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        row = int.from_bytes(raw[start + 1:start + 1 + stride], "big")
        if kind == 2:
            # Bytewise sum modulo 256 of the row and the row above it.
            row = ((row & lows) + (previous & lows)) ^ ((row ^ previous) & tops)
        elif kind != 0:
            raise ValueError(f"row filter {kind}")
        previous = row
        clear = ~row & tops
        dark += ((clear | (clear << 8) | (clear << 16)) & first_bytes).bit_count()
    return dark


def letters(text):
    return sum(1 for c in text if c.isalnum())


def measure_page(args, name, password, page, picture, notes):
    """None when every column of the page that holds text draws it, else (outcome, detail)."""
    for width in WIDTHS:
        where = f"page {page} at {width}"
        base = (str(page), "--width", str(width))
        outcome, out, detail = run_tool(args, name, password, base + ("--text",))
        # A page the file does not have, or a file that does not open.
        if outcome == "error":
            return None
        if outcome != "ok":
            return outcome, f"{where}: {detail}"
        if out.startswith("fallback: yes"):
            continue
        count = letters(out.split("\n", 1)[1] if "\n" in out else "")
        if count < MIN_LETTERS:
            continue
        outcome, out, detail = run_tool(args, name, password, base + ("-o", picture))
        if outcome != "ok":
            return outcome, f"{where}: {detail}"
        dark = dark_pixels(picture)
        notes.append(f"{where}: {count} letters, {dark} dark pixels")
        if dark < DARK_PER_LETTER * count and name not in UNDRAWABLE:
            return "blank", f"{where}: {count} letters but {dark} dark pixels"
    return None


def check_file(args, name, password):
    started = time.monotonic()
    notes = []
    with tempfile.TemporaryDirectory() as folder:
        picture = os.path.join(folder, "column.png")
        for page in PAGES:
            failure = measure_page(args, name, password, page, picture, notes)
            if failure:
                return name, failure[0], failure[1], time.monotonic() - started
    # Verbose runs list the measures as a "warned" outcome, which the sweep prints.
    outcome = "warned" if args.verbose and notes else "ok"
    return name, outcome, "; ".join(notes), time.monotonic() - started


def main():
    return sweep_corpus(check_file, 3, 20.0)


if __name__ == "__main__":
    sys.exit(main())
