// Text drawn through the page renderer with real fonts (a standard font and an embedded
// TrueType file), probed pixel by pixel: advances, render modes, clips and the faults that
// text showing guards against.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/memory_limits.h"
#include "tests/content/content_test_document.h"
#include "tests/content/render/rendered_page.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::PageSpec;

constexpr int32_t kWidth = 200;
constexpr int32_t kHeight = 100;

// The page drawn through a font cache at 72 dpi over a 200 x 100 picture whose top left is
// user (0, 100), every glyph drawn however small; grey text is probed by its green channel.
class TextPage : public testing::RenderedPage {
 public:
  TextPage(EngineContext& ctx, const PageSpec& spec, int renders = 1)
      : RenderedPage(ctx, spec,
                     {.width = kWidth,
                      .height = kHeight,
                      .font_cache = true,
                      .small_text_threshold = 0,
                      .renders = renders}) {}

  // The green byte of the pixel under user point (x, y).
  int Grey(int32_t x, int32_t y) const { return User(x, y).g; }
  // The leftmost and one past the rightmost column holding ink darker than `limit`.
  std::pair<int, int> InkColumns(int limit = 128) const {
    const Box ink = InkBox(limit);
    return {ink.left, ink.right};
  }
  // The topmost and one past the bottommost picture row holding ink darker than `limit`.
  std::pair<int, int> InkRows(int limit = 128) const {
    const Box ink = InkBox(limit);
    return {ink.top, ink.bottom};
  }
  int InkPixels(int limit = 128) const {
    int n = 0;
    for (const testing::Rgb& p : pixels) n += p.g < limit;
    return n;
  }

 private:
  // Picture columns left..right and rows top..bottom (ends excluded); empty, left past right
  // and top past bottom, where nothing is darker than `limit`.
  struct Box {
    int left, top, right, bottom;
  };
  Box InkBox(int limit) const {
    Box ink{kWidth, kHeight, 0, 0};
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        if (At(x, y).g < limit) {
          ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                 std::max(ink.bottom, y + 1)};
        }
      }
    }
    return ink;
  }
};

PageSpec Helvetica(const std::string& content) {
  PageSpec spec;
  spec.resources = "<< /Font << /F1 5 0 R >> /ExtGState << /Half << /ca 0.5 /TK false >> /HalfK << /ca 0.5 >> >> >>";
  spec.objects[5] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  spec.content = content;
  return spec;
}

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream data;
  data << in.rdbuf();
  return data.str();
}

class TextRenderTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  testing::TestEngine engine;
};

TEST_F(TextRenderTest, FourCapitalsSpanThreeMoreAdvancesThanOne) {
  // Helvetica's H is 0.722 em: at 12 points each further H starts 8.664 pixels on.
  const TextPage one(ctx(), Helvetica("BT /F1 12 Tf 10 40 Td (H) Tj ET"));
  const TextPage four(ctx(), Helvetica("BT /F1 12 Tf 10 40 Td (HHHH) Tj ET"));
  ASSERT_FALSE(one.error);
  ASSERT_FALSE(four.error);
  const auto [lo1, hi1] = one.InkColumns();
  const auto [lo4, hi4] = four.InkColumns();
  ASSERT_LT(lo1, hi1) << "nothing painted";
  EXPECT_NEAR(lo1, 10, 2);
  EXPECT_EQ(lo1, lo4);
  EXPECT_NEAR((hi4 - lo4) - (hi1 - lo1), 3 * 8.664, 1.0);
  // The glyph stands on the baseline: user rows 40..48 (cap height 0.718 em) carry ink.
  EXPECT_LT(one.Grey(lo1, 42), 128);
  EXPECT_GT(one.Grey(lo1, 38), 200);
}

