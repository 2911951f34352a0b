// Text in fonts whose own program is missing or refused is drawn, beside the reference
// renderers: each form of font that once drew nothing, rendered by the tool and scored
// against `mutool draw` (or `pdftoppm` where that one does not follow the font's widths).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/external_tools.h"
#include "scryva_build_paths.h"
#include "tests/support/png_image.h"
#include "tests/support/render_score.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva::testing {
namespace {

// A one-page document, 300 x 80 points, that shows `text` in font object 5 at 36 points.
std::string Page(TestPdfWriter& writer, const std::string& text) {
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 80] /Resources << /Font "
                      "<< /F1 5 0 R >> >> /Contents 4 0 R >>");
  writer.AddStream(4, "<< >>", "BT /F1 36 Tf 10 25 Td " + text + " Tj ET");
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

std::string ToUnicode(const std::vector<std::pair<int, int>>& pairs) {
  char line[32];
  std::string text = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
                     "1 begincodespacerange <0000> <FFFF> endcodespacerange " +
                     std::to_string(pairs.size()) + " beginbfchar\n";
  for (const auto& [code, value] : pairs) {
    std::snprintf(line, sizeof line, "<%04X> <%04X>\n", code, value);
    text += line;
  }
  return text + "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
}

constexpr char kArialDescriptor[] =
    "<< /Type /FontDescriptor /FontName /Arial /Flags 32 /FontBBox [-665 -325 2000 1040] "
    "/ItalicAngle 0 /Ascent 905 /Descent -212 /CapHeight 716 /StemV 80";
constexpr char kIdentity[] = "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";

// A TrueType program that does not load, under widths of 600 for every code.
std::string DamagedTrueType() {
  TestPdfWriter writer;
  std::string widths;
  for (int code = 32; code <= 122; ++code) widths += "600 ";
  writer.AddObject(5, "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 32 "
                      "/LastChar 122 /Widths [" + widths + "] /Encoding /WinAnsiEncoding "
                      "/FontDescriptor 6 0 R >>");
  writer.AddObject(6, std::string(kArialDescriptor) + " /FontFile2 7 0 R >>");
  writer.AddStream(7, "<< >>", std::string("true\x00\x05\x00\x80 a damaged table directory", 34));
  return Page(writer, "(Hamburg)");
}

// An Identity-H Type 0 font over a CIDFontType2 that embeds no program, its CIDs meaning
// characters through ToUnicode; `cid_entries` end the CIDFont, `descriptor` is object 7.
std::string NonEmbeddedCidTrueType(const std::string& base_font, const std::string& cid_entries,
                                   const std::string& descriptor,
                                   const std::vector<std::pair<int, int>>& characters,
                                   const std::string& codes) {
  TestPdfWriter writer;
  writer.AddObject(5, "<< /Type /Font /Subtype /Type0 /BaseFont /" + base_font +
                          " /Encoding /Identity-H /ToUnicode 8 0 R /DescendantFonts [6 0 R] >>");
  writer.AddObject(6, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + base_font +
                          " /CIDSystemInfo " + kIdentity + " /FontDescriptor 7 0 R " +
                          cid_entries + " >>");
  writer.AddObject(7, descriptor);
  writer.AddStream(8, "<< >>", ToUnicode(characters));
  return Page(writer, codes);
}

// No program anywhere: the CIDs of "Bold Text" mean their characters through ToUnicode.
std::string IdentityCidTrueType() {
  return NonEmbeddedCidTrueType(
      "TimesNewRomanPS-BoldMT", "/DW 600 /W [1 [250 722 667 444 278 500 333 556]]",
      "<< /Type /FontDescriptor /FontName /TimesNewRomanPS-BoldMT /Flags 34 "
      "/FontBBox [-558 -328 2000 1056] /ItalicAngle 0 /Ascent 891 /Descent -216 "
      "/CapHeight 662 /StemV 136 >>",
      {{1, ' '}, {2, 'B'}, {3, 'T'}, {4, 'e'}, {5, 'l'}, {6, 'o'}, {7, 't'}, {8, 'd'}, {9, 'x'}},
      "<000200060005000800010003000400090007>");
}

// A Japanese CIDFont with no FontDescriptor under a predefined CMap: half-width Latin.
std::string CidFontWithoutDescriptor() {
  TestPdfWriter writer;
  writer.AddObject(5, "<< /Type /Font /Subtype /Type0 /BaseFont /HeiseiMin-W3 /Encoding "
                      "/90ms-RKSJ-H /DescendantFonts [6 0 R] >>");
  writer.AddObject(6, "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /HeiseiMin-W3 "
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> "
                      "/DW 1000 /W [231 325 500] >>");
  return Page(writer, "(Tokyo 2024)");
}

// Arabic letters of a font that is not embedded (visual order, left to right).
std::string ArabicWithoutFont() {
  return NonEmbeddedCidTrueType("Arial", "/DW 600", std::string(kArialDescriptor) + " >>",
                                {{1, 0x0645}, {2, 0x0627}, {3, 0x0644}, {4, 0x0633}},
                                "<0001000200030004>");
}

