// Pages whose fonts real files build in forms that once drew wrongly or not at all, rendered
// by the tool and scored against `mutool draw`; they are seeds of the whole-document render
// fuzz target too (tests/data/fuzz/render/).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/document/render/reference_page.h"
#include "scryva_build_paths.h"
#include "tests/document/tool_command_fixture.h"
#include "tests/support/cff_writer.h"
#include "tests/support/external_tools.h"
#include "tests/support/render_score.h"
#include "tests/support/sfnt_writer.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva::testing {
namespace {

// Type 2 charstrings of 500-unit-wide shapes: a square, a bar and a triangle.
Bytes SquareCharstring() {
  return Cat({CsInt(500), CsInt(100), CsInt(0), CsOp(21), CsInt(300), CsOp(6), CsInt(300),
              CsOp(7), CsInt(-300), CsOp(6), CsOp(14)});
}
Bytes BarCharstring() {
  return Cat({CsInt(500), CsInt(200), CsInt(0), CsOp(21), CsInt(100), CsOp(6), CsInt(700),
              CsOp(7), CsInt(-100), CsOp(6), CsOp(14)});
}
Bytes TriangleCharstring() {
  return Cat({CsInt(500), CsInt(100), CsInt(0), CsOp(21), CsInt(300), CsInt(0), CsInt(-150),
              CsInt(600), CsOp(5), CsOp(14)});
}

// The same three shapes as TrueType glyphs 1 to 3 (glyph 0 is empty).
TrueTypeSpec ShapesTrueType() {
  TrueTypeSpec spec;
  spec.glyphs = {{},
                 SimpleGlyph({{{100, 0}, {100, 300}, {400, 300}, {400, 0}}}),
                 SimpleGlyph({{{200, 0}, {200, 700}, {300, 700}, {300, 0}}}),
                 SimpleGlyph({{{100, 0}, {250, 600}, {400, 0}}})};
  spec.advance = 500;
  return spec;
}

std::string Descriptor(const std::string& name, int flags, const std::string& program_key,
                       int program) {
  return "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + std::to_string(flags) +
         " /FontBBox [0 -200 1000 800] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight "
         "700 /StemV 80 /" + program_key + " " + std::to_string(program) + " 0 R >>";
}

// Objects 5 to 8: a Type 0 font (Identity-H) over a CIDFontType2 whose CIDs are its glyph
// numbers, embedding `program`.
void AddCidTrueType(TestPdfWriter& writer, const SfntBytes& program) {
  writer.AddObject(5, "<< /Type /Font /Subtype /Type0 /BaseFont /Shapes /Encoding /Identity-H "
                      "/DescendantFonts [6 0 R] >>");
  writer.AddObject(6, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Shapes /CIDSystemInfo "
                      "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
                      "7 0 R /DW 500 /CIDToGIDMap /Identity >>");
  writer.AddObject(7, Descriptor("Shapes", 4, "FontFile2", 8));
  writer.AddStream(8, "<< >>", std::string(program.begin(), program.end()));
}

// A simple TrueType font (WinAnsiEncoding, not symbolic) whose program maps characters only
// through 32-bit group tables, format 12 under both the Macintosh (1,0) and Windows (3,1)
// entries, and format 13 in a second font: a reader of format 4 alone finds no glyphs.
std::string TrueTypeGroupCharacterMaps() {
  TestPdfWriter writer;
  const SfntBytes coverage = CmapGroupFormat(12, {{0x41, 0x43, 1}});
  const SfntBytes many_to_one = CmapGroupFormat(13, {{0x41, 0x43, 3}});
  const SfntBytes cmaps[] = {CmapTable({{1, 0, coverage}, {3, 1, coverage}}),
                             CmapTable({{3, 1, many_to_one}})};
  std::string fonts;
  std::string content = "BT";
  for (int i = 0; i < 2; ++i) {
    const int font = 5 + 3 * i;
    auto tables = TrueTypeTables(ShapesTrueType());
    tables["cmap"] = cmaps[i];
    const SfntBytes program = WriteSfnt(tables);
    const std::string name = "Groups" + std::to_string(i);
    writer.AddObject(font, "<< /Type /Font /Subtype /TrueType /BaseFont /" + name +
                               " /FirstChar 65 /LastChar 67 /Widths [500 500 500] /Encoding "
                               "/WinAnsiEncoding /FontDescriptor " + std::to_string(font + 1) +
                               " 0 R >>");
    writer.AddObject(font + 1, Descriptor(name, 32, "FontFile2", font + 2));
    writer.AddStream(font + 2, "<< >>", std::string(program.begin(), program.end()));
    fonts += " /F" + std::to_string(i + 1) + " " + std::to_string(font) + " 0 R";
    content += " /F" + std::to_string(i + 1) + " 36 Tf 10 " + std::to_string(70 - 45 * i) +
               " Td (ABCCBA) Tj ET BT";
  }
  return OnePage(writer, "[0 0 250 120]", "<< /Font <<" + fonts + " >> >>", content + " ET");
}

// A simple TrueType font (WinAnsiEncoding, not symbolic) whose program's "head" has a wrong
// magic number and sound fields otherwise: its shapes draw, as the references draw them.
std::string TrueTypeWithBadHeadMagic() {
  TestPdfWriter writer;
  TrueTypeSpec spec = ShapesTrueType();
  spec.head_magic = 0x5F0F3CF4;
  auto tables = TrueTypeTables(spec);
  tables["cmap"] = CmapTable({{1, 0, CmapFormat6(0x41, {1, 2, 3})}});
  const SfntBytes program = WriteSfnt(tables);
  writer.AddObject(5, "<< /Type /Font /Subtype /TrueType /BaseFont /BadMagic /FirstChar 65 "
                      "/LastChar 67 /Widths [500 500 500] /Encoding /WinAnsiEncoding "
                      "/FontDescriptor 6 0 R >>");
  writer.AddObject(6, Descriptor("BadMagic", 32, "FontFile2", 7));
  writer.AddStream(7, "<< >>", std::string(program.begin(), program.end()));
  return OnePage(writer, "[0 0 250 80]", "<< /Font << /F1 5 0 R >> >>",
                 "BT /F1 36 Tf 10 25 Td (ABCCBA) Tj ET");
}

// A CIDFontType0 whose OpenType program holds a name-keyed CFF (glyphs .notdef, square, bar,
// triangle), with the CIDToGIDMap stream `gid_map` and the embedded CMap `cmap_body` as its
// encoding (named Adobe-Identity-UCS, as the files that write these name it), showing `codes`.
std::string NameKeyedCffThroughMaps(const std::string& cmap_body, const std::string& gid_map,
                                    const std::string& codes) {
  TestPdfWriter writer;
  CffFixture fixture;
  fixture.top_dict = Cat({DictInt(0), DictInt(-200), DictInt(1000), DictInt(800), DictOp(5)});
  fixture.glyphs = {{".notdef", 0, Cat({CsInt(0), CsOp(14)})},
                    {"square", 0, SquareCharstring()},
                    {"bar", 0, BarCharstring()},
                    {"triangle", 0, TriangleCharstring()}};
  fixture.sfnt_offset = 64;
  const Bytes program = WriteCff(fixture);
  writer.AddObject(5, "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Shapes /Encoding 9 0 R "
                      "/DescendantFonts [6 0 R] >>");
  writer.AddObject(6, "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /ABCDEF+Shapes "
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 "
                      ">> /FontDescriptor 7 0 R /DW 500 /CIDToGIDMap 10 0 R >>");
  writer.AddObject(7, Descriptor("ABCDEF+Shapes", 4, "FontFile3", 8));
  writer.AddStream(8, "<< /Subtype /OpenType >>", std::string(program.begin(), program.end()));
  writer.AddStream(9, "<< /Type /CMap /CMapName /Adobe-Identity-UCS /CIDSystemInfo << /Registry "
                      "(Adobe) /Ordering (Identity) /Supplement 0 >> >>",
                   "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo "
                   "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def /CMapName "
                   "/Adobe-Identity-UCS def /CMapType 2 def 1 begincodespacerange <0000> <FFFF> "
                   "endcodespacerange " + cmap_body + " endcmap CMapName currentdict /CMap "
                   "defineresource pop end end");
  writer.AddStream(10, "<< >>", gid_map);
  return OnePage(writer, "[0 0 250 80]", "<< /Font << /F1 5 0 R >> >>",
                 "BT /F1 36 Tf 10 25 Td <" + codes + "> Tj ET");
}

// The CIDToGIDMap sends CID 1 to the triangle, 2 to the square and 3 to the bar, and the CMap
// is an identity cidrange: CIDs taken as glyph numbers draw the wrong shapes.
std::string NameKeyedCffThroughCidToGidMap() {
  return NameKeyedCffThroughMaps("1 begincidrange <0000> <FFFF> 0 endcidrange",
                                 std::string("\0\0\0\3\0\1\0\2", 8),
                                 "000100020003000300020001");
}

// A CIDToGIDMap written short: it covers CIDs 0 and 1 (CID 1 the triangle), and CIDs 2 and 3,
// past its end, are their own glyph numbers (bar, triangle), as both references draw them.
std::string NameKeyedCffThroughAShortCidToGidMap() {
  return NameKeyedCffThroughMaps("1 begincidrange <0000> <FFFF> 0 endcidrange",
                                 std::string("\0\0\0\3", 4), "00020003000200030001");
}

// The encoding is a text map (bfchar and bfrange to two-byte strings), whose strings other
// readers take as CIDs: codes 1 to 4 give CIDs 3, 1, 2, 3, and codes 5 and 6 run from CID 255
// to 256 across a byte. The CIDToGIDMap sends 1, 2, 3, 255 and 256 to triangle, square, bar,
// square and triangle.
std::string NameKeyedCffThroughATextMapEncoding() {
  std::string gid_map(514, '\0');
  const std::pair<int, char> glyphs[] = {{1, 3}, {2, 1}, {3, 2}, {255, 1}, {256, 3}};
  for (const auto& [cid, glyph] : glyphs) gid_map[2 * cid + 1] = glyph;
  return NameKeyedCffThroughMaps(
      "2 beginbfchar <0001> <0003> <0002> <0001> endbfchar 2 beginbfrange <0003> <0004> <0002> "
      "<0005> <0006> <00FF> endbfrange",
      gid_map, "000100020003000400050006");
}

// A CID TrueType font (Identity-H) beside a font entry whose object cannot be read: the run
// in the unreadable font (two points high, so that the default font mutool puts in its place
// hardly shows) draws nothing and says so once, and the runs after it draw.
std::string CidTrueTypeBesideUnreadableFont() {
  TestPdfWriter writer;
  const SfntBytes program = WriteSfnt(TrueTypeTables(ShapesTrueType()));
  AddCidTrueType(writer, program);
  writer.AddObject(9, "<< /Type /Font /Subtype /Type1 /BaseFont ) >>");
  return OnePage(writer, "[0 0 250 110]", "<< /Font << /F1 5 0 R /F2 9 0 R >> >>",
                 "BT /F1 36 Tf 10 65 Td <000100020003> Tj ET BT /F2 2 Tf 10 50 Td <0001> Tj ET "
                 "BT /F1 36 Tf 10 15 Td <000300020001> Tj ET");
}

// A CID TrueType font whose last glyph (the triangle) ends, by "loca", two bytes past "glyf":
// the padding a subsetter counted but did not write. The glyph is all there and draws.
std::string CidTrueTypeLastGlyphPastGlyf() {
  TestPdfWriter writer;
  auto tables = TrueTypeTables(ShapesTrueType());
  SfntBytes& loca = tables["loca"];
  const size_t last = loca.size() - 4;
  uint32_t end = 0;
  for (size_t i = 0; i < 4; ++i) end = (end << 8) | loca[last + i];
  end += 2;
  for (size_t i = 0; i < 4; ++i) loca[last + i] = static_cast<uint8_t>(end >> (24 - 8 * i));
  const SfntBytes program = WriteSfnt(tables);
  AddCidTrueType(writer, program);
  return OnePage(writer, "[0 0 250 80]", "<< /Font << /F1 5 0 R >> >>",
                 "BT /F1 36 Tf 10 25 Td <00010003000200030001> Tj ET");
}

// A Type 3 font whose CharProcs hold, besides two glyph procedures, entries that are no
// streams (a null, a number, a reference to an object the file lacks): the font draws the
// glyphs it has.
std::string Type3WithEntriesThatAreNoGlyphs() {
  TestPdfWriter writer;
  writer.AddObject(5, "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 750 750] /FontMatrix "
                      "[0.001 0 0 0.001 0 0] /CharProcs << /a 6 0 R /b 7 0 R /c 40 0 R /d null "
                      "/e 3 >> /Encoding << /Type /Encoding /Differences [65 /a /b /c /d /e] >> "
                      "/FirstChar 65 /LastChar 69 /Widths [800 800 800 800 800] /Resources << >> >>");
  writer.AddStream(6, "<< >>", "800 0 0 0 750 750 d1 0 0 750 750 re f");
  writer.AddStream(7, "<< >>", "800 0 0 0 750 750 d1 100 0 m 375 750 l 650 0 l f");
  return OnePage(writer, "[0 0 300 80]", "<< /Font << /T3 5 0 R >> >>",
                 "BT /T3 36 Tf 10 25 Td (ABCDEBA) Tj ET");
}

// A 16 x 16 stencil, 1 bits painting (Decode [1 0]): two bars joined by a diagonal.
std::string BarsAndDiagonalMask() {
  std::string bits;
  for (int y = 0; y < 16; ++y) {
    uint8_t row[2] = {0, 0};
    for (int x = 0; x < 16; ++x) {
      const bool on = std::abs(x - y) < 2 || y < 2 || y >= 14;
      if (on) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    bits.append(reinterpret_cast<const char*>(row), 2);
  }
  return bits;
}

// A Type 3 font of boxed (d1) procedures: "a" shows text in font /F2 under a scaling "cm",
// "b" draws image mask /Im1; `font_resources` is the font's own Resources entry (empty for
// none) and `names` replaces the two names in the procedures. The page holds /F2 (Helvetica)
// and /Im1, and shows the glyphs in black and in red, each glyph's origin on a whole pixel
// at 96 dpi (the references place glyphs drawn once on whole pixels; procedures run for each
// glyph draw where the glyph falls).
std::string Type3ProceduresNaming(const std::string& font_resources,
                                  const std::string& font_name = "/F2",
                                  const std::string& image_name = "/Im1") {
  TestPdfWriter writer;
  writer.AddObject(5, "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix "
                      "[0.001 0 0 0.001 0 0] /CharProcs << /a 6 0 R /b 7 0 R >> /Encoding << "
                      "/Type /Encoding /Differences [65 /a /b] >> /FirstChar 65 /LastChar 66 "
                      "/Widths [1000 1000] " + font_resources + " >>");
  writer.AddStream(6, "<< >>", "1000 0 0 0 1000 1000 d1 0 0 300 300 re f q 6000 0 0 6000 50 350 "
                               "cm BT " + font_name + " 0.12 Tf 0 0 Td (Ag) Tj ET Q");
  writer.AddStream(7, "<< >>", "1000 0 0 0 1000 1000 d1 q 800 0 0 800 100 100 cm " +
                               image_name + " Do Q 0 0 100 1000 re f");
  writer.AddObject(8, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  writer.AddStream(9, "<< /Type /XObject /Subtype /Image /Width 16 /Height 16 /ImageMask true "
                      "/BitsPerComponent 1 /Decode [1 0] >>", BarsAndDiagonalMask());
  return OnePage(writer, "[0 0 300 120]",
                 "<< /Font << /T3 5 0 R /F2 8 0 R >> /XObject << /Im1 9 0 R >> >>",
                 "BT /T3 36 Tf 12 66 Td (ABAB) Tj ET 1 0 0 rg BT /T3 27 Tf 12 15 Td (BAAB) Tj "
                 "ET 0 0 1 rg 250 10 40 40 re f");
}

// Without Resources of its own the font draws its procedures with the page's font and image.
std::string Type3ProceduresUsingThePageResources() { return Type3ProceduresNaming(""); }

// The same procedures with the font naming both itself.
std::string Type3ProceduresUsingTheirOwnResources() {
  return Type3ProceduresNaming("/Resources << /Font << /F2 8 0 R >> /XObject << /Im1 9 0 R >> >>");
}

// The procedures name a font and an image that neither the font nor the page holds.
std::string Type3ProceduresNamingWhatNoResourceHolds() {
  return Type3ProceduresNaming("", "/F9", "/Im9");
}

// The characters the substituted fixtures show, and each face's advance widths (1/1000 em)
// of them in this order, as the faces' metric-compatible Liberation fonts give them: the
// widths that real files write into the /W arrays of these fonts.
constexpr std::u32string_view kWidthCharacters =
    U" Vabdekloptu\u00DA\u00E1\u00ED\u00FD\u0142\u0161\u017D\u017E";
using FaceWidths = std::array<int, kWidthCharacters.size()>;
constexpr FaceWidths kTimesWidths = {250, 722, 444, 500, 500, 444, 500, 278, 500, 500,
                                     278, 500, 722, 444, 278, 500, 278, 389, 611, 444};
constexpr FaceWidths kTimesBoldWidths = {250, 722, 500, 556, 556, 444, 556, 278, 500, 556,
                                         333, 556, 722, 500, 278, 500, 278, 389, 667, 444};
constexpr FaceWidths kArialWidths = {278, 667, 556, 556, 556, 556, 500, 222, 556, 556,
                                     278, 556, 722, 556, 278, 500, 222, 500, 611, 500};
constexpr FaceWidths kArialBoldWidths = {278, 667, 556, 611, 611, 556, 556, 278, 611, 611,
                                         333, 611, 722, 556, 278, 556, 278, 556, 611, 500};
constexpr FaceWidths kCourierNewWidths = [] {
  FaceWidths widths{};
  widths.fill(600);
  return widths;
}();

// The code points of `text`, well-formed UTF-8.
std::u32string CodePointsOf(std::string_view text) {
  std::u32string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = static_cast<unsigned char>(text[i]);
    if (c >= 0xC0) {
      const int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
      c &= 0x3Fu >> more;
      for (int k = 0; k < more; ++k) c = (c << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F);
    }
    out.push_back(c);
  }
  return out;
}

// The /W array that gives each CID of `codes` (hex, two bytes a code, CIDs by Identity-H)
// the width in `widths` of the character of `text` at the same place.
std::string WidthsArray(std::string_view codes, std::string_view text, const FaceWidths& widths) {
  const std::u32string characters = CodePointsOf(text);
  EXPECT_EQ(codes.size(), characters.size() * 4);
  std::map<unsigned long, int> width_of_cid;
  for (size_t i = 0; i < characters.size() && i * 4 + 4 <= codes.size(); ++i) {
    const size_t at = kWidthCharacters.find(characters[i]);
    EXPECT_NE(at, std::u32string_view::npos) << "no width for U+" << std::hex << static_cast<uint32_t>(characters[i]);
    if (at == std::u32string_view::npos) continue;
    width_of_cid[std::stoul(std::string(codes.substr(i * 4, 4)), nullptr, 16)] = widths[at];
  }
  std::string array = "[";
  for (const auto& [cid, width] : width_of_cid) {
    array += (array.size() > 1 ? " " : "") + std::to_string(cid) + " [" + std::to_string(width) + "]";
  }
  return array + "]";
}

// "Žába šíp łuk Údolí": under a ToUnicode named Identity-H the codes are UTF-16 units.
constexpr char kCzechPolish[] = "Žába šíp łuk Údolí";
constexpr char kCzechPolishUnits[] =
    "017D00E1006200610020016100ED0070002001420075006B002000DA0064006F006C00ED";
// "Výlet žába" with CIDs in the Macintosh glyph order (V 57, ý 236, l 79, ž 231, ...).
constexpr char kCzech[] = "Výlet žába";
constexpr char kCzechMacOrder[] = "003900EC004F00480057000300E7006900450044";

// Word processors' text in a common Windows face, neither embedded nor given a ToUnicode
// stream: a Type 0 font (Identity-H) over a CIDFontType2 named `face` with the descriptor
// `flags` and the face's widths, whose ToUnicode entry is `to_unicode` (a name or nothing),
// showing `codes` (hex) that text extraction reads as `text`.
struct SubstitutedFixture {
  const char* name;
  const char* face;
  int flags;
  const char* to_unicode;
  const char* codes;
  const char* text;
  const FaceWidths& widths;
  // Whether the reference draws these codes as the same characters: it reads CIDs in the
  // Macintosh glyph order as glyph numbers of its own fonts, whose order differs, so there
  // the drawing is checked only through the text read.
  bool mutool;
};

// A ToUnicode stream that maps each code of `codes` to the character of `text` at its place.
std::string ToUnicodeStreamOf(std::string_view codes, std::string_view text) {
  const std::u32string characters = CodePointsOf(text);
  std::string entries;
  for (size_t i = 0; i < characters.size() && i * 4 + 4 <= codes.size(); ++i) {
    char unit[8];
    std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(characters[i]));
    entries += "<" + std::string(codes.substr(i * 4, 4)) + "> <" + unit + "> ";
  }
  return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Twin def "
         "/CMapType 2 def 1 begincodespacerange <0000> <FFFF> endcodespacerange " +
         std::to_string(characters.size()) + " beginbfchar " + entries +
         "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
}

// The fixture's page; with `unicode_stream`, its twin whose ToUnicode entry is a stream that
// maps every code to the character text extraction reads for it, which the substitute has
// always drawn by: the fixture must draw as its twin does.
std::string CommonFaceWithoutProgram(const SubstitutedFixture& fixture,
                                     bool unicode_stream = false) {
  const std::string face = fixture.face;
  TestPdfWriter writer;
  writer.AddObject(5, "<< /Type /Font /Subtype /Type0 /BaseFont /" + face +
                          " /Encoding /Identity-H /DescendantFonts [6 0 R]" +
                          (unicode_stream ? " /ToUnicode 8 0 R" : fixture.to_unicode) + " >>");
  if (unicode_stream) writer.AddStream(8, "<< >>", ToUnicodeStreamOf(fixture.codes, fixture.text));
  writer.AddObject(6, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + face +
                          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement "
                          "0 >> /FontDescriptor 7 0 R /DW 1000 /W " +
                          WidthsArray(fixture.codes, fixture.text, fixture.widths) + " >>");
  // The descriptor as word processors write it for every face: fixed XHeight and a StemV of
  // a tenth of the weight, measured from nothing.
  const bool bold = std::string_view(face).find("Bold") != std::string_view::npos;
  writer.AddObject(7, "<< /Type /FontDescriptor /FontName /" + face + " /Flags " +
                          std::to_string(fixture.flags) + " /FontBBox [-558 -216 2000 677] "
                          "/ItalicAngle 0 /Ascent 891 /Descent -216 /CapHeight 677 /FontWeight " +
                          (bold ? "700" : "400") + " /XHeight 250 /StemV " + (bold ? "70" : "40") +
                          " >>");
  return OnePage(writer, "[0 0 300 50]", "<< /Font << /F1 5 0 R >> >>",
                 std::string("BT /F1 16 Tf 10 18 Td <") + fixture.codes + "> Tj ET");
}

constexpr char kNamedH[] = " /ToUnicode /Identity-H";
const SubstitutedFixture kSubstitutedFixtures[] = {
    {"times-named-identity", "TimesNewRomanPSMT", 34, kNamedH, kCzechPolishUnits, kCzechPolish,
     kTimesWidths, true},
    {"times-bold-named-identity", "TimesNewRomanPS-BoldMT", 34, kNamedH, kCzechPolishUnits,
     kCzechPolish, kTimesBoldWidths, true},
    {"times-comma-bold-named-identity", "TimesNewRoman,Bold", 34, kNamedH, kCzechPolishUnits,
     kCzechPolish, kTimesBoldWidths, true},
    {"arial-named-identity", "ArialMT", 32, " /ToUnicode /Identity-V", kCzechPolishUnits,
     kCzechPolish, kArialWidths, true},
    {"arial-bold-named-identity", "Arial-BoldMT", 32, kNamedH, kCzechPolishUnits, kCzechPolish,
     kArialBoldWidths, true},
    {"courier-new-named-identity", "CourierNewPSMT", 35, kNamedH, kCzechPolishUnits,
     kCzechPolish, kCourierNewWidths, true},
    {"courier-new-bold-named-identity", "CourierNewPS-BoldMT", 35, kNamedH, kCzechPolishUnits,
     kCzechPolish, kCourierNewWidths, true},
    {"times-in-mac-order", "TimesNewRomanPSMT", 34, "", kCzechMacOrder, kCzech, kTimesWidths,
     false},
    {"arial-bold-in-mac-order", "Arial,Bold", 32, "", kCzechMacOrder, kCzech, kArialBoldWidths,
     false},
};

struct Fixture {
  const char* name;
  std::string (*write)();
  const char* warning = nullptr;  // the one warning the render prints, if any
};

const Fixture kFixtures[] = {
    {"truetype-group-character-maps", TrueTypeGroupCharacterMaps},
    {"truetype-with-bad-head-magic", TrueTypeWithBadHeadMagic},
    {"name-keyed-cff-through-cid-to-gid-map", NameKeyedCffThroughCidToGidMap},
    {"name-keyed-cff-through-a-text-map-encoding", NameKeyedCffThroughATextMapEncoding},
    {"name-keyed-cff-through-a-short-cid-to-gid-map", NameKeyedCffThroughAShortCidToGidMap},
    {"cid-truetype-last-glyph-past-glyf", CidTrueTypeLastGlyphPastGlyf},
    {"type3-with-entries-that-are-no-glyphs", Type3WithEntriesThatAreNoGlyphs},
    {"cid-truetype-beside-unreadable-font", CidTrueTypeBesideUnreadableFont,
     "warning: text not drawn (no usable font) (0 2 1): 1\n"},
    {"type3-procedures-using-the-page-resources", Type3ProceduresUsingThePageResources},
    {"type3-procedures-using-their-own-resources", Type3ProceduresUsingTheirOwnResources},
};

// Seeds too, but the references draw text in a font that no resource holds with a font of
// their own.
const Fixture kLeftOutFixtures[] = {
    {"type3-procedures-naming-what-no-resource-holds", Type3ProceduresNamingWhatNoResourceHolds},
};

TEST(FontReferenceRenderTest, FixturesAreDrawnAsTheReferenceDrawsThem) {
  if (!ToolAvailable("mutool")) GTEST_SKIP() << "mutool missing";
  ScratchDirectory scratch;
  for (const Fixture& fixture : kFixtures) {
    SCOPED_TRACE(fixture.name);
    std::string output;
    ExpectDrawnAsMutoolDraws(scratch, fixture.name, fixture.write(), 96, &output);
    const size_t first = output.find("warning:");
    if (fixture.warning == nullptr) {
      EXPECT_EQ(first, std::string::npos) << output;
    } else {
      EXPECT_EQ(first, output.find(fixture.warning)) << output;
      EXPECT_EQ(output.find("warning:", first + 1), std::string::npos) << output;
    }
  }
}

TEST(FontReferenceRenderTest, Type3ProceduresDrawWhatTheResourcesHoldAndSayWhatNoneHolds) {
  ScratchDirectory scratch;
  const std::string pdf = scratch.File("left-out.pdf");
  ASSERT_TRUE(WriteFile(pdf, Type3ProceduresNamingWhatNoResourceHolds()));
  std::string output;
  const std::optional<RgbImage> ours =
      RenderWithTool(SCRYVA_TOOL_PATH, pdf, scratch.File("ours.png"), 72, &output);
  ASSERT_TRUE(ours) << output;
  EXPECT_NE(output.find("warning: text not drawn (no usable font)"), std::string::npos) << output;
  EXPECT_NE(output.find("warning: malformed operators skipped (resource missing or unusable)"),
            std::string::npos)
      << output;
  // 72 dpi: a point is a pixel, and y runs down from the top of the 120-point page.
  const auto at = [&](int x, int y) { return ColourAtPoint(*ours, x, y, 120, 72); };
  // What the procedures draw besides the missing names: the square of "A" and the bar of
  // "B", in black on the first line and red on the second; the page's own square after them.
  EXPECT_EQ(at(15, 70), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(at(49, 80), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(at(13, 30), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(at(44, 18), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(at(270, 30), (std::vector<int>{0, 0, 255}));
  // Nothing stands where the missing text and image would.
  EXPECT_EQ(at(25, 95), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(at(70, 90), (std::vector<int>{255, 255, 255}));
}

// Fonts without program or Unicode map that a substitute draws by the characters text
// extraction reads from their codes: each draws exactly as its twin with a ToUnicode stream
// of those characters, and the reference, where it reads the codes alike, draws the words too.
TEST(FontReferenceRenderTest, SubstitutesDrawTheCharactersTheTextReads) {
  ScratchDirectory scratch;
  for (const SubstitutedFixture& fixture : kSubstitutedFixtures) {
    SCOPED_TRACE(fixture.name);
    const std::string bytes = CommonFaceWithoutProgram(fixture);
    EXPECT_EQ(RunToolOnBytes(scratch, SCRYVA_TOOL_PATH, "text", bytes, " 1"),
              std::string("0\n") + fixture.text + "\n");
    const std::string pdf = scratch.File(std::string(fixture.name) + ".pdf");
    const std::string twin = scratch.File(std::string(fixture.name) + "-twin.pdf");
    ASSERT_TRUE(WriteFile(pdf, bytes));
    ASSERT_TRUE(WriteFile(twin, CommonFaceWithoutProgram(fixture, true)));
    std::string printed;
    const std::optional<RgbImage> ours =
        RenderWithTool(SCRYVA_TOOL_PATH, pdf, scratch.File("ours.png"), 96, &printed);
    const std::optional<RgbImage> twin_drawn =
        RenderWithTool(SCRYVA_TOOL_PATH, twin, scratch.File("twin.png"), 96);
    ASSERT_TRUE(ours && twin_drawn) << printed;
    EXPECT_EQ(ours->pixels, twin_drawn->pixels) << "score " << RenderScore(*ours, *twin_drawn);
    EXPECT_EQ(printed.find("warning:"), std::string::npos) << printed;
    if (!fixture.mutool || !ToolAvailable("mutool")) continue;
    // The reference draws the words in its own faces of the named family, ours in the
    // substitute's design at the same widths and weight: the same words score 0.982 to 0.990
    // at 96 dpi (0.99 of this page leaves 268 pixels, a fifth to a half of the words' ink, to
    // differ), so the picture's likeness is held to 0.98 and the words to what it reads.
    ExpectDrawnAsMutoolDraws(scratch, fixture.name, bytes, 96, nullptr, 0.98);
    const std::string read =
        RunCommand("mutool draw -F txt " + ShellQuote(pdf) + " 2>/dev/null").output;
    EXPECT_EQ(read.substr(0, read.find('\n')), fixture.text);
  }
}

TEST(FontReferenceRenderTest, FuzzSeedsAreTheFixtures) {
  for (const SubstitutedFixture& fixture : kSubstitutedFixtures) {
    SCOPED_TRACE(fixture.name);
    ExpectSeedIsFixture(fixture.name, CommonFaceWithoutProgram(fixture));
  }
  std::vector<Fixture> fixtures(std::begin(kFixtures), std::end(kFixtures));
  fixtures.insert(fixtures.end(), std::begin(kLeftOutFixtures), std::end(kLeftOutFixtures));
  for (const Fixture& fixture : fixtures) {
    SCOPED_TRACE(fixture.name);
    ExpectSeedIsFixture(fixture.name, fixture.write());
  }
}

}  // namespace
}  // namespace scryva::testing
