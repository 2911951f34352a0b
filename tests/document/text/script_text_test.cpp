// Text that a reader types differently from how the page draws it, captured as it is read:
// glyph names of TeX Type 3 fonts, Arabic letters from an Identity-encoded TrueType program's
// own character map, right-to-left words in logical order with their digits and Latin left to
// right (also across the strings and pieces of a line), ideographs without spaces between them,
// ZapfDingbats by its own names, and a font without any map beside one with a ToUnicode map.
// `scryva-tool text` prints the capture and `scryva-tool search` finds a word typed in logical
// order, as Find does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/document/text/script_text_fixture.h"
#include "scryva_build_paths.h"
#include "tests/document/tool_command_fixture.h"

#ifndef SCRYVA_TOOL_PATH
#define SCRYVA_TOOL_PATH ""
#endif

namespace scryva {
namespace {

struct ScriptCase {
  const char* what;
  std::string bytes;
  // Exit code, then the page text as `scryva-tool text FILE 1` prints it.
  std::string text;
  // A word typed in logical order, and how often it is found.
  std::string word;
  int matches = 1;
};

// Arabic alef, seen, lam, meem: glyphs 1 to 4 of the Arabic fixture font.
const std::vector<uint16_t> kArabic = {0x0627, 0x0633, 0x0644, 0x0645};
// Ideographs: glyphs 1 to 4 of the Chinese fixture font.
const std::vector<uint16_t> kChinese = {0x4E2D, 0x6587, 0x5B57, 0x672C};

std::vector<ScriptCase> Cases() {
  return {
      {"TeX Type 3 glyph names, a ToUnicode map over them, a name that says nothing",
       testing::WriteTexType3Page("BT /F1 12 Tf 20 150 Td (dne) Tj 0 -20 Td (ABx) Tj "
                                  "/F2 12 Tf 0 -20 Td <010203> Tj ET"),
       "0\nfine\nABx\nTeX\n", "fine"},
      // Drawn left to right: meem, alef, lam, seen; read "salam".
      {"Arabic in an Identity-H TrueType font without ToUnicode",
       testing::WriteCidTrueTypePage(kArabic, "BT /F1 12 Tf 20 150 Td <0004000100030002> Tj ET"),
       "0\n\u0633\u0644\u0627\u0645\n", "\u0633\u0644\u0627\u0645"},
      {"a ToUnicode map that knows one code leaves the others to the program",
       testing::WriteCidTrueTypePage(
           kArabic, "BT /F1 12 Tf 20 150 Td <0004000100030002> Tj ET",
           testing::ToUnicodeCMap(2, {"<0001> <0627>"})),
       "0\n\u0633\u0644\u0627\u0645\n", "\u0633\u0644\u0627\u0645"},
      // Drawn: "2024 " then final mem, vav, lamed, shin; read "shalom 2024".
      {"Hebrew with digits",
       testing::WriteHebrewPage("BT /F1 12 Tf 20 150 Td (2024 DCBA) Tj 0 -20 Td (xyz 7 DCBA) Tj "
                                "ET"),
       "0\n\u05E9\u05DC\u05D5\u05DD 2024\n\u05E9\u05DC\u05D5\u05DD xyz 7\n",
       "\u05E9\u05DC\u05D5\u05DD", 2},
      // Read right to left piece by piece: shalom at the right, then lo (lamed, vav) left of it.
      {"Hebrew words shown one by one from the right",
       testing::WriteHebrewPage("BT /F1 12 Tf 200 150 Td (DCBA) Tj ET BT /F1 12 Tf 170 150 Td "
                                "(CB) Tj ET"),
       "0\n\u05E9\u05DC\u05D5\u05DD \u05DC\u05D5\n",
       "\u05E9\u05DC\u05D5\u05DD \u05DC\u05D5"},
      // Drawn left to right as TJ strings: a word kerned apart, a second word and a year.
      {"Hebrew words kerned and spaced inside one TJ array",
       testing::WriteHebrewPage("BT /F1 12 Tf 20 150 Td [(D) -40 (CBA)] TJ 0 -20 Td "
                                "[(2024) -300 (CB) -300 (DC) 30 (BA)] TJ ET"),
       "0\n\u05E9\u05DC\u05D5\u05DD\n\u05E9\u05DC\u05D5\u05DD \u05DC\u05D5 2024\n",
       "\u05E9\u05DC\u05D5\u05DD", 2},
      // One word per operation from the line's left end, a year first: read from the right,
      // shalom, lo, then the year; the second line ends the first one's held operations.
      {"Hebrew words drawn one per operation from the left",
       testing::WriteHebrewPage("BT /F1 12 Tf 20 150 Td (2024) Tj 35 0 Td (CB) Tj 25 0 Td "
                                "(DCBA) Tj -60 -20 Td (CB) Tj 25 0 Td (DCBA) Tj ET"),
       "0\n\u05E9\u05DC\u05D5\u05DD \u05DC\u05D5 2024\n\u05E9\u05DC\u05D5\u05DD \u05DC\u05D5\n",
       "\u05E9\u05DC\u05D5\u05DD \u05DC\u05D5", 2},
      // A number split between two strings, or two operations, whose neighbour holds Hebrew:
      // its digits still read left to right, and the brackets around it keep their sides.
      {"a year split between two strings of a right-to-left TJ array",
       testing::WriteHebrewPage("BT /F1 12 Tf 20 150 Td [(20) 0 (24 DCBA)] TJ ET"),
       "0\n\u05E9\u05DC\u05D5\u05DD 2024\n", "\u05E9\u05DC\u05D5\u05DD 2024"},
      {"a year split between two operations of a right-to-left line",
       testing::WriteHebrewPage("BT /F1 12 Tf 20 150 Td (DCBA 20) Tj (24) Tj 0 -20 Td (20) Tj "
                                "(24 DCBA) Tj ET"),
       "0\n2024 \u05E9\u05DC\u05D5\u05DD\n\u05E9\u05DC\u05D5\u05DD 2024\n", "2024", 2},
      {"a bracketed number split between two strings, Hebrew on both sides",
       testing::WriteHebrewPage("BT /F1 12 Tf 20 150 Td [(CB \\(1) -10 (5\\) DCBA)] TJ ET"),
       "0\n\u05E9\u05DC\u05D5\u05DD (15) \u05DC\u05D5\n", "(15)"},
      // Drawn from the left: lam alef, then meem alef lam seen; read "salam", then "al".
      {"Arabic words drawn one per operation from the left",
       testing::WriteCidTrueTypePage(kArabic, "BT /F1 12 Tf 20 150 Td <00030001> Tj 30 0 Td "
                                              "<0004000100030002> Tj ET"),
       "0\n\u0633\u0644\u0627\u0645 \u0627\u0644\n", "\u0633\u0644\u0627\u0645 \u0627\u0644"},
      // Letters placed one by one, as producers of right-to-left text often place them, read
      // as the words they stand in: the glyphs of Helvetica at 12 points are E 8.004, F 7.332,
      // G 9.336, H 8.664, I 3.336, J 6, K 8.004, L 6.672 and M 9.996 wide, a space 3.336.
      {"a Hebrew word drawn a letter per operation from its right end",
       testing::WriteHebrewPage("BT /F1 12 Tf 200 150 Td (E) Tj -7.332 0 Td (F) Tj -9.336 0 Td "
                                "(G) Tj ET"),
       "0\n\u05D0\u05D1\u05D2\n", "\u05D0\u05D1\u05D2"},
      {"a Hebrew word drawn a letter per operation from its left end",
       testing::WriteHebrewPage("BT /F1 12 Tf 175.332 150 Td (G) Tj (F) Tj (E) Tj ET"),
       "0\n\u05D0\u05D1\u05D2\n", "\u05D0\u05D1\u05D2"},
      // After those letters, a word drawn as two strings of one array, and one drawn by two
      // operations, whose first strings read hold one letter each.
      {"a word in two strings of one array after a word drawn letter by letter",
       testing::WriteHebrewPage("BT /F1 12 Tf 200 150 Td (E) Tj -7.332 0 Td (F) Tj -9.336 0 Td "
                                "(G) Tj -41.34 0 Td [(JMJK) 0 (E)] TJ ET"),
       "0\n\u05D0\u05D1\u05D2 \u05D0\u05DE\u05D9\u05EA\u05D9\n",
       "\u05D0\u05D1\u05D2 \u05D0\u05DE\u05D9\u05EA\u05D9"},
      {"a word in two operations after a word drawn letter by letter",
       testing::WriteHebrewPage("BT /F1 12 Tf 200 150 Td (E) Tj -7.332 0 Td (F) Tj -9.336 0 Td "
                                "(G) Tj -39.348 0 Td (ILJHK) Tj (I) Tj ET"),
       "0\n\u05D0\u05D1\u05D2 \u05D4\u05DE\u05D3\u05D9\u05E0\u05D4\n",
       "\u05D4\u05DE\u05D3\u05D9\u05E0\u05D4"},
      // Letters kerned half a point apart stay one word; the room of a space parts words.
      {"Hebrew words drawn a letter per operation, kerned and spaced",
       testing::WriteHebrewPage("BT /F1 12 Tf 200 150 Td (E) Tj -7.832 0 Td (F) Tj -13.172 0 Td "
                                "(G) Tj -9.164 0 Td (H) Tj -10.508 0 Td (L) Tj -3.836 0 Td (I) "
                                "Tj ET"),
       "0\n\u05D0\u05D1 \u05D2\u05D3 \u05E0\u05D4\n",
       "\u05D0\u05D1 \u05D2\u05D3 \u05E0\u05D4"},
      {"digits and brackets placed one by one in a Hebrew line",
       testing::WriteHebrewPage("BT /F1 12 Tf 191.996 150 Td (E) Tj -7.332 0 Td (F) Tj -10.008 0 "
                                "Td (4) Tj -6.672 0 Td (2) Tj -6.672 0 Td (0) Tj -6.672 0 Td (2) "
                                "Tj -7.332 0 Td (\\)) Tj -9.336 0 Td (G) Tj -8.664 0 Td (H) Tj "
                                "-3.996 0 Td (\\() Tj ET"),
       "0\n\u05D0\u05D1 2024 (\u05D2\u05D3)\n", "2024 (\u05D2\u05D3)"},
      {"Latin letters drawn a letter per operation keep the room of a space as one",
       testing::WriteHebrewPage("BT /F1 12 Tf 100 150 Td (o) Tj (p) Tj 1 0 0 1 116.68 150 Tm (q) "
                                "Tj (r) Tj ET"),
       "0\nop qr\n", "op qr"},
      // Latin letters outnumber the Hebrew ones: the line reads from the left as drawn.
      {"a Hebrew word among Latin ones, each drawn by its own operation",
       testing::WriteHebrewPage("BT /F1 12 Tf 20 150 Td (xyz) Tj 25 0 Td (DCBA) Tj 40 0 Td "
                                "(abc) Tj ET"),
       "0\nxyz \u05E9\u05DC\u05D5\u05DD abc\n", "xyz \u05E9\u05DC\u05D5\u05DD abc"},
      {"a font with a ToUnicode map beside one without, in one word",
       testing::WriteMixedFontsPage("BT /F1 12 Tf 20 150 Td (x) Tj /F2 12 Tf (yz) Tj ET"),
       "0\nxyz\n", "xyz"},
      // No encoding: the font's own ("!" a1, "%" a4, "H" a20, a star); Differences by name.
      {"ZapfDingbats by its own encoding and by its glyph names",
       testing::WriteScriptPage(
           "/F1 10 0 R /F2 11 0 R",
           {{10, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>"},
            {11, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats /Encoding << "
                 "/Differences [65 /a1 /a4 /a190] >> >>"}},
           {}, "BT /F1 12 Tf 20 150 Td (!%H) Tj /F2 12 Tf 0 -20 Td (ABC) Tj ET"),
       "0\n\u2701\u260E\u2605\n\u2701\u260E\u27BD\n", "\u2701\u260E", 2},
      // No program, no map: CIDs read in the Macintosh glyph order (t 87, e 72, x 91).
      {"an Identity-H TrueType font of a word processor, not embedded and without ToUnicode",
       testing::WriteScriptPage(
           "/F1 10 0 R",
           {{10, "<< /Type /Font /Subtype /Type0 /BaseFont /TimesNewRoman /Encoding /Identity-H "
                 "/DescendantFonts [11 0 R] >>"},
            {11, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /TimesNewRoman /CIDSystemInfo "
                 "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 500 "
                 "/FontDescriptor 12 0 R >>"},
            {12, "<< /Type /FontDescriptor /FontName /TimesNewRoman /Flags 34 /FontBBox [0 -200 "
                 "1000 800] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>"}},
           {}, "BT /F1 12 Tf 20 150 Td <00570048005B00570003004800440056> Tj ET"),
       "0\ntext eas\n", "text"},
      // One ideograph a string, each placed by its own Td half an em apart, as justified lines are.
      {"Chinese drawn one ideograph at a time",
       testing::WriteCidTrueTypePage(kChinese, "BT /F1 12 Tf 20 150 Td <0001> Tj 18 0 Td <0002> Tj "
                                               "18 0 Td <0004> Tj ET"),
       "0\n\u4E2D\u6587\u672C\n", "\u4E2D\u6587\u672C"},
  };
}

class ScriptTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(SCRYVA_TOOL_PATH).empty()) GTEST_SKIP() << "no scryva-tool";
  }
  testing::ScratchDirectory scratch_;
};

