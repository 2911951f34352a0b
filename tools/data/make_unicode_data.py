#!/usr/bin/python3
"""Writes the glyph list and the Unicode tables of the MacRoman and MacExpert encodings.

glyph_list.txt: every glyph name of python3-fonttools' legacy glyph list (MIT licence,
fonts/data/LICENSE.fonttools) that maps to a single UTF-16 value, "NAME HEX" sorted by
byte-wise comparison of the names.
mac_roman_unicode.txt, mac_expert_unicode.txt: 256 hexadecimal values by code, from the
encodings' glyph names (fonts/data/glyph_name_encodings.txt, lines 2 and 3) through the
list. MacRoman 202 is 0. MacExpert's small capitals and old-style figures give the value of
their base letter or digit ("Asmall" A, "zerooldstyle" 0).
Usage: tools/data/make_unicode_data.py [DATA_DIR]
"""
import os
import sys

from fontTools import agl

data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts", "data")

single = {name: values[0] for name, values in agl.LEGACY_AGL2UV.items()
          if len(values) == 1 and values[0] <= 0xFFFF}
with open(os.path.join(data, "glyph_list.txt"), "w") as f:
    for name in sorted(single, key=lambda n: n.encode()):
        f.write("%s %04X\n" % (name, single[name]))

with open(os.path.join(data, "glyph_name_encodings.txt")) as f:
    lines = f.read().splitlines()
mac_roman = lines[1].split()
mac_expert = lines[2].split()


def value(name):
    return 0 if name == "-" else single.get(name, 0)


def expert_value(name):
    for suffix in ("small", "oldstyle"):
        if name.endswith(suffix) and len(name) > len(suffix):
            base = name[:-len(suffix)]
            if base in single:
                return single[base]
    return value(name)


roman = [value(n) for n in mac_roman]
roman[202] = 0
expert = [expert_value(n) for n in mac_expert]
for stem, table in (("mac_roman_unicode", roman), ("mac_expert_unicode", expert)):
    assert len(table) == 256
    with open(os.path.join(data, stem + ".txt"), "w") as f:
        for v in table:
            f.write("0x%04X\n" % v)