// A TrueType font that embeds no program, with the widths of "Hamburg" (codes 32 to 122,
// 0 for the letters it does not use) and the descriptor `entries`.
std::string NonEmbeddedHamburg(const std::string& base_font, const std::vector<int>& widths,
                               const std::string& entries) {
  TestPdfWriter writer;
  const std::string letters = "Hamburg";
  std::string array;
  for (int code = 32; code <= 122; ++code) {
    const size_t at = letters.find(static_cast<char>(code));
    array += std::to_string(at == std::string::npos ? 0 : widths[at]) + " ";
  }
  writer.AddObject(5, "<< /Type /Font /Subtype /TrueType /BaseFont /" + base_font +
                          " /FirstChar 32 /LastChar 122 /Widths [" + array +
                          "] /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>");
  writer.AddObject(6, "<< /Type /FontDescriptor /FontName /" + base_font + " " + entries + " >>");
  return Page(writer, "(Hamburg)");
}

// The descriptor an office suite writes for every font: XHeight 250 and a StemV of a tenth
// of the weight, not the face's; the substitute keeps its own x-height and a regular stem.
std::string UnmeasuredDescriptor() {
  return NonEmbeddedHamburg("ArialMT", {722, 556, 833, 556, 556, 333, 556},
                            "/Flags 32 /ItalicAngle 0 /Ascent 905 /Descent -210 /CapHeight 728 "
                            "/AvgWidth 441 /MaxWidth 2665 /FontWeight 400 /XHeight 250 "
                            "/StemV 44 /FontBBox [-665 -210 2000 728]");
}

// A serif face whose descriptor leaves the serif flag clear and whose name is not one of the
// standard fonts' names: the name still says what it looks like.
std::string SerifByName() {
  return NonEmbeddedHamburg("Times#20New#20Roman", {722, 444, 778, 500, 500, 333, 500},
                            "/Flags 32 /ItalicAngle 0 /Ascent 891 /Descent -216 /CapHeight 662 "
                            "/XHeight 448 /StemV 84 /FontBBox [-568 -216 2046 693]");
}

struct RenderCase {
  const char* name;
  std::string (*write)();
  // pdftoppm where mutool draws the text with advances of its own instead of the font's.
  bool against_pdftoppm;
  // Where a wrong substitute still scores 0.95, the score the right one reaches.
  double min_score = 0.95;
};

TEST(FontFallbackRenderTest, TextIsDrawnWhereTheReferencesDrawIt) {
  if (!ToolAvailable("mutool") || !ToolAvailable("pdftoppm")) {
    GTEST_SKIP() << "mutool or pdftoppm missing";
  }
  const RenderCase cases[] = {
      {"damaged_truetype", DamagedTrueType, false},
      {"identity_cid_truetype", IdentityCidTrueType, false},
      {"cidfont_without_descriptor", CidFontWithoutDescriptor, true},
      {"arabic_without_font", ArabicWithoutFont, false},
      {"unmeasured_descriptor", UnmeasuredDescriptor, false, 0.985},
      {"serif_by_name", SerifByName, false, 0.988},
  };
  ScratchDirectory scratch;
  const std::string tool = ShellQuote(SCRYVA_TOOL_PATH);
  const auto render = [&](const std::string& name, const std::string& pdf_bytes) {
    const std::string pdf = scratch.File(name + ".pdf");
    FILE* file = std::fopen(pdf.c_str(), "wb");
    std::fwrite(pdf_bytes.data(), 1, pdf_bytes.size(), file);
    std::fclose(file);
    return RunCommand(tool + " render " + ShellQuote(pdf) + " 1 -o " +
                      ShellQuote(scratch.File(name + ".png")) + " 2>&1");
  };
  for (const RenderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandResult ours = render(c.name, c.write());
    EXPECT_EQ(ours.exit_code, 0);
    EXPECT_EQ(ours.output.find("warning"), std::string::npos) << ours.output;
    const std::string pdf = ShellQuote(scratch.File(std::string(c.name) + ".pdf"));
    const std::string reference = scratch.File(std::string(c.name) + ".reference");
    const std::string command =
        c.against_pdftoppm
            ? "pdftoppm -r 96 -png -singlefile " + pdf + " " + ShellQuote(reference)
            : "mutool draw -q -r 96 -o " + ShellQuote(reference + ".png") + " " + pdf + " 1";
    ASSERT_EQ(RunCommand(command + " 2>/dev/null").exit_code, 0);
    const std::optional<RgbImage> picture = ReadRgbPng(scratch.File(std::string(c.name) + ".png"));
    const std::optional<RgbImage> expected = ReadRgbPng(reference + ".png");
    ASSERT_TRUE(picture && expected);
    EXPECT_GE(RenderScore(*picture, *expected), c.min_score);
    // A page without its text scores 0.93 to 0.95 against the references' pictures: the
    // text is there.
    RgbImage blank = *picture;
    std::fill(blank.pixels.begin(), blank.pixels.end(), uint8_t{255});
    EXPECT_LT(RenderScore(*picture, blank), 0.975);
  }
}

}  // namespace
}  // namespace scryva::testing
