#!/usr/bin/python3
"""Writes the data of the simple fonts into fonts/data/.

Sources:
- the glyph-name encodings WinAnsiEncoding, MacRomanEncoding and MacExpertEncoding, typed
  below from the standard-encodings annex of ISO 32000-1 (WinAnsiEncoding with its notes:
  codes 127, 129, 141, 143, 144 and 157 are "bullet", 160 "space", 173 "hyphen");
- advance widths from the AFM files of fonts-urw-base35 (fonts/data/LICENSE.urw-base35),
  found by glyph name: NimbusSans (Helvetica), NimbusRoman (Times) and StandardSymbolsPS
  (Symbol). ".notdef", absent there, takes the width of "space".
Output:
- glyph_name_encodings.txt: three lines (WinAnsi, MacRoman, MacExpert), 256 names each,
  "-" where a code has no glyph;
- standard_font_widths.txt: six lines (Helvetica, Helvetica-Bold, Times-Roman, Times-Bold,
  Times-Italic, Times-BoldItalic), the widths of the 230 standard glyph names (the first 229
  CFF standard strings, then "Euro") in that order;
- symbol_font_widths.txt, dingbats_font_widths.txt: "NAME WIDTH CODE" for every glyph of
  the Symbol (StandardSymbolsPS) and ZapfDingbats (D050000L) metrics (CODE its code in the
  font's own encoding, -1 when unencoded).
Usage: tools/data/make_simple_font_data.py [OUTPUT_DIR]
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "fonts", "data")
AFM_DIR = "/usr/share/fonts/type1/urw-base35"

# Printable ASCII as the three encodings share it (32 to 126); code 39 is "quotesingle" and
# 96 "grave" in all three of WinAnsi and MacRoman.
ASCII = ("space exclam quotedbl numbersign dollar percent ampersand quotesingle parenleft "
         "parenright asterisk plus comma hyphen period slash zero one two three four five six "
         "seven eight nine colon semicolon less equal greater question at A B C D E F G H I J K "
         "L M N O P Q R S T U V W X Y Z bracketleft backslash bracketright asciicircum "
         "underscore grave a b c d e f g h i j k l m n o p q r s t u v w x y z braceleft bar "
         "braceright asciitilde").split()
assert len(ASCII) == 95

WIN_HIGH = {
    0x80: "Euro", 0x82: "quotesinglbase", 0x83: "florin", 0x84: "quotedblbase",
    0x85: "ellipsis", 0x86: "dagger", 0x87: "daggerdbl", 0x88: "circumflex",
    0x89: "perthousand", 0x8A: "Scaron", 0x8B: "guilsinglleft", 0x8C: "OE", 0x8E: "Zcaron",
    0x91: "quoteleft", 0x92: "quoteright", 0x93: "quotedblleft", 0x94: "quotedblright",
    0x95: "bullet", 0x96: "endash", 0x97: "emdash", 0x98: "tilde", 0x99: "trademark",
    0x9A: "scaron", 0x9B: "guilsinglright", 0x9C: "oe", 0x9E: "zcaron", 0x9F: "Ydieresis",
}
LATIN1 = ("space exclamdown cent sterling currency yen brokenbar section dieresis copyright "
          "ordfeminine guillemotleft logicalnot hyphen registered macron degree plusminus "
          "twosuperior threesuperior acute mu paragraph periodcentered cedilla onesuperior "
          "ordmasculine guillemotright onequarter onehalf threequarters questiondown Agrave "
          "Aacute Acircumflex Atilde Adieresis Aring AE Ccedilla Egrave Eacute Ecircumflex "
          "Edieresis Igrave Iacute Icircumflex Idieresis Eth Ntilde Ograve Oacute Ocircumflex "
          "Otilde Odieresis multiply Oslash Ugrave Uacute Ucircumflex Udieresis Yacute Thorn "
          "germandbls agrave aacute acircumflex atilde adieresis aring ae ccedilla egrave "
          "eacute ecircumflex edieresis igrave iacute icircumflex idieresis eth ntilde ograve "
          "oacute ocircumflex otilde odieresis divide oslash ugrave uacute ucircumflex "
          "udieresis yacute thorn ydieresis").split()
assert len(LATIN1) == 96

MAC_HIGH = ("Adieresis Aring Ccedilla Eacute Ntilde Odieresis Udieresis aacute agrave "
            "acircumflex adieresis atilde aring ccedilla eacute egrave ecircumflex edieresis "
            "iacute igrave icircumflex idieresis ntilde oacute ograve ocircumflex odieresis "
            "otilde uacute ugrave ucircumflex udieresis dagger degree cent sterling section "
            "bullet paragraph germandbls registered copyright trademark acute dieresis - AE "
            "Oslash - plusminus - - yen mu - - - - - ordfeminine ordmasculine - ae oslash "
            "questiondown exclamdown logicalnot - florin - - guillemotleft guillemotright "
            "ellipsis space Agrave Atilde Otilde OE oe endash emdash quotedblleft "
            "quotedblright quoteleft quoteright divide - ydieresis Ydieresis fraction currency "
            "guilsinglleft guilsinglright fi fl daggerdbl periodcentered quotesinglbase "
            "quotedblbase perthousand Acircumflex Ecircumflex Aacute Edieresis Egrave Iacute "
            "Icircumflex Idieresis Igrave Oacute Ocircumflex - Ograve Uacute Ucircumflex "
            "Ugrave dotlessi circumflex tilde macron breve dotaccent ring cedilla hungarumlaut "
            "ogonek caron").split()
assert len(MAC_HIGH) == 128

# MacExpertEncoding by octal code.
MAC_EXPERT = {
    0o40: "space", 0o41: "exclamsmall", 0o42: "Hungarumlautsmall", 0o43: "centoldstyle",
    0o44: "dollaroldstyle", 0o45: "dollarsuperior", 0o46: "ampersandsmall",
    0o47: "Acutesmall", 0o50: "parenleftsuperior", 0o51: "parenrightsuperior",
    0o52: "twodotenleader", 0o53: "onedotenleader", 0o54: "comma", 0o55: "hyphen",
    0o56: "period", 0o57: "fraction", 0o72: "colon", 0o73: "semicolon",
    0o75: "threequartersemdash", 0o77: "questionsmall", 0o104: "Ethsmall",
    0o107: "onequarter", 0o110: "onehalf", 0o111: "threequarters", 0o112: "oneeighth",
    0o113: "threeeighths", 0o114: "fiveeighths", 0o115: "seveneighths", 0o116: "onethird",
    0o117: "twothirds", 0o126: "ff", 0o127: "fi", 0o130: "fl", 0o131: "ffi", 0o132: "ffl",
    0o133: "parenleftinferior", 0o135: "parenrightinferior", 0o136: "Circumflexsmall",
    0o137: "hypheninferior", 0o140: "Gravesmall", 0o173: "colonmonetary",
    0o174: "onefitted", 0o175: "rupiah", 0o176: "Tildesmall", 0o201: "asuperior",
    0o202: "centsuperior", 0o207: "Aacutesmall", 0o210: "Agravesmall",
    0o211: "Acircumflexsmall", 0o212: "Adieresissmall", 0o213: "Atildesmall",
    0o214: "Aringsmall", 0o215: "Ccedillasmall", 0o216: "Eacutesmall", 0o217: "Egravesmall",
    0o220: "Ecircumflexsmall", 0o221: "Edieresissmall", 0o222: "Iacutesmall",
    0o223: "Igravesmall", 0o224: "Icircumflexsmall", 0o225: "Idieresissmall",
    0o226: "Ntildesmall", 0o227: "Oacutesmall", 0o230: "Ogravesmall",
    0o231: "Ocircumflexsmall", 0o232: "Odieresissmall", 0o233: "Otildesmall",
    0o234: "Uacutesmall", 0o235: "Ugravesmall", 0o236: "Ucircumflexsmall",
    0o237: "Udieresissmall", 0o241: "eightsuperior", 0o242: "fourinferior",
    0o243: "threeinferior", 0o244: "sixinferior", 0o245: "eightinferior",
    0o246: "seveninferior", 0o247: "Scaronsmall", 0o251: "centinferior",
    0o252: "twoinferior", 0o254: "Dieresissmall", 0o256: "Caronsmall", 0o257: "osuperior",
    0o260: "fiveinferior", 0o262: "commainferior", 0o263: "periodinferior",
    0o264: "Yacutesmall", 0o266: "dollarinferior", 0o271: "Thornsmall",
    0o273: "nineinferior", 0o274: "zeroinferior", 0o275: "Zcaronsmall", 0o276: "AEsmall",
    0o277: "Oslashsmall", 0o300: "questiondownsmall", 0o301: "oneinferior",
    0o302: "Lslashsmall", 0o311: "Cedillasmall", 0o317: "OEsmall", 0o320: "figuredash",
    0o321: "hyphensuperior", 0o326: "exclamdownsmall", 0o330: "Ydieresissmall",
    0o332: "onesuperior", 0o333: "twosuperior", 0o334: "threesuperior",
    0o335: "foursuperior", 0o336: "fivesuperior", 0o337: "sixsuperior",
    0o340: "sevensuperior", 0o341: "ninesuperior", 0o342: "zerosuperior",
    0o344: "esuperior", 0o345: "rsuperior", 0o346: "tsuperior", 0o351: "isuperior",
    0o352: "ssuperior", 0o353: "dsuperior", 0o361: "lsuperior", 0o362: "Ogoneksmall",
    0o363: "Brevesmall", 0o364: "Macronsmall", 0o365: "bsuperior", 0o366: "nsuperior",
    0o367: "msuperior", 0o370: "commasuperior", 0o371: "periodsuperior",
    0o372: "Dotaccentsmall", 0o373: "Ringsmall",
}
for i, digit in enumerate("zero one two three four five six seven eight nine".split()):
    MAC_EXPERT[0o60 + i] = digit + "oldstyle"
for i in range(26):
    MAC_EXPERT[0o141 + i] = chr(ord("A") + i) + "small"


def win_ansi():
    table = ["-"] * 256
    table[32:127] = ASCII
    for code, name in WIN_HIGH.items():
        table[code] = name
    for code in (127, 129, 141, 143, 144, 157):
        table[code] = "bullet"
    table[160:256] = LATIN1
    return table


def mac_roman():
    table = ["-"] * 256
    table[32:127] = ASCII
    table[128:256] = MAC_HIGH
    return table


def mac_expert():
    table = ["-"] * 256
    for code, name in MAC_EXPERT.items():
        table[code] = name
    return table


def read_afm(name, codes=None):
    widths = {}
    with open(os.path.join(AFM_DIR, name + ".afm"), encoding="latin-1") as f:
        for line in f:
            if not line.startswith("C "):
                continue
            fields = dict(part.strip().split(" ", 1) for part in line.split(";") if part.strip())
            widths[fields["N"]] = int(float(fields["WX"]))
            if codes is not None:
                codes[fields["N"]] = int(fields["C"])
    widths.setdefault(".notdef", widths["space"])
    return widths


def main():
    with open(os.path.join(OUT, "cff_standard_strings.txt")) as f:
        standard_names = [line.rstrip("\n") for line in f][:229] + ["Euro"]
    with open(os.path.join(OUT, "glyph_name_encodings.txt"), "w") as f:
        for table in (win_ansi(), mac_roman(), mac_expert()):
            assert len(table) == 256
            f.write(" ".join(table) + "\n")
    with open(os.path.join(OUT, "standard_font_widths.txt"), "w") as f:
        for afm in ("NimbusSans-Regular", "NimbusSans-Bold", "NimbusRoman-Regular",
                    "NimbusRoman-Bold", "NimbusRoman-Italic", "NimbusRoman-BoldItalic"):
            widths = read_afm(afm)
            missing = [name for name in standard_names if name not in widths]
            assert not missing, (afm, missing)
            f.write(" ".join(str(widths[name]) for name in standard_names) + "\n")
    for out, afm in (("symbol_font_widths.txt", "StandardSymbolsPS"),
                     ("dingbats_font_widths.txt", "D050000L")):
        with open(os.path.join(OUT, out), "w") as f:
            codes = {}
            for name, width in read_afm(afm, codes).items():
                f.write("%s %d %d\n" % (name, width, codes.get(name, -1)))


main()
