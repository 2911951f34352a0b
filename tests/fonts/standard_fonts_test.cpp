#include "fonts/standard_fonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/test_engine.h"

namespace scryva::testing {
namespace {

TEST(StandardFontsTest, NamesGiveTheirIndex) {
  const std::pair<const char*, int32_t> cases[] = {
      {"Courier", 0},         {"CourierNew,BoldItalic", 3}, {"Arial", 4},
      {"Helvetica-Bold", 5},  {"TimesNewRomanPSMT", 8},     {"Times-BoldItalic", 11},
      {"Symbol", 12},         {"ZapfDingbats", 13},         {"Helvetica-Narrow", 14},
      {"helvetica", 14},      {"", 14},
      // Office writers' names of the same faces.
      {"ArialMT", 4},         {"Arial-BoldMT", 5},          {"Arial-ItalicMT", 6},
      {"Arial-BoldItalicMT", 7}, {"Arial-ItalicMT,Italic", 6}, {"TimesNewRomanPS-BoldMT", 9},
      {"TimesNewRomanPS-ItalicMT", 10}, {"TimesNewRomanPS-BoldItalicMT", 11},
      {"CourierNewPSMT", 0},  {"CourierNewPS-BoldMT", 1},   {"Times", 8},
      // Other faces of those families are fonts of their own.
      {"ArialNarrow", 14},    {"ArialBlack,Bold", 14},      {"Arial-Black", 14},
      {"TimesTen-Roman", 14}, {"ArialUnicodeMS", 14},       {"Couriers", 14},
  };
  for (const auto& [name, index] : cases) EXPECT_EQ(StandardFontIndex(name), index) << name;
}

TEST(StandardFontsTest, TheStandardOrderEndsWithEuro) {
  const auto names = StandardGlyphNames();
  ASSERT_EQ(names.size(), 230u);
  EXPECT_STREQ(names[0], ".notdef");
  EXPECT_STREQ(names[1], "space");
  EXPECT_STREQ(names[228], "zcaron");
  EXPECT_STREQ(names[229], "Euro");
  for (int32_t i = 0; i < 230; ++i) EXPECT_EQ(StandardGlyphIndex(names[i]), i) << names[i];
  EXPECT_EQ(StandardGlyphIndex("universal"), -1);
}

TEST(StandardFontsTest, HelveticaWidthsReadBack) {
  const auto helvetica = StandardFontWidths(4);
  EXPECT_EQ(helvetica[0], 278);   // .notdef takes the space width
  EXPECT_EQ(helvetica[1], 278);
  EXPECT_EQ(helvetica[3], 355);   // quotedbl
  EXPECT_EQ(helvetica[6], 889);   // percent
  EXPECT_EQ(helvetica[33], 1015); // at
  // Oblique shares the table; ZapfDingbats and unknown names fall back to it.
  EXPECT_EQ(StandardFontWidths(6).data(), helvetica.data());
  EXPECT_EQ(StandardFontWidths(13).data(), helvetica.data());
  EXPECT_EQ(StandardFontWidths(-1).data(), helvetica.data());
  EXPECT_EQ(StandardFontWidths(2)[100], 600);
  EXPECT_EQ(SymbolGlyphWidth("universal"), 713);
  EXPECT_EQ(SymbolGlyphWidth("A"), -1);
}

TEST(StandardFontsTest, EveryStandardNameHasAWidthInEveryTable) {
  for (int32_t index = 0; index <= 11; ++index) {
    const auto widths = StandardFontWidths(index);
    for (int32_t glyph = 0; glyph < 230; ++glyph) {
      EXPECT_GT(widths[glyph], 0) << index << " " << StandardGlyphNames()[glyph];
      EXPECT_LT(widths[glyph], 1100) << index << " " << StandardGlyphNames()[glyph];
    }
  }
  // Bold and italic faces are their own tables.
  EXPECT_EQ(StandardFontWidths(8)[66], 444);  // a
  EXPECT_EQ(StandardFontWidths(9)[66], 500);
}

TEST(StandardFontsTest, EncodingsFollowTheirTables) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  const auto win = EncodingGlyphNames(ctx, "WinAnsiEncoding");
  for (int code : {127, 129, 141, 143, 144, 157}) EXPECT_STREQ(win[code], "bullet") << code;
  EXPECT_STREQ(win[160], "space");
  EXPECT_STREQ(win[173], "hyphen");
  EXPECT_STREQ(win[128], "Euro");
  EXPECT_STREQ(win[39], "quotesingle");
  EXPECT_EQ(win[31], nullptr);
  EXPECT_EQ(EncodingGlyphNames(ctx, "PDFDocEncoding").data(), win.data());
  const auto mac = EncodingGlyphNames(ctx, "MacRomanEncoding");
  EXPECT_STREQ(mac[0xCA], "space");
  EXPECT_STREQ(mac[0xDB], "currency");
  EXPECT_STREQ(mac[0x80], "Adieresis");
  EXPECT_EQ(mac[0xF0], nullptr);
  const auto expert = EncodingGlyphNames(ctx, "MacExpertEncoding");
  EXPECT_STREQ(expert[0x61], "Asmall");
  EXPECT_STREQ(expert[0x30], "zerooldstyle");
  EXPECT_EQ(expert[0x41], nullptr);
  const auto standard = StandardEncodingNames();
  EXPECT_STREQ(standard[39], "quoteright");
  EXPECT_EQ(standard[128], nullptr);
  EXPECT_STREQ(SymbolEncodingNames()[34], "universal");
  EXPECT_RUNTIME_ERROR(ctx, EncodingGlyphNames(ctx, "StandardEncoding"), 2);
  EXPECT_TRUE(IsStandardEncodingName("PDFDocEncoding"));
  EXPECT_FALSE(IsStandardEncodingName("StandardEncoding"));
}

TEST(StandardFontsTest, MetricsOfTheTwelveLatinFonts) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  EXPECT_EQ(StandardMetrics(ctx, 7).flags, 262240u);
  EXPECT_EQ(StandardMetrics(ctx, 7).italic_angle, -12);
  EXPECT_EQ(StandardMetrics(ctx, 9).stem_v, 139);
  EXPECT_RUNTIME_ERROR(ctx, StandardMetrics(ctx, 12), 2);
}

}  // namespace
}  // namespace scryva::testing
