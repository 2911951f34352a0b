// Words whose letters the page places one by one (each letter an operation of its own, the
// words parted only by the room a space leaves) wrap in the reflowed column between words, as
// the same words drawn whole do: a word that fits a line stays whole, one wider than the line
// is cut at its edge. Right to left (Hebrew placed from the line's right end) and left to
// right (Latin letters kerned apart).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "scryva_build_paths.h"
#include "tests/document/reflow/bar_glyph_page.h"
#include "tests/document/tool_command_fixture.h"
#include "tests/support/test_pdf_writer.h"
#include "tests/support/utf8_text.h"

#ifndef SCRYVA_TOOL_PATH
#define SCRYVA_TOOL_PATH ""
#endif

namespace scryva {
namespace {

using testing::BarAlphabet;
using testing::RightToLeftDrawing;

// Letters of few bars first: the room of a space (300 units) is more than 0.4 of the words'
// mean letter, as it is in real fonts, so the room parts words.
const BarAlphabet kHebrewLetters{U"\u05D0\u05DE\u05D9\u05EA\u05D4\u05D3\u05E0 "};
const BarAlphabet kLatinLetters{U"aeir "};

// Latin `words` on one line at 20 points from x = 20, each letter an operation of its own,
// kerned `kern` points apart; a space's room between words.
std::string WriteLatinLetterPage(const std::vector<std::u32string>& words, double kern) {
  const double size = 20;
  std::string content = "BT /F1 20 Tf\n";
  double x = 20;
  char place[96];
  for (const std::u32string& word : words) {
    for (const char32_t c : word) {
      std::snprintf(place, sizeof place, "1 0 0 1 %.3f 700 Tm <%04X> Tj\n", x, kLatinLetters.GlyphOf(c));
      content += place;
      x += testing::BarGlyphAdvance(kLatinLetters.BarsOf(c)) * size / 1000 + kern;
    }
    x += testing::kBarSpaceAdvance * size / 1000 - kern;
  }
  content += "ET\n";
  std::string widths;
  for (const char32_t c : kLatinLetters.letters) {
    widths += std::to_string(kLatinLetters.GlyphOf(c)) + " [" +
              std::to_string(testing::BarGlyphAdvance(kLatinLetters.BarsOf(c))) + "] ";
  }
  testing::TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                      "/Resources << /Font << /F1 10 0 R >> >> /Contents 4 0 R >>");
  writer.AddStream(4, "<< >>", content);
  const testing::BarFontObjects font = testing::WriteBarType0Font(kLatinLetters, 10, widths);
  for (const auto& [number, body] : font.objects) writer.AddObject(number, body);
  for (const auto& [number, stream] : font.streams) {
    writer.AddStream(number, stream.first, stream.second);
  }
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

class ReflowLetterByLetterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(SCRYVA_TOOL_PATH).empty()) GTEST_SKIP() << "no scryva-tool";
  }
  // The column's lines as placed (`reflow --text`), after the tool's status and height lines;
  // each line as the column shows it, from the left.
  std::string Placed(const std::string& bytes, int width) {
    const std::string out = testing::RunToolOnBytes(
        scratch_, SCRYVA_TOOL_PATH, "reflow", bytes,
        " 1 --width " + std::to_string(width) + " --dpi 72 --text");
    const size_t height = out.find("height:");
    const size_t first = height == std::string::npos ? height : out.find('\n', height);
    return first == std::string::npos ? out : out.substr(first + 1);
  }
  testing::ScratchDirectory scratch_;
};

std::string ShownLines(const std::vector<std::u32string>& lines) {
  std::string out;
  for (const std::u32string& line : lines) out += testing::Utf8(testing::SeenOrder(line)) + "\n";
  return out;
}

TEST_F(ReflowLetterByLetterTest, HebrewPlacedLetterByLetterWrapsBetweenWords) {
  // "amiti ha-medina": 52.4 and 97.6 points wide, 6 points apart.
  const std::vector<std::u32string> page = {
      U"\u05D0\u05DE\u05D9\u05EA\u05D9 \u05D4\u05DE\u05D3\u05D9\u05E0\u05D4"};
  const std::string letters = testing::WriteRightToLeftBarPage(
      kHebrewLetters, page, RightToLeftDrawing::kLetterByLetterFromTheRight, 20);
  const std::string words = testing::WriteRightToLeftBarPage(
      kHebrewLetters, page, RightToLeftDrawing::kWordByWordFromTheRight, 20);
  const std::u32string amiti = U"\u05D0\u05DE\u05D9\u05EA\u05D9";
  const std::u32string medina = U"\u05D4\u05DE\u05D3\u05D9\u05E0\u05D4";
  const struct {
    int width;
    std::string lines;
  } cases[] = {
      {200, ShownLines(page)},
      // A line of 114 points holds either word, not both.
      {130, ShownLines({amiti, medina})},
      // 94 points: the wider word is cut at the column's edge.
      {110, ShownLines({amiti, medina.substr(0, 5), medina.substr(5)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(Placed(letters, c.width), c.lines);
    EXPECT_EQ(Placed(words, c.width), c.lines);
  }
}

TEST_F(ReflowLetterByLetterTest, LatinPlacedLetterByLetterWrapsBetweenWords) {
  // "air era": 32 and 29.2 points wide, letters kerned half a point apart.
  const std::string bytes = WriteLatinLetterPage({U"air", U"era"}, 0.5);
  const struct {
    int width;
    std::string lines;
  } cases[] = {
      {120, "air era\n"},
      // A line of 50 points holds either word, not both.
      {66, "air\nera\n"},
      // 20 points: each word is cut at the column's edge.
      {36, "ai\nr\ne\nr\na\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(Placed(bytes, c.width), c.lines);
  }
}

}  // namespace
}  // namespace scryva
