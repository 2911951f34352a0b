#pragma once
// One-page documents whose text a reader types differently from how the page draws it: a TeX
// Type 3 font known by its glyph names, Arabic in an Identity-encoded TrueType font without a
// ToUnicode map, Hebrew drawn left to right, Chinese drawn one ideograph at a time.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/sfnt_writer.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva::testing {

// A page with `fonts` (resource entries, e.g. "/F1 10 0 R"), `objects` and `content`.
inline std::string WriteScriptPage(const std::string& fonts,
                                   const std::vector<std::pair<int, std::string>>& objects,
                                   const std::vector<std::pair<int, std::string>>& streams,
                                   const std::string& content) {
  TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] "
                      "/Resources << /Font << " + fonts + " >> >> /Contents 4 0 R >>");
  writer.AddStream(4, "<< >>", content);
  for (const auto& [number, body] : objects) writer.AddObject(number, body);
  for (const auto& [number, data] : streams) writer.AddStream(number, "<< >>", data);
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

// A ToUnicode CMap of two-digit or four-digit hex codes: "<41> <05E9>" lines.
inline std::string ToUnicodeCMap(int code_bytes, const std::vector<std::string>& entries) {
  std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                     "/CMapName /Test-UCS def /CMapType 2 def\n1 begincodespacerange ";
  cmap += code_bytes == 1 ? "<00> <FF>" : "<0000> <FFFF>";
  cmap += " endcodespacerange\n" + std::to_string(entries.size()) + " beginbfchar\n";
  for (const std::string& e : entries) cmap += e + "\n";
  return cmap + "endbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end\n";
}

// TeX-style Type 3 fonts. F1 names its glyphs through Differences: /fi at "d", /a65 /a66 at
// "A" "B", /square (a name that says nothing) at "x"; F2 has glyphs /g1 /g2 /g3 read through
// its ToUnicode map (T, e, X).
inline std::string WriteTexType3Page(const std::string& content) {
  const std::string box = "/FontBBox [0 0 10 10] /FontMatrix [0.1 0 0 0.1 0 0] ";
  std::string widths;
  for (int code = 65; code <= 120; ++code) widths += "6 ";
  return WriteScriptPage(
      "/F1 10 0 R /F2 11 0 R",
      {{10, "<< /Type /Font /Subtype /Type3 " + box +
                "/CharProcs << /a 20 0 R /fi 20 0 R /n 20 0 R /e 20 0 R /a65 20 0 R "
                "/a66 20 0 R /square 20 0 R >> /Encoding << /Type /Encoding /Differences "
                "[65 /a65 /a66 97 /a 100 /fi /e 110 /n 120 /square] >> /FirstChar 65 "
                "/LastChar 120 /Widths [" + widths + "] >>"},
       {11, "<< /Type /Font /Subtype /Type3 " + box +
                "/CharProcs << /g1 20 0 R /g2 20 0 R /g3 20 0 R >> /Encoding << /Differences "
                "[1 /g1 /g2 /g3] >> /FirstChar 1 /LastChar 3 /Widths [6 6 6] /ToUnicode 21 0 R "
                ">>"}},
      {{20, "6 0 0 0 5 5 d1 0 0 5 5 re f"},
       {21, ToUnicodeCMap(1, {"<01> <0054>", "<02> <0065>", "<03> <0058>"})}},
      content);
}

// A TrueType program with one square glyph per character of `characters` (glyph i + 1 for
// characters[i]) and a Windows Unicode format 4 character map.
inline std::string SquareGlyphFont(const std::vector<uint16_t>& characters) {
  TrueTypeSpec spec;
  spec.glyphs.push_back({});
  std::vector<Format4Segment> segments;
  for (size_t i = 0; i < characters.size(); ++i) {
    spec.glyphs.push_back(SimpleGlyph({{{50, 0}, {50, 700}, {550, 700}, {550, 0}}}));
    const int16_t delta = static_cast<int16_t>(static_cast<int32_t>(i + 1) - characters[i]);
    segments.push_back({characters[i], characters[i], delta, {}});
  }
  std::sort(segments.begin(), segments.end(),
            [](const Format4Segment& a, const Format4Segment& b) { return a.start < b.start; });
  segments.push_back({0xFFFF, 0xFFFF, 1, {}});
  auto tables = TrueTypeTables(spec);
  tables["cmap"] = CmapTable({{3, 1, CmapFormat4(segments)}});
  const SfntBytes bytes = WriteSfnt(tables);
  return std::string(bytes.begin(), bytes.end());
}

// F1: an Identity-H Type 0 font over an embedded CID TrueType program (Adobe-Identity,
// CIDToGIDMap Identity, no ToUnicode unless `to_unicode` is given) whose glyphs 1, 2, 3...
// draw `characters`.
inline std::string WriteCidTrueTypePage(const std::vector<uint16_t>& characters,
                                        const std::string& content,
                                        const std::string& to_unicode = "") {
  std::vector<std::pair<int, std::string>> streams = {{13, SquareGlyphFont(characters)}};
  std::string type0 = "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Test /Encoding "
                      "/Identity-H /DescendantFonts [11 0 R]";
  if (!to_unicode.empty()) {
    type0 += " /ToUnicode 14 0 R";
    streams.push_back({14, to_unicode});
  }
  return WriteScriptPage(
      "/F1 10 0 R",
      {{10, type0 + " >>"},
       {11, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Test /CIDSystemInfo "
            "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /CIDToGIDMap /Identity "
            "/DW 1000 /FontDescriptor 12 0 R >>"},
       {12, "<< /Type /FontDescriptor /FontName /ABCDEF+Test /Flags 4 /FontBBox [0 -200 1000 "
            "800] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 "
            "/FontFile2 13 0 R >>"}},
      streams, content);
}

// F1 is Helvetica whose codes A, B, C, D read as the Hebrew letters shin, lamed, vav and
// final mem, and E to M as alef, bet, gimel, dalet, he, yod, mem, nun and tav, through its
// ToUnicode map (the other codes through its encoding).
inline std::string WriteHebrewPage(const std::string& content) {
  return WriteScriptPage(
      "/F1 10 0 R",
      {{10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 11 0 R >>"}},
      {{11, ToUnicodeCMap(1, {"<41> <05E9>", "<42> <05DC>", "<43> <05D5>", "<44> <05DD>",
                              "<45> <05D0>", "<46> <05D1>", "<47> <05D2>", "<48> <05D3>",
                              "<49> <05D4>", "<4A> <05D9>", "<4B> <05DE>", "<4C> <05E0>",
                              "<4D> <05EA>"})}},
      content);
}

// F1 is Helvetica with a ToUnicode map for "x" alone (the other codes through its encoding);
// F2 is an embedded nonsymbolic TrueType font without an encoding or a ToUnicode map, whose
// program draws "y" and "z" through its Unicode character map.
inline std::string WriteMixedFontsPage(const std::string& content) {
  return WriteScriptPage(
      "/F1 10 0 R /F2 12 0 R",
      {{10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 11 0 R >>"},
       {12, "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Plain /FirstChar 121 "
            "/LastChar 122 /Widths [600 600] /FontDescriptor 13 0 R >>"},
       {13, "<< /Type /FontDescriptor /FontName /ABCDEF+Plain /Flags 32 /FontBBox [0 -200 1000 "
            "800] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 "
            "/FontFile2 14 0 R >>"}},
      {{11, ToUnicodeCMap(1, {"<78> <0078>"})}, {14, SquareGlyphFont({'y', 'z'})}}, content);
}

}  // namespace scryva::testing
