// Text capture over written fixtures: positions, duplicates, runs off the page, how runs
// relate to their line, ligatures, stops and the faults the capture guards against.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/document/reflow/ink_pages.h"
#include "tests/document/text/text_capture_fixture.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::CaptureOptions;
using testing::CaptureResult;
using testing::CaptureText;
using testing::HelveticaPage;
using testing::PageSpec;

std::string Shown(double x, double y, const std::string& text, int size = 10,
                  const std::string& font = "F1") {
  return "BT /" + font + " " + std::to_string(size) + " Tf 1 0 0 1 " + std::to_string(x) + " " +
         std::to_string(y) + " Tm (" + text + ") Tj ET\n";
}

// DejaVu Sans embedded as object 12, its descriptor (with `flags`) as object 11; false when
// the font is not installed.
bool EmbedDejaVuSans(PageSpec& spec, int flags) {
  std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  if (!file) return false;
  std::ostringstream program;
  program << file.rdbuf();
  spec.objects[11] = "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags " +
                     std::to_string(flags) +
                     " /FontBBox [-1021 -463 1793 1232] /ItalicAngle 0 /Ascent 928 /Descent -236 "
                     "/CapHeight 729 /StemV 80 /FontFile2 12 0 R >>";
  spec.streams[12] = {"<< >>", program.str()};
  return true;
}

void ExpectIncreasingPositions(const CaptureResult& r) {
  for (size_t i = 1; i < r.chars.size(); ++i) {
    EXPECT_TRUE(SixPartKeyLess(r.chars[i - 1].at, r.chars[i].at)) << i;
  }
}

class TextCaptureTest : public ::testing::Test {
 protected:
  CaptureResult Capture(const PageSpec& spec, const CaptureOptions& options = {}) {
    CaptureResult r = CaptureText(engine.Context(), spec, options);
    ExpectIncreasingPositions(r);
    return r;
  }
  testing::TestEngine engine;
};

TEST_F(TextCaptureTest, ArrayStringsAreRunsAndOnlyTheLastIsLast) {
  const CaptureResult r = Capture(HelveticaPage("BT /F1 10 Tf 100 700 Td [(a) -200 (b) 5 (c)] TJ ET"));
  ASSERT_FALSE(r.error);
  ASSERT_EQ(r.runs.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r.runs[i].at.RunIndex(), i);
    EXPECT_EQ(r.runs[i].last, i == 2);
    EXPECT_TRUE(r.runs[i].ended);
  }
  EXPECT_EQ(r.Marked(), "a|b|c");
  ASSERT_EQ(r.chars.size(), 3u);
  EXPECT_TRUE(r.chars[0].first);
  EXPECT_FALSE(r.chars[1].first);
  EXPECT_TRUE(r.chars[2].last);
  EXPECT_FALSE(r.chars[1].last);
  // The number moved the second string by 2 units to the right of the first's end.
  EXPECT_NEAR(r.chars[1].x, 100 + 5.56 + 2, 0.01);
}

TEST_F(TextCaptureTest, AnEmptyArrayStringIsAnAttachedRunWithoutABox) {
  const CaptureResult r = Capture(HelveticaPage("BT /F1 10 Tf 100 700 Td [(a) () (b)] TJ ET"));
  ASSERT_EQ(r.runs.size(), 3u);
  EXPECT_TRUE(r.runs[1].box_empty);
  EXPECT_EQ(r.runs[1].relation, kRelationAttached);
  EXPECT_EQ(r.runs[2].relation, kRelationSameWord);
}

TEST_F(TextCaptureTest, RepeatedStringsAreDuplicates) {
  struct Case {
    std::string second;
    bool duplicate;
  };
  const std::string rotated =
      "BT /F1 10 Tf 0.99985 0.017452 -0.017452 0.99985 100 700 Tm (ABC) Tj ET\n";
  const Case cases[] = {
      {Shown(100, 700, "ABC"), true},
      {Shown(100.5, 701, "ABC"), true},  // within a quarter of the ascent
      {Shown(100, 703, "ABC"), false},
      {Shown(100, 700, "ABCD"), false},
      {Shown(100, 700, "ABD"), false},
      {rotated, false},
  };
  for (const Case& c : cases) {
    const CaptureResult r = Capture(HelveticaPage(Shown(100, 700, "ABC") + c.second));
    ASSERT_EQ(r.shows.size(), 2u) << c.second;
    EXPECT_FALSE(r.shows[0].duplicate);
    EXPECT_EQ(r.shows[1].duplicate, c.duplicate) << c.second;
    // A duplicate accepted anyway is captured without a box: it adds nothing to the line.
    if (c.duplicate) {
      EXPECT_TRUE(r.runs[1].box_empty);
      EXPECT_EQ(r.runs[1].relation, kRelationAttached);
    }
  }
}

