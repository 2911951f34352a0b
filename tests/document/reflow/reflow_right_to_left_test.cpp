// Right-to-left text reflowed: Hebrew and Arabic-script lines with digits and brackets, drawn
// a line per string, a word per string from the right or from the left, or in pieces of two
// glyphs that split numbers too, come out of `scryva-tool reflow`
// whole. The column's pixels are read back glyph by glyph (each glyph is a count of bars), and
// read from the right they give every line of the page in its reading order.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "scryva_build_paths.h"
#include "tests/document/reflow/bar_glyph_page.h"
#include "tests/document/tool_command_fixture.h"
#include "tests/support/png_image.h"

#ifndef SCRYVA_TOOL_PATH
#define SCRYVA_TOOL_PATH ""
#endif

namespace scryva {
namespace {

using testing::BarAlphabet;
using testing::RightToLeftDrawing;

struct RightToLeftCase {
  const char* name;
  BarAlphabet alphabet;
  std::vector<std::u32string> lines;
};

// Hebrew: shin, lamed, vav, final mem, ayin, mem, he, kaf, bet, nun, tav, yod.
const BarAlphabet kHebrew{U" \u05E9\u05DC\u05D5\u05DD\u05E2\u05DE\u05D4\u05DB\u05D1\u05E0\u05EA"
                          U"\u05D901245()[]?"};
// Urdu: pe, alef, keheh, seen, te, noon, farsi yeh, zain, beh, reh, dal, waw, lam, meem, noon
// ghunna.
const BarAlphabet kUrdu{U" \u067E\u0627\u06A9\u0633\u062A\u0646\u06CC\u0632\u0628\u0631\u062F"
                        U"\u0648\u0644\u0645\u06BA01245()[]"};

std::vector<RightToLeftCase> Cases() {
  return {
      {"hebrew", kHebrew,
       {U"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05DE\u05D4 \u05E9\u05DC\u05D5\u05DD "
        U"\u05DB\u05D5\u05DC\u05DD?",
        U"\u05D1\u05E9\u05E0\u05EA 2024 \u05D4\u05D9\u05D5 (15) \u05D9\u05DE\u05D9\u05DD",
        U"\u05E9\u05DC\u05D5\u05DD [4] \u05DB\u05DE\u05D5",
        U"\u05D1\u05D9\u05EA \u05D4\u05DC\u05D1 12"}},
      {"urdu", kUrdu,
       {U"\u067E\u0627\u06A9\u0633\u062A\u0627\u0646 \u06A9\u06CC \u0632\u0628\u0627\u0646 "
        U"\u0627\u0631\u062F\u0648",
        U"\u0633\u0627\u0644 2024 \u0645\u06CC\u06BA (15) \u062F\u0646",
        U"\u062A\u06CC\u0633\u0631\u06CC [4] \u0628\u0627\u0631"}},
  };
}

std::vector<std::pair<RightToLeftDrawing, const char*>> Drawings() {
  return {{RightToLeftDrawing::kLineByLine, " line by line"},
          {RightToLeftDrawing::kWordByWordFromTheRight, " word by word from the right"},
          {RightToLeftDrawing::kWordByWordFromTheLeft, " word by word from the left"},
          {RightToLeftDrawing::kLineByLineInClippedMarkedGroups,
           " line by line in clipped marked groups"},
          {RightToLeftDrawing::kTwoGlyphStringsOfOneArray, " in strings of two glyphs"},
          {RightToLeftDrawing::kTwoGlyphOperations, " in operations of two glyphs"}};
}

class ReflowRightToLeftTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(SCRYVA_TOOL_PATH).empty()) GTEST_SKIP() << "no scryva-tool";
  }
  std::string Tool(const std::string& bytes, const std::string& command,
                   const std::string& options) {
    return testing::RunToolOnBytes(scratch_, SCRYVA_TOOL_PATH, command, bytes, options);
  }
  testing::ScratchDirectory scratch_;
};

// Letters the alphabet does not hold are dropped from the expected text (they draw nothing).
std::u32string Inked(const BarAlphabet& alphabet, const std::u32string& text) {
  std::u32string out;
  for (const char32_t c : text) {
    if (alphabet.BarsOf(c) > 0) out += c;
  }
  return out;
}

TEST_F(ReflowRightToLeftTest, TheColumnShowsEveryLineInReadingOrder) {
  // 8-point glyphs at 360 dots per inch: 0.04 pixels a unit, so bars 2.4 pixels wide lie
  // 3.2 apart, glyphs at least 9.6. A column of 200 points breaks the page's lines.
  const int glyph_gap = 6;
  for (const RightToLeftCase& c : Cases()) {
    for (const auto& [drawing, how] : Drawings()) {
      SCOPED_TRACE(std::string(c.name) + how);
      const std::string bytes =
          testing::WriteRightToLeftBarPage(c.alphabet, c.lines, drawing, 8);
      const std::string picture = scratch_.File(std::string(c.name) + ".png");
      const std::string out = Tool(bytes, "reflow", " 1 --width 1006 --dpi 360 -o " + picture);
      ASSERT_EQ(out.substr(0, 2), "0\n") << out;
      const std::optional<testing::RgbImage> image = testing::ReadRgbPng(picture);
      ASSERT_TRUE(image.has_value());
      const std::vector<std::vector<int>> lines =
          testing::ReadBarLines(image->width, image->height, image->pixels, glyph_gap);
      // Each line of the column read from the right, one after the other.
      std::u32string read;
      for (const std::vector<int>& line : lines) {
        std::u32string seen;
        for (const int bars : line) {
          ASSERT_GE(bars, 1);
          ASSERT_LE(static_cast<size_t>(bars), c.alphabet.letters.size());
          seen += c.alphabet.letters[static_cast<size_t>(bars) - 1];
        }
        read += testing::SeenOrder(seen);
      }
      std::u32string expected;
      for (const std::u32string& line : c.lines) expected += Inked(c.alphabet, line);
      EXPECT_GT(lines.size(), c.lines.size());
      EXPECT_EQ(testing::Utf8(read), testing::Utf8(expected));
    }
  }
}

// The page's text, as `scryva-tool text` gives it, holds every line in its reading order: a
// number split between strings keeps its digits in order and its brackets around it. The
// spaces are left out: bar glyphs of digits are many times wider than letters, and the word
// gaps measured against them say little of real pages.
TEST_F(ReflowRightToLeftTest, TheTextReadsEveryLineInReadingOrder) {
  const auto unspaced = [](std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
  };
  for (const RightToLeftCase& c : Cases()) {
    for (const auto& [drawing, how] : Drawings()) {
      SCOPED_TRACE(std::string(c.name) + how);
      const std::string bytes =
          testing::WriteRightToLeftBarPage(c.alphabet, c.lines, drawing, 8);
      std::string expected = "0\n";
      for (const std::u32string& line : c.lines) expected += testing::Utf8(line) + "\n";
      EXPECT_EQ(unspaced(Tool(bytes, "text", " 1")), unspaced(expected));
    }
  }
}

}  // namespace
}  // namespace scryva