TEST_F(ScriptTextTest, TextIsCapturedInReadingOrderAndFound) {
  for (const ScriptCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(testing::RunToolOnBytes(scratch_, SCRYVA_TOOL_PATH, "text", c.bytes, " 1"), c.text);
    const std::string found = testing::RunToolOnBytes(scratch_, SCRYVA_TOOL_PATH, "search",
                                                      c.bytes, " " + testing::ShellQuote(c.word));
    EXPECT_NE(found.find("matches: " + std::to_string(c.matches) + "\n"), std::string::npos)
        << found;
  }
}

// Fonts that say little or too much: the capture keeps what it can read, the page goes on.
TEST_F(ScriptTextTest, BadFontsLeaveTheRestOfThePage) {
  const struct {
    const char* what;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"a ToUnicode map pointing past Unicode and at a lone surrogate",
       testing::WriteScriptPage(
           "/F1 10 0 R /F2 12 0 R",
           {{10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 11 0 R >>"},
            {12, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}},
           {{11, testing::ToUnicodeCMap(1, {"<41> <DBFF>", "<42> <FFFFFFFF>", "<43> <0043>"})}},
           "BT /F1 12 Tf 20 150 Td (ABC) Tj /F2 12 Tf 0 -20 Td (ok) Tj ET"),
       "0\nC\nok\n"},
      {"a Type 3 font without Encoding",
       testing::WriteScriptPage(
           "/F1 10 0 R /F2 12 0 R",
           {{10, "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 10 10] /FontMatrix "
                 "[0.1 0 0 0.1 0 0] /CharProcs << /a 11 0 R >> /FirstChar 97 /LastChar 97 "
                 "/Widths [6] >>"},
            {12, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}},
           {{11, "6 0 0 0 5 5 d1 0 0 5 5 re f"}},
           "BT /F1 12 Tf 20 150 Td (a) Tj /F2 12 Tf 0 -20 Td (ok) Tj ET"),
       "0\nok\n"},
      {"Hebrew mixed with Latin, digits and punctuation at both ends",
       testing::WriteHebrewPage("BT /F1 12 Tf 20 150 Td (.A1B \\(x\\) C.) Tj ET"),
       "0\n.\u05D5 (x) \u05DC1\u05E9.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(testing::RunToolOnBytes(scratch_, SCRYVA_TOOL_PATH, "text", c.bytes, " 1"), c.text);
  }
}

// Real pages: an Arabic line drawn a word per operation from its left end reads from the
// right as pdftotext reads it (the font gives presentation forms: alef, noon, waw, alef, ain
// first); a page whose content breaks off after its last line keeps that line.
TEST_F(ScriptTextTest, RealRightToLeftLinesReadFromTheRight) {
  const std::string corpus = SCRYVA_CORPUS_DIR;
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const struct {
    const char* file;
    std::string line;
  } cases[] = {
      {"ArabicCIDTrueType.pdf",
       "\n\u0627\uFEE7\uFEEE\u0627\u0639  \u0627\uFCCB\uFEC4\uFEEE\u0637  "
       "\u0627\uFEDF\uFECC\uFEAE\uFE91\uFEF4\uFE94\n"},
      {"bomb_giant.pdf", "\n100000x100000 = 1.16GB each"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = testing::ReadFileBytes(corpus + "/pdfjs/" + c.file);
    if (bytes.empty()) GTEST_SKIP() << "corpus file missing";
    const std::string text =
        testing::RunToolOnBytes(scratch_, SCRYVA_TOOL_PATH, "text", bytes, " 1");
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace scryva
