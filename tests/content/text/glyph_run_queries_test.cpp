// What text consumers read of a glyph run: device boxes before and after a layout moved its
// segments, points of a string's glyphs, and the font's identity.

#include <gtest/gtest.h>

#include <vector>

#include "colour/document_color_context.h"
#include "content/render/type3_glyph_render.h"
#include "content/text/glyph_run.h"
#include "content/text/type3_font.h"
#include "fonts/font_cache.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/content/content_test_document.h"
#include "tests/support/engine_scope.h"

namespace scryva {
namespace {

using testing::ContentTestDocument;
using testing::PageSpec;

constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536); }

TextArrayElement String(const char* text) {
  TextArrayElement e;
  e.type = TextArrayElement::kString;
  e.bytes = reinterpret_cast<const uint8_t*>(text);
  e.length = static_cast<uint32_t>(std::char_traits<char>::length(text));
  return e;
}

TextArrayElement Number(double n) {
  TextArrayElement e;
  e.number = F(n);
  return e;
}

// Helvetica at 10 points with Tm at (100, 700), in a run whose matrix scales by 2: "AB", a
// move of one em to the right, then "C".
class GlyphRunQueriesTest : public ::testing::Test {
 protected:
  template <class Body>
  void WithRun(const Body& body) {
    EngineContext& ctx = engine.Context();
    testing::RunInEngine(ctx, [&] {
      PageSpec spec;
      spec.objects[5] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
      ContentTestDocument document(ctx, spec);
      FontCache fonts(ctx, FontResources{});
      DocumentColorContext colors;
      GraphicsState state(ctx, kIdentityMatrix, IntRect{0, 0, 0, 0}, &colors);
      state.font = LookupCachedFont(fonts, document.Document().GetObject(PdfReference{5, 0}),
                                    MakeType3Font);
      state.font_size = F(10);
      Arena& arena = ctx.CurrentTask().TransientArena();
      ArenaCheckpoint checkpoint(arena);
      FixedMatrix tm{kFixedOne, 0, 0, kFixedOne, F(100), F(700)};
      const FixedMatrix doubled{2 * kFixedOne, 0, 0, 2 * kFixedOne, 0, 0};
      GlyphRun run(arena, state, doubled, tm);
      const TextArrayElement elements[] = {String("AB"), Number(-1000), String("C")};
      TextBoundsRecord record;
      const std::vector<uint8_t> packed = PackTextArray(elements);
      run.AppendPositioned(PackedTextArray(packed.data(), packed.size(), 3), tm, record);
      GlyphRun again(arena, state, doubled, tm);
      EXPECT_EQ(run.FontKey(), again.FontKey());
      EXPECT_NE(run.FontKey(), 0u);
      body(ctx, run);
    });
  }
  testing::TestEngine engine;
};

TEST_F(GlyphRunQueriesTest, BoundsAndGlyphPoints) {
  WithRun([](EngineContext&, GlyphRun& run) {
    ASSERT_EQ(run.Count(), 3u);
    // C starts after A, B (6.67 each) and one em: 123.34 in user space, doubled.
    const FixedPoint c = run.GlyphDevicePoint(1, 0, 0, 1);
    EXPECT_NEAR(c.x / 65536.0, 2 * 123.34, 0.01);
    EXPECT_NEAR(c.y / 65536.0, 1400, 0.01);
    const FixedPoint end_of_b = run.GlyphDevicePoint(0, 1, 1, 1);
    EXPECT_NEAR(end_of_b.x / 65536.0, 2 * 113.34, 0.01);
    const FixedRect box = run.UserBounds();
    EXPECT_NEAR(box.x0 / 65536.0, 200, 0.01);
    EXPECT_NEAR(box.x1 / 65536.0, 2 * (123.34 + 7.22), 0.02);
    EXPECT_LT(box.y0, F(1400));
    EXPECT_GT(box.y1, F(1400));
    EXPECT_EQ(run.BaseBounds(), box);
    EXPECT_FALSE(run.Rebased());
  });
}

TEST_F(GlyphRunQueriesTest, RebaseMovesSegmentsAndKeepsTheBaseBounds) {
  WithRun([](EngineContext& ctx, GlyphRun& run) {
    const FixedRect before = run.UserBounds();
    ContentPosition at;
    at.operator_count = 4;
    const FixedMatrix scaled{2 * kFixedOne, 0, 0, 2 * kFixedOne, 0, 0};
    // Glyph 0 stays (a zero move), glyphs 1 and 2 move by 10 in the range's space, the
    // last through a matrix of its own that doubles the move; its count reaches past the run.
    const SegmentMove moves[] = {{kIdentityMatrix, 0, 0, 1},
                                 {kIdentityMatrix, F(10), 0, 1},
                                 {scaled, F(5), 0, 5}};
    ChunkedSequence<ContentRange> ranges(ctx, 4);
    ContentRange range;
    range.low = at;
    range.high = at;
    range.high.second_counter = 100;
    range.moves = moves;
    range.move_count = 3;
    ranges.PushBack(range);
    ContentPosition elsewhere = at;
    elsewhere.operator_count = 9;
    run.Rebase(ranges.begin(), ranges.end(), elsewhere);
    EXPECT_FALSE(run.Rebased());
    const FixedPoint a = run.At(0).origin;
    const FixedPoint b = run.At(1).origin;
    const FixedPoint c = run.At(2).origin;
    run.Rebase(ranges.begin(), ranges.end(), at);
    EXPECT_TRUE(run.Rebased());
    EXPECT_EQ(run.At(0).origin, a);
    EXPECT_EQ(run.At(1).origin.x, b.x + F(10));
    EXPECT_EQ(run.At(2).origin.x, c.x + F(10));
    EXPECT_TRUE(run.At(0).segment_start);
    EXPECT_TRUE(run.At(1).segment_start);
    EXPECT_TRUE(run.At(2).segment_start);
    EXPECT_EQ(run.BaseBounds(), before);
    EXPECT_EQ(run.UserBounds().x1, before.x1 + 2 * F(10));
  });
}

TEST_F(GlyphRunQueriesTest, ASingularRangeMatrixCannotMapAMove) {
  WithRun([](EngineContext& ctx, GlyphRun& run) {
    const SegmentMove moves[] = {{kIdentityMatrix, F(10), 0, 3}};
    ChunkedSequence<ContentRange> ranges(ctx, 4);
    ContentRange range;
    range.high.operator_count = 1;
    range.matrix = FixedMatrix{0, 0, 0, 0, 0, 0};
    range.moves = moves;
    range.move_count = 1;
    ranges.PushBack(range);
    const auto error = testing::CaptureError(
        ctx, [&] { run.Rebase(ranges.begin(), ranges.end(), ContentPosition{}); });
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->IsRuntime(kMalformed));
    const auto beyond = testing::CaptureError(ctx, [&] { run.GlyphDevicePoint(2, 0, 0, 1); });
    ASSERT_TRUE(beyond);
    EXPECT_TRUE(beyond->IsRuntime(kMalformed));
  });
}

}  // namespace
}  // namespace scryva