TEST_F(TextRenderTest, EmbeddedTrueTypeFourCapitalsSpanThreeAdvances) {
  const std::string program = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (program.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  const auto spec = [&](const std::string& text) {
    PageSpec s;
    s.resources = "<< /Font << /F1 5 0 R >> >>";
    s.objects[5] =
        "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 72 /LastChar 72 "
        "/Widths [752] /FontDescriptor 6 0 R >>";
    s.objects[6] =
        "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 "
        "1232] /ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 "
        "7 0 R >>";
    s.streams[7] = {"<< >>", program};
    s.content = "BT /F1 12 Tf 10 40 Td (" + text + ") Tj ET";
    return s;
  };
  const TextPage one(ctx(), spec("H"));
  const TextPage four(ctx(), spec("HHHH"));
  ASSERT_FALSE(one.error);
  ASSERT_FALSE(four.error);
  const auto [lo1, hi1] = one.InkColumns();
  const auto [lo4, hi4] = four.InkColumns();
  ASSERT_LT(lo1, hi1) << "nothing painted";
  EXPECT_NEAR((hi4 - lo4) - (hi1 - lo1), 3 * 0.752 * 12, 1.0);
}

TEST_F(TextRenderTest, ArrayAdjustmentOfMinusThousandMovesOneEm) {
  // -1000 adds one em: the second H starts 12 + 8.664 pixels after the first.
  const TextPage plain(ctx(), Helvetica("BT /F1 12 Tf 10 40 Td [(HH)] TJ ET"));
  const TextPage spaced(ctx(), Helvetica("BT /F1 12 Tf 10 40 Td [(H) -1000 (H)] TJ ET"));
  ASSERT_FALSE(spaced.error);
  const auto [lo, hi] = plain.InkColumns();
  const auto [slo, shi] = spaced.InkColumns();
  EXPECT_EQ(lo, slo);
  EXPECT_NEAR(shi - hi, 12, 1);
}

TEST_F(TextRenderTest, PositionsBeyondTheNumberRangeStayBeyondIt) {
  // Each moves the pen past 32767 units before the last H: it must stay there, off the page,
  // rather than wrap round to a position on it (x 36 with the spacing; x 16.8 with the 250
  // adjustments of 262.14 units each, 65535 units in all).
  std::string adjustments;
  for (int i = 0; i < 250; ++i) adjustments += " -21845";
  const std::string cases[] = {
      "BT /F1 12 Tf 21845.33 Tc 10 40 Td (HHHH) Tj ET",
      "BT /F1 12 Tf 10 40 Td [(H)" + adjustments + " (H)] TJ ET",
  };
  const TextPage one(ctx(), Helvetica("BT /F1 12 Tf 10 40 Td (H) Tj ET"));
  for (const std::string& content : cases) {
    SCOPED_TRACE(content.substr(0, 40));
    const TextPage page(ctx(), Helvetica(content));
    ASSERT_FALSE(page.error);
    EXPECT_EQ(page.InkColumns(), one.InkColumns());
  }
}

TEST_F(TextRenderTest, TextTooSmallToReadIsOneBarAndNothingElse) {
  // Ten one-point glyphs: a grey bar along the baseline, x 10..17. The bar's mask holds just
  // the bar's box; the page around it was once painted through the mask beyond its bytes,
  // covering it with the contents of the heap.
  const testing::RenderedPage page(
      ctx(), Helvetica("BT /F1 1 Tf 10 40 Td (HHHHHHHHHH) Tj ET"),
      {.width = kWidth, .height = kHeight, .font_cache = true, .small_text_threshold = 2});
  ASSERT_FALSE(page.error);
  int near_bar = 0, elsewhere = 0;
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      if (testing::RenderedPage::IsWhite(page.User(x, y))) continue;
      ++(x >= 9 && x <= 18 && y >= 38 && y <= 41 ? near_bar : elsewhere);
    }
  }
  EXPECT_GT(near_bar, 0);
  EXPECT_EQ(elsewhere, 0);
}

struct WritingCase {
  const char* encoding;
  const char* shown;  // the TJ array
  double right;       // how much further right the ink ends than one glyph's, in pixels
  double down;        // how much further down the ink ends than one glyph's, in pixels
};

