#pragma once
// Pages in bar-glyph fonts whose reflowed column must hold the ink of the page: text whose
// codes read as control characters, text filled with a shading pattern, and a line that
// switches between a Type 0 and a simple font inside one text object.

#include <cstdio>
#include <string>
#include <vector>

#include "tests/content/content_test_document.h"
#include "tests/document/reflow/bar_glyph_page.h"

namespace scryva::testing {

// The one-byte code of a character of a simple bar font: its glyph's number, as subsets
// number their glyphs, or for a space `space_code` when not 0.
inline int SimpleCode(const BarAlphabet& alphabet, char32_t c, int space_code = 0) {
  return c == U' ' && space_code != 0 ? space_code : alphabet.GlyphOf(c);
}

// The objects of a simple TrueType font that draws `alphabet` in bar glyphs, numbered from
// `first` (the font) to first + 3 (its ToUnicode map, when `to_unicode`), its codes those of
// SimpleCode. The font has no encoding and its own cmap reads each code as the code point of
// that number: without a ToUnicode map, its codes read as control characters, and a space
// at code 0x2E reads as '.'.
inline BarFontObjects WriteBarTrueTypeFont(const BarAlphabet& alphabet, int first,
                                           bool to_unicode, int space_code = 0) {
  const auto ref = [&](int offset) { return std::to_string(first + offset) + " 0 R"; };
  std::vector<int> advances;
  std::string entries;
  std::vector<uint8_t> glyphs(256, 0);
  std::vector<uint16_t> unicode_glyphs;
  for (const char32_t c : alphabet.letters) {
    const int code = SimpleCode(alphabet, c, space_code);
    glyphs[static_cast<size_t>(code)] = static_cast<uint8_t>(alphabet.GlyphOf(c));
    if (advances.size() < static_cast<size_t>(code)) advances.resize(static_cast<size_t>(code));
    advances[static_cast<size_t>(code) - 1] = BarGlyphAdvance(alphabet.BarsOf(c));
    char entry[32];
    std::snprintf(entry, sizeof entry, "<%02X> <%04X>\n", code, static_cast<unsigned>(c));
    entries += entry;
  }
  std::string widths;
  for (const int advance : advances) widths += std::to_string(advance) + " ";
  for (size_t code = 1; code <= advances.size(); ++code) unicode_glyphs.push_back(glyphs[code]);
  std::map<std::string, SfntBytes> tables = TrueTypeTables(BarGlyphSpec(alphabet));
  const auto last = static_cast<uint16_t>(advances.size());
  tables["cmap"] = CmapTable({{3, 1, CmapFormat4({{1, last, 0, unicode_glyphs},
                                                   {0xFFFF, 0xFFFF, 1, {}}})},
                              {1, 0, CmapFormat0(glyphs)}});
  const SfntBytes program = WriteSfnt(tables);
  BarFontObjects font;
  font.objects[first] = "<< /Type /Font /Subtype /TrueType /BaseFont /GHIJKL+Bars /FirstChar 1 "
                        "/LastChar " + std::to_string(last) + " /Widths [" + widths +
                        "] /FontDescriptor " + ref(1) +
                        (to_unicode ? " /ToUnicode " + ref(3) : std::string()) + " >>";
  font.objects[first + 1] =
      "<< /Type /FontDescriptor /FontName /GHIJKL+Bars /Flags 4 /FontBBox [0 -200 3000 800] "
      "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 " + ref(2) +
      " >>";
  font.streams[first + 2] = {"<< >>", std::string(program.begin(), program.end())};
  if (to_unicode) {
    font.streams[first + 3] = {
        "<< >>", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                 "/CMapName /Test-UCS def /CMapType 2 def\n1 begincodespacerange <00> <FF> "
                 "endcodespacerange\n" + std::to_string(alphabet.letters.size()) +
                     " beginbfchar\n" + entries +
                     "endbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end\n"};
  }
  return font;
}

inline void AddFont(PageSpec& spec, const BarFontObjects& font) {
  spec.objects.insert(font.objects.begin(), font.objects.end());
  spec.streams.insert(font.streams.begin(), font.streams.end());
}

// `text` in the one-byte codes of a simple bar font, as a PDF hex string.
inline std::string SimpleCodes(const BarAlphabet& alphabet, const std::u32string& text,
                               int space_code = 0) {
  std::string out = "<";
  char code[4];
  for (const char32_t c : text) {
    std::snprintf(code, sizeof code, "%02X", SimpleCode(alphabet, c, space_code));
    out += code;
  }
  return out + ">";
}

// `text` in the two-byte codes of a Type 0 bar font.
inline std::string Type0Codes(const BarAlphabet& alphabet, const std::u32string& text) {
  std::string out = "<";
  char code[8];
  for (const char32_t c : text) {
    std::snprintf(code, sizeof code, "%04X", alphabet.GlyphOf(c));
    out += code;
  }
  return out + ">";
}

// The W array of a Type 0 bar font.
inline std::string BarWidths(const BarAlphabet& alphabet) {
  std::string widths;
  for (const char32_t c : alphabet.letters) {
    widths += std::to_string(alphabet.GlyphOf(c)) + " [" +
              std::to_string(BarGlyphAdvance(alphabet.BarsOf(c))) + "] ";
  }
  return widths;
}

inline const BarAlphabet& WordAlphabet() {
  static const BarAlphabet alphabet{U"abcd "};
  return alphabet;
}

// How the words of a bar paragraph are set apart.
enum class WordParting {
  // A space between words, each line one string.
  kSpaces,
  // Gaps of 0.4 em in a TJ array, as some producers set words, in lines of 14 words, wider
  // than a narrow column.
  kGaps,
  // A space between words, and every glyph a string of its own in a TJ array, kerned by a
  // thousandth of an em, as some producers set text letter by letter.
  kGlyphStrings,
};

// A paragraph of `lines` lines of words in F1 at 10 points from (72, 700), 14 points apart,
// parted as `parting` says (a space's code `space_code` when not 0).
inline std::string BarParagraph(const BarAlphabet& alphabet, int lines, int space_code = 0,
                                WordParting parting = WordParting::kSpaces) {
  const std::u32string words[] = {U"abc", U"da", U"bcd", U"ab", U"cab", U"dd", U"bca"};
  const bool gaps = parting == WordParting::kGaps;
  std::string content = "BT /F1 10 Tf 14 TL 72 700 Td\n";
  for (int line = 0; line < lines; ++line) {
    std::u32string text;
    std::string strings;
    const int count = gaps ? 14 : 9;
    for (int w = 0; w < count; ++w) {
      const std::u32string& word = words[(line * 3 + w) % 7];
      if (gaps) {
        strings += SimpleCodes(alphabet, word, space_code) + (w + 1 < count ? " -400 " : "");
        continue;
      }
      if (w > 0) text += U' ';
      text += word;
    }
    if (parting == WordParting::kGlyphStrings) {
      for (size_t i = 0; i < text.size(); ++i) {
        strings += (i > 0 ? " -1 " : "") + SimpleCodes(alphabet, text.substr(i, 1), space_code);
      }
    }
    content += parting == WordParting::kSpaces
                   ? SimpleCodes(alphabet, text, space_code) + " Tj T*\n"
                   : "[" + strings + "] TJ T*\n";
  }
  return content + "ET\n";
}

// A page of a paragraph in a simple bar font without a ToUnicode map, whose codes read as
// control characters, under a heading in Helvetica.
// With `to_unicode`, the same page whose font reads as the letters it draws. A `space_code`
// of 0x2E puts the space where the font's own cmap reads it as '.'.
// With words parted otherwise than by spaces in one string, the font's glyph names say
// nothing: its codes read as no text at all.
inline PageSpec ControlCodedPage(bool to_unicode = false, int space_code = 0,
                                 WordParting parting = WordParting::kSpaces) {
  PageSpec spec;
  spec.resources = "<< /Font << /F1 10 0 R /F2 5 0 R >> >>";
  spec.objects[5] =
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
  AddFont(spec, WriteBarTrueTypeFont(WordAlphabet(), 10, to_unicode, space_code));
  if (parting != WordParting::kSpaces) {
    spec.objects[10].insert(spec.objects[10].size() - 2,
                            " /Encoding << /Differences [1 /G1 /G2 /G3 /G4 /G5] >>");
  }
  spec.content = "BT /F2 14 Tf 72 730 Td (Heading) Tj ET\n" +
                 BarParagraph(WordAlphabet(), 6, space_code, parting);
  return spec;
}

// The same paragraph filled with an axial shading pattern that runs from dark red to dark
// blue along its lines; without `pattern`, filled in black.
inline PageSpec ShadingFilledPage(bool pattern = true) {
  PageSpec spec;
  spec.resources = "<< /Font << /F1 10 0 R >> /Pattern << /P1 20 0 R >> >>";
  AddFont(spec, WriteBarTrueTypeFont(WordAlphabet(), 10, true));
  spec.objects[20] =
      "<< /Type /Pattern /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
      "/Coords [72 0 330 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0.5 0 0] "
      "/C1 [0 0 0.5] /N 1 >> >> >>";
  spec.content = (pattern ? "/Pattern cs /P1 scn\n" : "0 g\n") + BarParagraph(WordAlphabet(), 6);
  return spec;
}

// A letter's date line, "- Berlin, den 28.11.2016 -" in bars, in one text object that switches
// between a Type 0 font (F1: the dashes and spaces) and a simple TrueType font (F2: the
// words), each TJ array opening with an empty string and a kerning number (without
// `opening_strings`, each array holds its codes alone).
inline const BarAlphabet& DateDashAlphabet() {
  static const BarAlphabet alphabet{U"- "};
  return alphabet;
}
inline const BarAlphabet& DateWordAlphabet() {
  static const BarAlphabet alphabet{U"Berlin,d01268."};
  return alphabet;
}

inline PageSpec FontSwitchingDatePage(bool opening_strings = true) {
  PageSpec spec;
  spec.resources = "<< /Font << /F1 10 0 R /F2 20 0 R >> >>";
  AddFont(spec, WriteBarType0Font(DateDashAlphabet(), 10, BarWidths(DateDashAlphabet())));
  AddFont(spec, WriteBarTrueTypeFont(DateWordAlphabet(), 20, true));
  const std::u32string pieces[] = {U"- ", U"Berlin,", U" ", U"den", U" ", U"28.11.2016", U" -"};
  std::string content = "BT 1 0 0 1 72 700 Tm\n";
  const std::string opening = opening_strings ? "() -12 " : "";
  for (size_t i = 0; i < std::size(pieces); ++i) {
    const bool dashes = i % 2 == 0;
    content += dashes ? "/F1 9 Tf [" + opening + Type0Codes(DateDashAlphabet(), pieces[i]) +
                            "] TJ\n"
                      : "/F2 9 Tf [" + opening + SimpleCodes(DateWordAlphabet(), pieces[i]) +
                            "] TJ\n";
  }
  spec.content = content + "ET\n";
  return spec;
}

}  // namespace scryva::testing
