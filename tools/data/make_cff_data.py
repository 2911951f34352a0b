#!/usr/bin/python3
"""Writes the CFF standard strings and the three predefined charsets into fonts/data/.

Source: the data tables of python3-fonttools (MIT licence, fonts/data/LICENSE.fonttools).
Output: cff_standard_strings.txt (the 391 strings, one per line, in SID order) and
cff_predefined_charsets.txt (one line per charset: ISOAdobe, Expert, ExpertSubset; each
the SIDs of glyphs 1 onward). CMake turns both into C++ arrays at build time.
Usage: tools/data/make_cff_data.py [OUTPUT_DIR]
"""
import os
import sys

from fontTools import cffLib

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts", "data")
strings = list(cffLib.cffStandardStrings)
assert len(strings) == 391
sid = {name: i for i, name in enumerate(strings)}
with open(os.path.join(out, "cff_standard_strings.txt"), "w") as f:
    for name in strings:
        f.write(name + "\n")
with open(os.path.join(out, "cff_predefined_charsets.txt"), "w") as f:
    for charset in (cffLib.cffISOAdobeStrings, cffLib.cffIExpertStrings,
                    cffLib.cffExpertSubsetStrings):
        assert charset[0] == ".notdef"
        f.write(" ".join(str(sid[name]) for name in charset[1:]) + "\n")