TEST_F(TextCaptureTest, RunsOffTheCropBox) {
  const CaptureResult before = Capture(HelveticaPage(Shown(-500, 700, "OFF") + Shown(100, 700, "ON")));
  ASSERT_EQ(before.shows.size(), 2u);
  EXPECT_FALSE(before.shows[0].on_page);
  EXPECT_TRUE(before.shows[1].on_page);
  EXPECT_TRUE(before.runs[0].box_empty);
  // The line stayed empty: the next run starts it.
  EXPECT_EQ(before.runs[1].relation, kRelationLineStart);
  const CaptureResult after = Capture(HelveticaPage(Shown(100, 700, "ON") + Shown(100, 900, "OFF")));
  EXPECT_FALSE(after.shows[1].on_page);
  EXPECT_EQ(after.runs[1].relation, kRelationAttached);
}

TEST_F(TextCaptureTest, GapsAfterALetterAndAfterABullet) {
  struct Case {
    const char* first;
    double first_width;
    double widths;
    RunRelation relation;
  };
  const Case cases[] = {
      {"A", 6.67, 0.3, kRelationSameWord},  {"A", 6.67, 0.5, kRelationWordBreak},
      {"A", 6.67, 4, kRelationFarGap},      {"\\225", 3.5, 4, kRelationWordBreak},
      {"\\225", 3.5, 10.5, kRelationFarGap},
  };
  for (const Case& c : cases) {
    const double x = 100 + c.first_width * (1 + c.widths);
    const CaptureResult r = Capture(HelveticaPage(Shown(100, 700, c.first) + Shown(x, 700, "B")));
    ASSERT_EQ(r.runs.size(), 2u);
    EXPECT_EQ(r.runs[0].relation, kRelationLineStart);
    EXPECT_TRUE(r.runs[0].starts_line);
    EXPECT_EQ(r.runs[1].relation, c.relation) << c.first << " " << c.widths;
  }
}

TEST_F(TextCaptureTest, RunsThatStartANewLine) {
  struct Case {
    const char* what;
    std::string second;
    RunRelation relation;
  };
  // "ABCD" at 10 points ends at 126.68; its average character width is 6.67.
  const Case cases[] = {
      {"back by 8", Shown(118.68, 700, "E"), kRelationNewLine},
      {"back by 5", Shown(121.68, 700, "E"), kRelationSameWord},
      {"more than twice as tall", Shown(127, 700, "E", 25), kRelationNewLine},
      {"raised by 12", Shown(127, 712, "E"), kRelationNewLine},
      {"raised by 4", Shown(127, 704, "E"), kRelationSameWord},
      {"next line", Shown(100, 680, "E"), kRelationNewLine},
  };
  for (const Case& c : cases) {
    const CaptureResult r = Capture(HelveticaPage(Shown(100, 700, "ABCD") + c.second));
    ASSERT_EQ(r.runs.size(), 2u);
    EXPECT_EQ(r.runs[1].relation, c.relation) << c.what;
    EXPECT_EQ(r.runs[1].starts_line, c.relation == kRelationNewLine) << c.what;
  }
}

// Glyphs whose codes read as nothing are measured by where they stand: a glyph that draws is
// a letter of its run, one that draws nothing (a space) a blank, so each run relates to its
// line as the same run of the same font with a Unicode map does; in particular every line's
// first string starts that line.
TEST_F(TextCaptureTest, RunsOfGlyphsWhoseCodesReadAsNothingRelateAsTheirLettersDo) {
  const auto relations = [](const CaptureResult& r) {
    std::string out;
    for (const testing::RunEvent& run : r.runs) {
      out += std::to_string(run.relation) + (run.box_empty ? "e" : "") + " ";
    }
    return out;
  };
  for (const testing::WordParting parting :
       {testing::WordParting::kGaps, testing::WordParting::kGlyphStrings}) {
    const CaptureResult unread = Capture(testing::ControlCodedPage(false, 0, parting));
    const CaptureResult lettered = Capture(testing::ControlCodedPage(true, 0, parting));
    ASSERT_FALSE(unread.error || lettered.error);
    // The heading's run and the paragraph's six lines.
    const size_t line_starts = static_cast<size_t>(std::count_if(
        lettered.runs.begin(), lettered.runs.end(),
        [](const testing::RunEvent& run) { return run.starts_line; }));
    EXPECT_EQ(line_starts, 7u) << static_cast<int>(parting);
    EXPECT_EQ(relations(unread), relations(lettered)) << static_cast<int>(parting);
  }
}

