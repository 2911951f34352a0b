#!/usr/bin/env python3
"""Writes fonts/data/full_width_japan1.txt: the UTF-16 values that vertical Japanese text
draws with the turned platform font. They are the characters whose CID the vertical Unicode
CMap of Adobe-Japan1 changes from the horizontal one (poppler-data's UniJIS-UCS2-V against
UniJIS-UCS2-H), together with the listed rows that keep their CID but still turn.

Usage: make_full_width_tables.py [CMAP_FOLDER] [OUTPUT]
"""
import re
import sys

# Characters that turn in vertical writing although both CMaps give them the same CID.
EXTRA_ROWS = [0x00B4, 0x2010, 0x2015, 0x2016, 0x2018, 0x2019, 0x201A, 0x201C,
              0xFF5F, 0xFF60, 0xFFCF, 0xFFE3]


def read_cmap(path):
    """Code -> CID of every cidchar and cidrange entry of a CMap file (one-unit codes)."""
    table = {}
    text = open(path, encoding="latin-1").read()
    for block in re.findall(r"begincidrange(.*?)endcidrange", text, re.S):
        for lo, hi, cid in re.findall(r"<([0-9a-fA-F]+)>\s*<([0-9a-fA-F]+)>\s*(\d+)", block):
            lo, hi, cid = int(lo, 16), int(hi, 16), int(cid)
            for code in range(lo, hi + 1):
                table[code] = cid + code - lo
    for block in re.findall(r"begincidchar(.*?)endcidchar", text, re.S):
        for code, cid in re.findall(r"<([0-9a-fA-F]+)>\s*(\d+)", block):
            table[int(code, 16)] = int(cid)
    return table


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/poppler/cMap/Adobe-Japan1"
    output = sys.argv[2] if len(sys.argv) > 2 else "fonts/data/full_width_japan1.txt"
    horizontal = read_cmap(folder + "/UniJIS-UCS2-H")
    vertical = read_cmap(folder + "/UniJIS-UCS2-V")
    values = {code for code, cid in vertical.items()
              if code <= 0xFFFF and horizontal.get(code) != cid}
    values.update(EXTRA_ROWS)
    with open(output, "w") as out:
        for value in sorted(values):
            out.write("0x%04X\n" % value)
    print("%d values, 0x%04X to 0x%04X" % (len(values), min(values), max(values)))


if __name__ == "__main__":
    main()
