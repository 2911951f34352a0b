#include "fonts/sorted_glyph_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "fonts/standard_fonts.h"
#include "tests/support/engine_scope.h"

namespace scryva::testing {
namespace {

TEST(SortedGlyphNamesTest, FindsTheLaterOfEqualNamesAndSkipsUnnamedGlyphs) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    const char* const names[] = {".notdef", "B", "A", nullptr, "A", "space"};
    const auto sorted = MakeCounted<SortedGlyphNames>(ctx, ctx, names, 6);
    const struct {
      const char* name;
      int64_t glyph;
    } cases[] = {{"A", 4}, {"B", 1}, {".notdef", 0}, {"space", 5}, {"C", -1}, {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(sorted->Find(c.name), c.glyph) << c.name;
    // The names are copies: the caller's strings may go.
    EXPECT_NE(sorted->Names()[1], names[1]);
    EXPECT_STREQ(sorted->Names()[1], "B");
    EXPECT_EQ(sorted->Names()[3], nullptr);
    EXPECT_EQ(sorted->StandardIndexes()[4], StandardGlyphIndex("A"));
    EXPECT_EQ(sorted->StandardIndexes()[3], -1);
  });
}

// More fixed encodings than the program keeps resolved: each answer is still the encoding's
// own, however often the tables take turns.
TEST(SortedGlyphNamesTest, FixedEncodingsResolveAlikeWhenTheyTakeTurns) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    const CountedHandle<SortedGlyphNames> standard = LookupStandardGlyphNames(ctx);
    const std::vector<const char* const*> tables = {
        StandardEncodingNames().data(), EncodingGlyphNames(ctx, "WinAnsiEncoding").data(),
        EncodingGlyphNames(ctx, "MacRomanEncoding").data(),
        EncodingGlyphNames(ctx, "MacExpertEncoding").data(), SymbolEncodingNames().data()};
    for (int round = 0; round < 3; ++round) {
      for (const char* const* table : tables) {
        uint32_t expected[256];
        AssignGlyphsByName(expected, [&](const char* name) { return standard->Find(name); }, table);
        const uint32_t* resolved = standard->GlyphsOfFixedEncoding(table);
        EXPECT_EQ(std::memcmp(resolved, expected, sizeof(expected)), 0) << "round " << round;
      }
    }
    // Sorted once per engine.
    EXPECT_EQ(LookupStandardGlyphNames(ctx).Get(), standard.Get());
  });
}

}  // namespace
}  // namespace scryva::testing