TEST_F(TextCaptureTest, SmallKanaAboveALineIsRuby) {
  const std::string content = Shown(100, 700, "AAAA", 30) + Shown(110, 723.61, "ab", 10, "F2");
  const std::string map = "<61> <3042>\n<62> <3044>\n";
  CaptureOptions ruby;
  ruby.allow_ruby = true;
  const CaptureResult r = Capture(HelveticaPage(content, map), ruby);
  ASSERT_EQ(r.runs.size(), 2u);
  EXPECT_EQ(r.runs[1].relation, kRelationRuby);
  EXPECT_EQ(r.line_chars, 4);
  EXPECT_NEAR(r.line_box.along_high / 65536.0, 100 + 4 * 20.01, 0.05);
  const CaptureResult plain = Capture(HelveticaPage(content, map));
  EXPECT_EQ(plain.runs[1].relation, kRelationNewLine);
}

TEST_F(TextCaptureTest, LargeLettersBeforeSmallerTextAreADropCap) {
  struct Case {
    std::string large;
    Fixed drop_cap;
  };
  const Case cases[] = {
      {Shown(100, 700, "AAAAAAA", 40), 40 * kFixedOne},
      {Shown(100, 700, "AAAAAAAAAAAAA", 40), 0},
      {Shown(100, 700, "AAA", 40) + Shown(180.04, 700, "AAAA", 41), 0},
  };
  for (const Case& c : cases) {
    // The smaller run starts where the large letters end.
    const CaptureResult probe = Capture(HelveticaPage(c.large));
    const double end = probe.line_box.along_high / 65536.0;
    const CaptureResult r = Capture(HelveticaPage(c.large + Shown(end, 700, "BC", 20)));
    EXPECT_EQ(r.runs.back().relation, kRelationSameWord) << c.large;
    EXPECT_EQ(r.drop_cap_size, c.drop_cap) << c.large;
  }
}

TEST_F(TextCaptureTest, LigaturesSplitAndSoftHyphensVanish) {
  const CaptureResult r =
      Capture(HelveticaPage(Shown(100, 700, "abc", 10, "F2"), "<61> <FB03>\n<62> <00AD>\n<63> <0041>\n"));
  ASSERT_EQ(r.chars.size(), 4u);
  const char expected[] = {'f', 'f', 'i', 'A'};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r.chars[i].c, static_cast<uint32_t>(expected[i]));
  for (uint8_t k = 0; k < 3; ++k) {
    EXPECT_EQ(r.chars[k].at.CharIndex(), k);
    EXPECT_EQ(r.chars[k].at.char_count, 3);
    EXPECT_EQ(r.chars[k].at.GlyphIndex(), 0u);
  }
  // The three letters share the glyph's advance.
  EXPECT_NEAR(r.chars[1].x - r.chars[0].x, r.chars[2].x - r.chars[1].x, 0.01);
  EXPECT_EQ(r.chars[3].at.GlyphIndex(), 2u);
  EXPECT_EQ(r.chars[3].at.char_count, 1);
  EXPECT_TRUE(r.chars[0].first);
  EXPECT_TRUE(r.chars[3].last);
  EXPECT_FALSE(r.chars[2].last);
}

// A ToUnicode CMap that leaves codes out (or lists none, as some producers write) does not
// hide those glyphs' text: they read through the font's encoding.
TEST_F(TextCaptureTest, CodesAToUnicodeLeavesOutReadThroughTheEncoding) {
  struct Case {
    const char* to_unicode;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {"<61> <3042>\n", {0x3042, 'b', 'c'}},
      {"", {'a', 'b', 'c'}},
  };
  for (const Case& c : cases) {
    const CaptureResult r = Capture(HelveticaPage(Shown(100, 700, "abc", 10, "F2"), c.to_unicode));
    ASSERT_FALSE(r.error) << c.to_unicode;
    std::vector<uint32_t> got;
    for (const auto& e : r.chars) got.push_back(e.c);
    EXPECT_EQ(got, c.expected) << c.to_unicode;
    ASSERT_EQ(r.shows.size(), 1u);
    EXPECT_TRUE(r.shows[0].has_unicode);
  }
}

