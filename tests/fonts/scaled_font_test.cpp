#include "fonts/scaled_font.h"

#include <gtest/gtest.h>

#include "fonts/outline_scaled_font.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/fonts/programs/font_fixture.h"
#include "tests/support/cff_writer.h"
#include "tests/support/engine_scope.h"

namespace scryva::testing {
namespace {

constexpr Fixed U(double v) { return static_cast<Fixed>(v * 65536.0); }

// Glyph 1: a 500 x 500 unit square at (100.1, 0.1), just past whole pixels at 20 px per em;
// glyph 2: nothing at all. Without a FontBBox the box is [-0.25 -0.25 0.75 0.75]: one em.
Bytes SquareFont() {
  CffFixture fixture;
  fixture.glyphs = {{".notdef", 0, Cat({CsOp(14)})},
                 {"square", 0,
                  Cat({CsFixed(U(100.1)), CsFixed(U(0.1)), CsOp(21), CsInt(500), CsOp(6), CsInt(500), CsOp(7),
                       CsInt(-500), CsOp(6), CsOp(14)})},
                 {"empty", 0, Cat({CsOp(14)})}};
  return WriteCff(fixture);
}

class ScaledFontTest : public ::testing::Test {
 protected:
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  FontBytes bytes{ctx, SquareFont()};
};

TEST_F(ScaledFontTest, FontsBelowTwoHundredPixelsCacheTheirBitmaps) {
  RunInEngine(ctx, [&] {
    auto program = MakeCffProgram(ctx, bytes);
    const Fixed just_below = U(199.9);
    auto small = program->LookupScaledFont({just_below, 0, 0, just_below, 0, 0});
    EXPECT_TRUE(small->IsCacheable());
    ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
    GlyphBitmap* first = small->GetGlyphBitmap({1, 0}, {program.Get()});
    EXPECT_EQ(small->GetGlyphBitmap({1, 0}, {program.Get()}), first);
    EXPECT_EQ(small->CachedBitmapCount(), 1u);
    const Fixed at_limit = U(200);
    auto large = program->LookupScaledFont({at_limit, 0, 0, at_limit, 0, 0});
    EXPECT_FALSE(large->IsCacheable());
    large->GetGlyphBitmap({1, 0}, {program.Get()});
    EXPECT_EQ(large->CachedBitmapCount(), 0u);
  });
}

TEST_F(ScaledFontTest, InstancesAreFoundByTheLinearPartOfTheirMatrix) {
  RunInEngine(ctx, [&] {
    auto program = MakeCffProgram(ctx, bytes);
    auto a = program->LookupScaledFont({U(20), 0, 0, U(20), U(3), U(4)});
    auto b = program->LookupScaledFont({U(20), 0, 0, U(20), 0, 0});
    auto c = program->LookupScaledFont({U(20), 0, U(1), U(20), 0, 0});
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_NE(a.Get(), c.Get());
    EXPECT_EQ(program->CachedInstanceCount(), 2u);
  });
}

TEST_F(ScaledFontTest, SquareCoversItsPixelsAndPhasesShiftIt) {
  RunInEngine(ctx, [&] {
    auto program = MakeCffProgram(ctx, bytes);
    // 20 px per em, y up: the square spans x 2.0 to 12.0 and y 0.0 to 10.0, each a little
    // inside.
    auto scaled = program->LookupScaledFont({U(20), 0, 0, U(20), 0, 0});
    EXPECT_EQ(scaled->Oversampling(), (OversamplingPair{4, 1}));
    ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
    const GlyphBitmap* plain = scaled->GetGlyphBitmap({1, 0}, {program.Get()});
    EXPECT_EQ(plain->box, (IntRect{2, 0, 12, 10}));
    for (int y = 1; y < 9; ++y) {
      for (int x = 0; x < 9; ++x) ASSERT_EQ(plain->Coverage()[y * 10 + x], 255) << x << " " << y;
    }
    // Phase 3 of 4: 0.75 px to the right; the first column is a quarter covered.
    const GlyphBitmap* shifted = scaled->GetGlyphBitmap({1, MakePhaseWord(3, 0)}, {program.Get()});
    EXPECT_EQ(shifted->box, (IntRect{2, 0, 13, 10}));

    EXPECT_NEAR(shifted->Coverage()[5 * 11], 64, 17);
    EXPECT_EQ(shifted->Coverage()[5 * 11 + 1], 255);
    // Both bitmaps sit next to each other in the map: glyph first, then phase.
    const GlyphBitmap* walk = scaled->FirstCachedBitmap();
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->key, (GlyphKey{1, 0}));
    walk = ScaledFont::NextCachedBitmap(walk);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->key, (GlyphKey{1, 3}));
  });
}

TEST_F(ScaledFontTest, EmptyOutlinesGiveAnEmptyBox) {
  RunInEngine(ctx, [&] {
    auto program = MakeCffProgram(ctx, bytes);
    auto scaled = program->LookupScaledFont({U(20), 0, 0, U(-20), 0, 0});
    ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
    for (uint32_t glyph : {0u, 2u}) {
      const GlyphBitmap* bitmap = scaled->GetGlyphBitmap({glyph, 0}, {program.Get()});
      EXPECT_EQ(bitmap->box, IntRect{});
    }
  });
}

TEST(OversamplingTest, VerySmallGlyphsKeepSubPixelPhases) {
  struct Case {
    FixedMatrix m;
    OversamplingPair pair;
  };
  const Case cases[] = {
      {{U(20), 0, 0, U(-20), 0, 0}, {4, 1}}, {{U(28), 0, 0, U(28), 0, 0}, {2, 1}},
      {{U(32), 0, 0, U(32), 0, 0}, {1, 1}},  {{0, U(20), U(-20), 0, 0, 0}, {1, 4}},
      {{U(14), U(14), U(-14), U(14), 0, 0}, {1, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(OutlineOversamplingFactors(c.m), c.pair);
}

TEST(MatrixAreaScaleTest, OneNumberForTheSizeOfAMatrix) {
  EXPECT_EQ(MatrixAreaScale({U(2), 0, 0, U(2), 0, 0}), U(2));
  EXPECT_EQ(MatrixAreaScale({U(2), 0, 0, U(-2), 0, 0}), U(2));
  EXPECT_NEAR(MatrixAreaScale({0, U(2), U(-2), 0, 0, 0}), U(2), 300);
  EXPECT_NEAR(MatrixAreaScale({U(300), 0, 0, U(1200), 0, 0}), U(600), 0x1000);
}

}  // namespace
}  // namespace scryva::testing
