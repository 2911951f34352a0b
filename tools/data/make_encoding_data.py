#!/usr/bin/python3
"""Writes the WinAnsiEncoding Unicode table and the Macintosh standard glyph names into fonts/data/.

The WinAnsiEncoding glyph names are typed below from the PDF reference's table of standard
encodings, with its notes applied (the unused codes above 32 are "bullet", 160 is "space",
173 is "hyphen"). Their Unicode values, and the 258 standard Macintosh glyph names, come from
python3-fonttools (MIT licence, fonts/data/LICENSE.fonttools).
Output: win_ansi_unicode.txt (256 hexadecimal UTF-16 values, one per line, by code; codes
0-31 are 0) and mac_standard_glyph_names.txt (258 names, one per line; entries 1, 2 and 172
are the "uniXXXX" names of the characters they stand for). CMake turns both into C++ arrays.
Usage: tools/data/make_encoding_data.py [OUTPUT_DIR]
"""
import os
import sys

from fontTools import agl
from fontTools.ttLib.standardGlyphOrder import standardGlyphOrder

WIN_ANSI_FROM_32 = """
space exclam quotedbl numbersign dollar percent ampersand quotesingle parenleft parenright
asterisk plus comma hyphen period slash zero one two three four five six seven eight nine
colon semicolon less equal greater question at A B C D E F G H I J K L M N O P Q R S T U V W
X Y Z bracketleft backslash bracketright asciicircum underscore grave a b c d e f g h i j k l
m n o p q r s t u v w x y z braceleft bar braceright asciitilde bullet
Euro bullet quotesinglbase florin quotedblbase ellipsis dagger daggerdbl circumflex
perthousand Scaron guilsinglleft OE bullet Zcaron bullet bullet quoteleft quoteright
quotedblleft quotedblright bullet endash emdash tilde trademark scaron guilsinglright oe
bullet zcaron Ydieresis space exclamdown cent sterling currency yen brokenbar section
dieresis copyright ordfeminine guillemotleft logicalnot hyphen registered macron degree
plusminus twosuperior threesuperior acute mu paragraph periodcentered cedilla onesuperior
ordmasculine guillemotright onequarter onehalf threequarters questiondown Agrave Aacute
Acircumflex Atilde Adieresis Aring AE Ccedilla Egrave Eacute Ecircumflex Edieresis Igrave
Iacute Icircumflex Idieresis Eth Ntilde Ograve Oacute Ocircumflex Otilde Odieresis multiply
Oslash Ugrave Uacute Ucircumflex Udieresis Yacute Thorn germandbls agrave aacute acircumflex
atilde adieresis aring ae ccedilla egrave eacute ecircumflex edieresis igrave iacute
icircumflex idieresis eth ntilde ograve oacute ocircumflex otilde odieresis divide oslash
ugrave uacute ucircumflex udieresis yacute thorn ydieresis
""".split()

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "fonts", "data")
assert len(WIN_ANSI_FROM_32) == 224
values = [0] * 32 + [agl.LEGACY_AGL2UV[name][0] for name in WIN_ANSI_FROM_32]
with open(os.path.join(out, "win_ansi_unicode.txt"), "w") as f:
    for v in values:
        f.write("0x%04X\n" % v)

names = list(standardGlyphOrder)
assert len(names) == 258
names[1], names[2], names[172] = "uni0000", "uni000D", "uni00A0"
with open(os.path.join(out, "mac_standard_glyph_names.txt"), "w") as f:
    for name in names:
        f.write(name + "\n")