TEST_F(TextCaptureTest, GlyphsNamedByNumberOrWithASuffixKeepTheirText) {
  PageSpec spec = HelveticaPage(Shown(100, 700, "abc", 10, "F3"));
  spec.resources = "<< /Font << /F3 8 0 R >> >>";
  spec.objects[8] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                    "<< /Differences [97 /one.os /uniFB01 /u00E9] >> >>";
  const CaptureResult r = Capture(spec);
  ASSERT_FALSE(r.error);
  std::vector<uint32_t> got;
  for (const auto& e : r.chars) got.push_back(e.c);
  EXPECT_EQ(got, (std::vector<uint32_t>{'1', 'f', 'i', 0xE9}));
}

// Some producers name Identity-H as the ToUnicode map of a font whose two-byte codes are
// UTF-16 units.
TEST_F(TextCaptureTest, AToUnicodeNamedIdentityReadsCodesAsUnicode) {
  PageSpec spec = HelveticaPage("BT /F3 10 Tf 100 700 Td <0041006200E9> Tj ET");
  spec.resources = "<< /Font << /F3 8 0 R >> >>";
  spec.objects[8] = "<< /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding /Identity-H "
                    "/DescendantFonts [9 0 R] /ToUnicode /Identity-H >>";
  spec.objects[9] = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Arial /DW 600 "
                    "/FontDescriptor 11 0 R /CIDSystemInfo << /Registry (Adobe) /Ordering "
                    "(Identity) /Supplement 0 >> >>";
  spec.objects[11] = "<< /Type /FontDescriptor /FontName /Arial /Flags 32 /FontBBox "
                     "[-665 -325 2000 1006] /ItalicAngle 0 /Ascent 905 /Descent -212 /CapHeight "
                     "716 /StemV 80 >>";
  const CaptureResult r = Capture(spec);
  ASSERT_FALSE(r.error);
  std::vector<uint32_t> got;
  for (const auto& e : r.chars) got.push_back(e.c);
  EXPECT_EQ(got, (std::vector<uint32_t>{'A', 'b', 0xE9}));
  ASSERT_EQ(r.shows.size(), 1u);
  EXPECT_TRUE(r.shows[0].has_unicode);
}

// A symbolic TrueType font without an encoding: codes 128 to 159 are WinAnsi characters, not
// controls that vanish.
TEST_F(TextCaptureTest, ASymbolicTrueTypeFontsHighCodesReadAsWinAnsi) {
  PageSpec spec = HelveticaPage("BT /F3 10 Tf 100 700 Td <41959ACF> Tj ET");
  if (!EmbedDejaVuSans(spec, 4))
    GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  spec.resources = "<< /Font << /F3 8 0 R >> >>";
  spec.objects[8] = "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FontDescriptor "
                    "11 0 R >>";
  const CaptureResult r = Capture(spec);
  ASSERT_FALSE(r.error);
  std::vector<uint32_t> got;
  for (const auto& e : r.chars) got.push_back(e.c);
  EXPECT_EQ(got, (std::vector<uint32_t>{'A', 0x2022, 0x0161, 0xCF}));
}

// Two-byte codes of an embedded TrueType CID font, mapped by a two-byte ToUnicode CMap.
TEST_F(TextCaptureTest, ACidFontsLigatureCodeSplitsIntoItsLetters) {
  PageSpec spec = HelveticaPage("BT /F3 10 Tf 100 700 Td <00010002> Tj ET");
  if (!EmbedDejaVuSans(spec, 32))
    GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  spec.resources = "<< /Font << /F3 8 0 R >> >>";
  spec.objects[8] = "<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H "
                    "/DescendantFonts [9 0 R] /ToUnicode 10 0 R >>";
  spec.objects[9] = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans /CIDToGIDMap "
                    "/Identity /DW 600 /FontDescriptor 11 0 R /CIDSystemInfo << /Registry "
                    "(Adobe) /Ordering (Identity) /Supplement 0 >> >>";
  spec.streams[10] = {"<< >>",
                      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                      "/CMapName /Test-UCS def /CMapType 2 def\n"
                      "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                      "2 beginbfchar <0001> <FB03> <0002> <0041> endbfchar\n"
                      "endcmap CMapName currentdict /CMap defineresource pop end end\n"};
  const CaptureResult r = Capture(spec);
  ASSERT_FALSE(r.error);
  ASSERT_EQ(r.chars.size(), 4u);
  const char expected[] = {'f', 'f', 'i', 'A'};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(r.chars[i].c, static_cast<uint32_t>(expected[i]));
  EXPECT_EQ(r.chars[2].at.CharIndex(), 2);
  EXPECT_EQ(r.chars[2].at.char_count, 3);
  EXPECT_EQ(r.chars[3].at.GlyphIndex(), 1u);
  // The second glyph starts one default width (0.6 em) after the first.
  EXPECT_NEAR(r.chars[3].x - r.chars[0].x, 6.0, 0.01);
}