TEST_F(TextRenderTest, VerticalWritingStacksGlyphsDownAndAdjustmentsMoveAgainstTheAdvance) {
  // An embedded TrueType H (gid 43, 0.752 em wide, ink 0..0.729 em high) as a two-byte CID
  // font at 20 points. Across, the second H starts 15.04 pixels right; down, the default
  // vertical advance is one em, so it starts 20 pixels lower. A number in the array is taken
  // off the pen along the text axes, left across and down a column: -1000 adds one em across
  // but takes one em back up the column, putting both Hs in one place; 1000 adds one em down.
  const std::string program = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (program.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  const auto spec = [&](const std::string& encoding, const std::string& shown) {
    PageSpec s;
    s.resources = "<< /Font << /F1 5 0 R >> >>";
    s.objects[5] = "<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /" +
                   encoding + " /DescendantFonts [8 0 R] >>";
    s.objects[8] =
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans /CIDSystemInfo << "
        "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 6 0 R "
        "/CIDToGIDMap /Identity /DW 752 >>";
    s.objects[6] =
        "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 "
        "1232] /ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 "
        "7 0 R >>";
    s.streams[7] = {"<< >>", program};
    s.content = "BT /F1 20 Tf 60 80 Td [" + shown + "] TJ ET";
    return s;
  };
  const WritingCase cases[] = {
      {"Identity-H", "<002B> <002B>", 15.04, 0},
      {"Identity-H", "<002B> -1000 <002B>", 35.04, 0},
      {"Identity-V", "<002B> <002B>", 0, 20},
      {"Identity-V", "<002B> -1000 <002B>", 0, 0},
      {"Identity-V", "<002B> 1000 <002B>", 0, 40},
  };
  for (const WritingCase& c : cases) {
    SCOPED_TRACE(std::string(c.encoding) + " [" + c.shown + "]");
    const TextPage one(ctx(), spec(c.encoding, "<002B>"));
    const TextPage two(ctx(), spec(c.encoding, c.shown));
    ASSERT_FALSE(one.error);
    ASSERT_FALSE(two.error);
    const auto [left, right] = one.InkColumns();
    const auto [top, bottom] = one.InkRows();
    ASSERT_LT(left, right) << "nothing painted";
    const auto [left2, right2] = two.InkColumns();
    const auto [top2, bottom2] = two.InkRows();
    EXPECT_NEAR(left2, left, 1);
    EXPECT_NEAR(top2, top, 1);
    EXPECT_NEAR(right2 - right, c.right, 1);
    EXPECT_NEAR(bottom2 - bottom, c.down, 1);
  }
  // Down the column the pen is the glyph's top centre, 0.88 em above its baseline: the H's
  // ink starts 7.52 - 1.96 pixels left of the pen and ends 17.6 - 14.58 pixels below it.
  const TextPage across(ctx(), spec("Identity-H", "<002B>"));
  const TextPage down(ctx(), spec("Identity-V", "<002B>"));
  EXPECT_NEAR(across.InkColumns().first, 60 + 1.96, 1);
  EXPECT_NEAR(across.InkRows().second, kHeight - 80, 1);
  EXPECT_NEAR(down.InkColumns().first, 60 - 7.52 + 1.96, 1);
  EXPECT_NEAR(down.InkRows().first, kHeight - 80 + 17.6 - 14.58, 1);
}

struct ModeCase {
  const char* name;
  const char* content;
  bool inked;  // the glyph's stem is dark
  bool rect;   // the rectangle drawn after ET shows at (100, 80)
};

TEST_F(TextRenderTest, RenderModesPaintAndClipAsTheyName) {
  const ModeCase cases[] = {
      {"fill", "BT /F1 40 Tf 10 30 Td (H) Tj ET", true, true},
      // A wide stroke covers the stem's middle too.
      {"stroke", "BT /F1 40 Tf 1 Tr 4 w 10 30 Td (H) Tj ET", true, true},
      {"invisible", "BT /F1 40 Tf 3 Tr 10 30 Td (H) Tj ET", false, true},
      // Mode 7 paints nothing and clips the rest of the range to the glyph: the rectangle
      // over the whole page shows only inside the H.
      {"clip", "q BT /F1 40 Tf 7 Tr 10 30 Td (H) Tj ET 0 g 0 0 200 100 re f", true, false},
      // Spaces in a clipping mode clip everything away.
      {"clip spaces", "q BT /F1 40 Tf 7 Tr 10 30 Td (  ) Tj ET 0 g 0 0 200 100 re f", false,
       false},
      // The clip ends with its saved state.
      {"clip ends", "q BT /F1 40 Tf 7 Tr 10 30 Td (H) Tj ET Q 0 g 90 70 20 20 re f", false,
       true},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string content = c.content;
    const std::string name = c.name;
    if (name.rfind("clip", 0) != 0) content += " 0 g 90 70 20 20 re f";
    if (name == "clip" || name == "clip spaces") content += " Q";
    const TextPage page(ctx(), Helvetica(content));
    ASSERT_FALSE(page.error);
    // The H's left stem at 40 points spans x 10+3.3 .. 10+7 (0.083..0.175 em).
    EXPECT_EQ(page.Grey(15, 45) < 100, c.inked) << page.Grey(15, 45);
    EXPECT_EQ(page.Grey(100, 80) < 100, c.rect) << page.Grey(100, 80);
    // Between the stems, below the bar, nothing.
    EXPECT_GT(page.Grey(20, 35), 200);
  }
}

TEST_F(TextRenderTest, InvisibleTextStillAdvances) {
  const TextPage page(ctx(), Helvetica("BT /F1 12 Tf 10 40 Td 3 Tr (HH) Tj 0 Tr (H) Tj ET"));
  const auto [lo, hi] = page.InkColumns();
  EXPECT_NEAR(lo, 10 + 2 * 8.664, 2);
}

TEST_F(TextRenderTest, SecondRenderSkipsWithTheRecordedBoxAndKeepsTheTextPosition) {
  // The first string lies outside the page: the second render skips it by its recorded box, yet
  // the second string still starts where the first one ended.
  const std::string content = "BT /F1 12 Tf -100 40 Td (HHHHHHHHHH) Tj [-2000 (H)] TJ ET";
  const TextPage once(ctx(), Helvetica(content));
  const TextPage twice(ctx(), Helvetica(content), 2);
  EXPECT_EQ(once.InkColumns(), twice.InkColumns());
  // The H's stem starts 0.079 em after its origin.
  EXPECT_NEAR(twice.InkColumns().first, -100 + 10 * 8.664 + 24 + 0.95, 1.5);
}

TEST_F(TextRenderTest, ThinStrokeOfTheFillColourAddsNothing) {
  // Mode 2 with equal colours and a 0.05 line paints exactly the fill.
  const TextPage fill(ctx(), Helvetica("BT /F1 30 Tf 10 30 Td (H) Tj ET"));
  const TextPage both(ctx(), Helvetica("BT /F1 30 Tf 2 Tr 0.05 w 10 30 Td (H) Tj ET"));
  const TextPage wide(ctx(), Helvetica("BT /F1 30 Tf 2 Tr 3 w 10 30 Td (H) Tj ET"));
  EXPECT_EQ(fill.pixels, both.pixels);
  EXPECT_GT(wide.InkPixels(), fill.InkPixels());
}

TEST_F(TextRenderTest, HalfAlphaWithoutKnockoutDarkensOverlaps) {
  // Two Hs drawn over each other by a 722 adjustment: glyph by glyph, the overlap is darker;
  // with knockout the run is one mask whose overlaps merge, painted once at half alpha.
  const TextPage apart(ctx(), Helvetica("/Half gs BT /F1 40 Tf 10 30 Td [(H) 722 (H)] TJ ET"));
  const TextPage merged(ctx(), Helvetica("/HalfK gs BT /F1 40 Tf 10 30 Td [(H) 722 (H)] TJ ET"));
  ASSERT_FALSE(apart.error);
  EXPECT_NEAR(apart.Grey(15, 45), 64, 4);
  EXPECT_NEAR(merged.Grey(15, 45), 128, 4);
}

TEST_F(TextRenderTest, SingularMatrixSkipsTheStrokeAndTheRestOfThePageDraws) {
  const TextPage page(ctx(),
                      Helvetica("q 0 0 0 0 0 0 cm BT /F1 30 Tf 1 Tr (H) Tj ET Q 0 g 90 70 20 20 re f"));
  EXPECT_FALSE(page.error);
  EXPECT_LT(page.Grey(100, 80), 100);
}

// A run of 100,000 glyphs, one Tj or one TJ of a kerned string a glyph, that enters the
// picture some 4,000 glyphs in and leaves it a few hundred later: drawn once and drawn again
// from the recorded box, it paints what the same glyphs in operations of 4,096 paint,
// and drawing it takes a few bytes a glyph, not a record of tens of bytes for every glyph at
// once.
TEST_F(TextRenderTest, ALongRunDrawsAsShortOnesInAFewBytesAGlyph) {
  constexpr size_t kGlyphs = 100'000;
  // Glyphs whose edges touch are painted together within one run and one over the other
  // across two: the short operations end where the long one's pieces end.
  constexpr size_t kShort = 4'096;
  const auto show = [](bool array, size_t first, size_t end) {
    std::string text;
    for (size_t i = first; i < end; ++i) {
      const char letter = "HIT"[i % 3];
      text += array ? "(" + std::string(1, letter) + ") -" + std::to_string(i % 5) + " "
                    : std::string(1, letter);
    }
    return array ? "[" + text + "] TJ " : "(" + text + ") Tj ";
  };
  for (const bool array : {false, true}) {
    SCOPED_TRACE(array ? "TJ" : "Tj");
    const std::string head = "BT /F1 2 Tf -4350 40 Td ";
    std::string shorts = head;
    for (size_t first = 0; first < kGlyphs; first += kShort) {
      shorts += show(array, first, std::min(first + kShort, kGlyphs));
    }
    const std::string one = head + show(array, 0, kGlyphs) + "ET";
    shorts += "ET";
    for (const int renders : {1, 2}) {
      uint64_t long_peak = 0;
      uint64_t short_peak = 0;
      testing::TestEngine long_engine;
      testing::TestEngine short_engine;
      // Every block counted, the large ones too.
      for (testing::TestEngine* each : {&long_engine, &short_engine}) {
        each->Context().Accountant().SetLimits(LimitsForHostBudget(uint64_t{1} << 30));
      }
      const testing::RenderedPageOptions options{.width = kWidth,
                                                 .height = kHeight,
                                                 .font_cache = true,
                                                 .small_text_threshold = 0,
                                                 .renders = renders};
      testing::RenderedPageOptions long_options = options;
      long_options.render_peak = &long_peak;
      testing::RenderedPageOptions short_options = options;
      short_options.render_peak = &short_peak;
      const testing::RenderedPage long_page(long_engine.Context(), Helvetica(one), long_options);
      const testing::RenderedPage short_page(short_engine.Context(), Helvetica(shorts),
                                             short_options);
      ASSERT_FALSE(long_page.error);
      ASSERT_FALSE(short_page.error);
      EXPECT_FALSE(short_page.AllWhite());
      EXPECT_TRUE(long_page.pixels == short_page.pixels) << "drawn differently in " << renders;
      EXPECT_LE(long_peak / kGlyphs, 8u) << "peak " << long_peak << " short " << short_peak;
    }
  }
}

TEST_F(TextRenderTest, UnusableFontNotifiesAndThePageGoesOn) {
  PageSpec spec;
  spec.resources = "<< /Font << /F1 5 0 R >> >>";
  spec.objects[5] = "<< /Type /Font /Subtype /Bogus /BaseFont /NoSuch >>";
  spec.content = "BT /F1 12 Tf 10 40 Td (H) Tj ET 0 g 90 70 20 20 re f";
  const TextPage page(ctx(), spec);
  EXPECT_FALSE(page.error);
  EXPECT_EQ(page.notifier.counts[2], 1);
  EXPECT_LT(page.Grey(100, 80), 100);
}

}  // namespace
}  // namespace scryva