TEST_F(TextCaptureTest, AGlyphOfManyCharactersKeepsTheFirst255) {
  std::string destination;
  for (int i = 0; i < 300; ++i) destination += "0041";
  const CaptureResult r =
      Capture(HelveticaPage(Shown(100, 700, "ab", 10, "F2"), "<61> <" + destination + ">\n<62> <0042>\n"));
  ASSERT_FALSE(r.error);
  ASSERT_EQ(r.chars.size(), 256u);
  EXPECT_EQ(r.chars[254].at.CharIndex(), 254);
  EXPECT_EQ(r.chars[254].at.char_count, 255);
  EXPECT_EQ(r.chars[255].c, static_cast<uint32_t>('B'));
}

TEST_F(TextCaptureTest, AStopInAddCharacterEndsThePageQuietly) {
  CaptureOptions stop;
  stop.stop_at_char = 1;
  const CaptureResult r = Capture(HelveticaPage(Shown(100, 700, "ABC") + Shown(100, 680, "DEF")), stop);
  EXPECT_FALSE(r.error);
  ASSERT_EQ(r.runs.size(), 1u);
  EXPECT_TRUE(r.runs[0].ended);
  EXPECT_TRUE(r.runs[0].stopped_early);
  EXPECT_EQ(r.chars.size(), 1u);
}

TEST_F(TextCaptureTest, FormsAreCapturedUnderTheirMatrix) {
  PageSpec spec = HelveticaPage("q 1 0 0 1 0 100 cm /X1 Do Q\n" + Shown(100, 600, "P"));
  spec.resources = "<< /Font << /F1 5 0 R >> /XObject << /X1 8 0 R >> >>";
  spec.streams[8] = {"<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [1 0 0 1 50 0] "
                     "/Resources << /Font << /F1 5 0 R >> >> >>",
                     Shown(10, 20, "Q")};
  const CaptureResult r = Capture(spec);
  ASSERT_FALSE(r.error);
  ASSERT_EQ(r.chars.size(), 2u);
  EXPECT_EQ(r.chars[0].c, static_cast<uint32_t>('Q'));
  EXPECT_NEAR(r.chars[0].x, 60, 0.01);
  EXPECT_NEAR(r.chars[0].y, 120, 0.01);
  EXPECT_EQ(r.chars[1].c, static_cast<uint32_t>('P'));
}

TEST_F(TextCaptureTest, AMalformedOperatorInAFormIsDroppedAndTheRestIsCaptured) {
  PageSpec spec = HelveticaPage("/X1 Do\n" + Shown(100, 600, "P"));
  spec.resources = "<< /Font << /F1 5 0 R >> /XObject << /X1 8 0 R >> >>";
  // The form's TJ array holds a name: that operator is dropped, as every reader drops it, and
  // the text before and after it is captured.
  spec.streams[8] = {"<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] "
                     "/Resources << /Font << /F1 5 0 R >> >> >>",
                     Shown(10, 20, "Q") + "BT /F1 10 Tf [(R) /N] TJ ET " + Shown(10, 40, "S")};
  const CaptureResult r = Capture(spec);
  EXPECT_FALSE(r.error);
  std::string text;
  for (const auto& c : r.chars) text += static_cast<char>(c.c);
  EXPECT_EQ(text, "QSP");
}

TEST_F(TextCaptureTest, AFontThatFailsToLoadShowsNothingAndThePageGoesOn) {
  PageSpec spec = HelveticaPage("BT /F3 10 Tf 100 700 Td (xx) Tj /F1 10 Tf (A) Tj ET");
  spec.resources = "<< /Font << /F1 5 0 R /F3 8 0 R >> >>";
  spec.objects[8] = "<< /Type /Font /Subtype /Type0 /BaseFont /Broken /Encoding /Identity-H "
                    "/DescendantFonts 5 >>";
  const CaptureResult r = Capture(spec);
  EXPECT_FALSE(r.error);
  ASSERT_EQ(r.chars.size(), 1u);
  EXPECT_EQ(r.chars[0].c, static_cast<uint32_t>('A'));
}

TEST_F(TextCaptureTest, TextWithoutAFontIsAnError) {
  const CaptureResult r = Capture(HelveticaPage("BT 100 700 Td (A) Tj ET"));
  ASSERT_TRUE(r.error);
  EXPECT_TRUE(r.error->IsRuntime(kMalformed));
}

}  // namespace
}  // namespace scryva
