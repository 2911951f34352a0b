// The vertical layout that closes a reflowed page: lines moved to the next screen with their
// offsets and link boxes, touching link boxes merged, offsets returned to their run's frame,
// duplicated shows placed like their original, and the groups sorted for the renderer.

#include "document/reflow/reflow_pagination.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "document/reflow/glyph_placement_group.h"
#include "document/reflow/reflow_line_builder.h"
#include "document/reflow/reflowed_page.h"
#include "tests/document/reflow/layout_doubles.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::Fx;
using testing::Glyph;
using testing::RecordingElement;
using testing::RecordingFigure;

ContentPosition At(uint32_t op, uint32_t glyph = 0) { return {0, op, 0, glyph, 0, false}; }

class ReflowPaginationTest : public ::testing::Test {
 protected:
  ReflowedPageHandle MakePage(Fixed reflow_height, std::vector<std::optional<FixedRect>> links = {}) {
    ReflowPlacement placement;
    placement.reflow_width = Fx(110);
    placement.reflow_height = reflow_height;
    return MakeCounted<ReflowedPage>(engine.Context(), engine.Context(), placement,
                                     std::span<const std::optional<FixedRect>>(links));
  }

  testing::TestEngine engine;
};

// --- Line moves over line records given directly: one text group, one offset entry per line.

struct LineCase {
  const char* name;
  Fixed screen;
  Fixed height;
  std::vector<int64_t> tops;
  std::vector<int64_t> heights;
  // How far each line's content moves, and the page's height afterwards.
  std::vector<Fixed> moves;
  Fixed new_height;
};

TEST_F(ReflowPaginationTest, LinesMoveToTheNextScreen) {
  const int64_t u = kFixedOne;
  const int64_t three = 3 * u;
  std::vector<int64_t> twelve_tops;
  for (int i = 0; i < 12; ++i) twelve_tops.push_back(-12 * i * u);
  std::vector<int64_t> ten_tops(twelve_tops.begin(), twelve_tops.begin() + 10);
  const LineCase cases[] = {
      {"lines 12 high: the ninth straddles -100, moves onto it, and the rest follow",
       Fx(100), Fx(149), twelve_tops, std::vector<int64_t>(12, 12 * u),
       {0, 0, 0, 0, 0, 0, 0, 0, Fx(-4), Fx(-4), Fx(-4), Fx(-4)}, Fx(153)},
      {"a line taller than a screen stays, and the next is not lifted over it",
       Fx(100), Fx(315), {0, -12 * u, -262 * u, -274 * u, -286 * u, -298 * u},
       {12 * u, 250 * u, 12 * u, 12 * u, 12 * u, 12 * u},
       {0, 0, 0, 0, 0, Fx(-2)}, Fx(317)},
      {"a line exactly one screen high moves whole",
       Fx(100), Fx(122), {0, -17 * u}, {12 * u, 100 * u}, {0, Fx(-83)}, Fx(205)},
      {"screens from the bottom: a line lifts onto its boundary, the column drops a screen",
       Fx(-100), Fx(125), ten_tops, std::vector<int64_t>(10, 12 * u),
       {Fx(-89), Fx(-89), Fx(-89), Fx(-100), Fx(-100), Fx(-100), Fx(-100), Fx(-100), Fx(-100),
        Fx(-100)},
       Fx(225)},
      {"screens from the bottom: the drop covers the first line's overhang exactly",
       -static_cast<Fixed>(three), 0, {three + 1}, {1}, {static_cast<Fixed>(-2 * three)},
       static_cast<Fixed>(2 * three)},
      {"screens from the bottom: a tall line stays and nothing sinks into it",
       Fx(-100), Fx(279), {0, -12 * u, -262 * u}, {12 * u, 250 * u, 12 * u}, {0, 0, 0},
       Fx(279)},
      {"sums past the 16.16 range: a line at the bottom of the range moves one unit",
       0x7FFF0000, kFixedMax, {0, -0x7FFE0000LL}, {12 * u, 0x30000},
       {0, Fx(-1)}, kFixedMax},
      {"no screens: nothing moves",
       0, Fx(50), {0, -12 * u}, {12 * u, 12 * u}, {0, 0}, Fx(50)},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::RunInEngine(engine.Context(), [&] {
      ReflowedPageHandle page = MakePage(c.screen);
      TextGroupElement& group = NewTextGroup(*page, At(1), kIdentityMatrix, kIdentityMatrix);
      for (size_t i = 0; i < c.tops.size(); ++i) {
        group.AddGlyphOffset(At(1, static_cast<uint32_t>(i)), {0, 0}, {0, 0}, true);
        page->AddLineRecord(0, i, c.tops[i], c.heights[i]);
      }
      page->height = c.height;
      PaginateReflowedPage(*page);
      ASSERT_EQ(group.EntryCount(), c.moves.size());
      for (size_t i = 0; i < c.moves.size(); ++i) {
        EXPECT_EQ(group.Moves()[i].dy, c.moves[i]) << "line " << i;
      }
      EXPECT_EQ(page->height, c.new_height);
      EXPECT_EQ(page->line_records.IsEmpty(), c.screen != 0);
    });
  }
}

TEST_F(ReflowPaginationTest, ContentBeforeTheFirstLineDropsWithTheColumn) {
  testing::RunInEngine(engine.Context(), [&] {
    ReflowedPageHandle page = MakePage(Fx(-100), {FixedRect{0, 0, Fx(50), Fx(50)}});
    // A group placed before any line record, with a link box of its own.
    TextGroupElement& before = NewTextGroup(*page, At(1), kIdentityMatrix, kIdentityMatrix);
    before.AddGlyphOffset(At(1), {0, 0}, {0, 0}, true);
    page->AddLinkBox(0, kIdentityMatrix, {0, Fx(10), Fx(10), Fx(20)}, 0);
    TextGroupElement& lines = NewTextGroup(*page, At(2), kIdentityMatrix, kIdentityMatrix);
    for (int i = 0; i < 10; ++i) {
      lines.AddGlyphOffset(At(2, static_cast<uint32_t>(i)), {0, 0}, {0, 0}, true);
      page->AddLineRecord(1, static_cast<size_t>(i), -12 * i * kFixedOne, 12 * kFixedOne);
    }
    page->height = Fx(125);
    PaginateReflowedPage(*page);
    EXPECT_EQ(lines.Moves()[9].dy, Fx(-100));
    EXPECT_EQ(before.Moves()[0].dy, Fx(-100));
    const ReflowLinkRecord& link = page->LinkRecordAt(0);
    ASSERT_EQ(link.boxes.Size(), 1u);
    EXPECT_EQ(link.boxes[0].y0, Fx(-90));
  });
}

// --- Lines built by the line builder, their glyphs placed through a text group.

TEST_F(ReflowPaginationTest, LinesOfTheBuilderAndTheirLinksMoveTogether) {
  testing::RunInEngine(engine.Context(), [&] {
    // Annots [link, widget, link]; the glyphs meet the third.
    ReflowedPageHandle page =
        MakePage(Fx(100), {FixedRect{Fx(-1000), Fx(-1000), Fx(1000), Fx(1000)}, std::nullopt,
                           FixedRect{Fx(-1000), Fx(-1000), Fx(1000), Fx(1000)}});
    ReflowLineBuilder& builder = PushLineBuilder(*page);
    TextGroupElement& group = NewTextGroup(*page, At(1), kIdentityMatrix, kIdentityMatrix);
    std::deque<RecordingElement> elements;
    const std::vector<int32_t> links{2};
    for (uint32_t i = 0; i < 12; ++i) {
      RecordingElement& e = elements.emplace_back(Glyph(60, 10, 2));
      e.on_place = [&, i](RecordingElement& placed) {
        const testing::Placement& p = placed.places.back();
        group.PlaceGlyph({At(1, i), {0, 0}, 0, links}, p.x, p.y, p.new_entry, placed.spec.width,
                         placed.spec.ascent, placed.spec.descent, placed.line_start,
                         placed.line_ascent, placed.line_descent);
      };
      builder.AddElement(e);
    }
    FinishReflowLayout(*page);
    ASSERT_EQ(page->groups.Count(), 1u);
    const ContentRange& range = *page->groups.begin();
    ASSERT_EQ(range.move_count, 12u);
    // The first glyph lands through the group matrix; the others by their offsets, the ninth
    // and later one screen boundary lower.
    EXPECT_EQ(range.matrix.ty, Fx(-10));
    for (uint32_t i = 1; i < 12; ++i) {
      EXPECT_EQ(range.moves[i].dy, Fx(-12.0 * i - (i >= 8 ? 4 : 0))) << i;
    }
    EXPECT_EQ(page->height, Fx(153));
    // The glyph boxes of the link stack into one column, the gap of 4 at the boundary
    // bridged; its foot moved with the last line.
    const ReflowLinkRecord& link = page->LinkRecordAt(2);
    ASSERT_EQ(link.boxes.Size(), 1u);
    EXPECT_EQ(link.boxes[0], (FixedRect{Fx(5), Fx(-148), Fx(65), 0}));
    EXPECT_TRUE(link.line_indexes.IsEmpty());
    EXPECT_TRUE(page->layout_items.IsEmpty());
    EXPECT_TRUE(page->group_elements.IsEmpty());
  });
}

TEST_F(ReflowPaginationTest, AFigureScaledToOneScreenMovesWhole) {
  testing::RunInEngine(engine.Context(), [&] {
    ReflowedPageHandle page = MakePage(Fx(100));
    ReflowLineBuilder& builder = PushLineBuilder(*page);
    TextGroupElement& text = NewTextGroup(*page, At(1), kIdentityMatrix, kIdentityMatrix);
    RecordingElement glyph(Glyph(60, 10, 2));
    glyph.on_place = [&](RecordingElement& placed) {
      const testing::Placement& p = placed.places.back();
      text.PlaceGlyph({At(1), {0, 0}, 0, {}}, p.x, p.y, true, placed.spec.width,
                      placed.spec.ascent, placed.spec.descent, placed.line_start,
                      placed.line_ascent, placed.line_descent);
    };
    builder.AddElement(glyph);
    FigureGroupElement& figure = NewFigureGroup(*page, At(2));
    RecordingFigure picture(FixedRect{0, 0, Fx(50), Fx(400)});
    picture.on_place = [&](RecordingFigure& placed) {
      figure.PlaceFigure({{0, 0}, placed.box, {}}, placed.scale, placed.corner_x,
                         placed.corner_y, true);
    };
    builder.AddBlockFigure(picture);
    FinishReflowLayout(*page);
    // Scaled to a quarter, 100 high: placed below the first line at -117 and moved so that
    // its top lies on the boundary at -100.
    const ContentRange& range = *std::next(page->groups.begin());
    EXPECT_EQ(range.matrix.d, Fx(0.25));
    EXPECT_EQ(range.matrix.ty, Fx(-200));
    EXPECT_EQ(page->height, Fx(205));
  });
}

TEST_F(ReflowPaginationTest, AnInvertedFigureBoxPlacesNothingTall) {
  testing::RunInEngine(engine.Context(), [&] {
    ReflowedPageHandle page = MakePage(Fx(100), {FixedRect{Fx(-1000), Fx(-1000), Fx(1000), Fx(1000)}});
    FigureGroupElement& figure = NewFigureGroup(*page, At(1));
    const std::vector<int32_t> links{0};
    // The line builder measured this box as empty; its band and link boxes are empty too.
    figure.PlaceFigure({{0, 0}, {0, 0, Fx(50), Fx(-400)}, links}, kFixedOne, Fx(5), Fx(-10), true);
    ASSERT_EQ(page->line_records.Count(), 1u);
    EXPECT_EQ(page->line_records.begin()->top, Fx(-10));
    EXPECT_EQ(page->line_records.begin()->height, 0);
    EXPECT_EQ(page->LinkRecordAt(0).boxes.Size(), 0u);
  });
}

// --- Link boxes.

struct MergeCase {
  const char* name;
  std::vector<FixedRect> boxes;
  std::vector<FixedRect> merged;
};

TEST_F(ReflowPaginationTest, TouchingLinkBoxesMerge) {
  const MergeCase cases[] = {
      {"side by side on one line, 10 apart",
       {{Fx(5), Fx(-10), Fx(40), 0}, {Fx(50), Fx(-10), Fx(80), 0}},
       {{Fx(5), Fx(-10), Fx(80), 0}}},
      {"three in a row merge into one",
       {{Fx(5), Fx(-10), Fx(40), 0}, {Fx(41), Fx(-10), Fx(60), 0}, {Fx(61), Fx(-10), Fx(90), 0}},
       {{Fx(5), Fx(-10), Fx(90), 0}}},
      {"side by side but 20 apart",
       {{Fx(5), Fx(-10), Fx(40), 0}, {Fx(60), Fx(-10), Fx(80), 0}},
       {{Fx(5), Fx(-10), Fx(40), 0}, {Fx(60), Fx(-10), Fx(80), 0}}},
      {"a link wrapped onto the next line keeps two boxes",
       {{Fx(80), Fx(-10), Fx(100), 0}, {Fx(5), Fx(-22), Fx(40), Fx(-12)}},
       {{Fx(80), Fx(-10), Fx(100), 0}, {Fx(5), Fx(-22), Fx(40), Fx(-12)}}},
      {"stacked in one column, the next below",
       {{Fx(5), Fx(-10), Fx(100), 0}, {Fx(5), Fx(-22), Fx(100), Fx(-12)}},
       {{Fx(5), Fx(-22), Fx(100), 0}}},
      {"stacked but 20 apart",
       {{Fx(5), Fx(-10), Fx(100), 0}, {Fx(5), Fx(-50), Fx(100), Fx(-30)}},
       {{Fx(5), Fx(-10), Fx(100), 0}, {Fx(5), Fx(-50), Fx(100), Fx(-30)}}},
      {"a box grown by a later merge joins the box before it",
       {{0, Fx(-22), Fx(50), 0}, {Fx(55), Fx(-10), Fx(100), 0}, {Fx(55), Fx(-22), Fx(100), Fx(-12)}},
       {{0, Fx(-22), Fx(100), 0}}},
      {"one box", {{Fx(5), Fx(-10), Fx(100), 0}}, {{Fx(5), Fx(-10), Fx(100), 0}}},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Arena arena(engine.Context(), 512, 128);
    ReflowLinkRecord link(arena, FixedRect{});
    for (const FixedRect& box : c.boxes) link.AppendLinkBox(box, 0);
    MergeLinkBoxes(link);
    EXPECT_TRUE(link.line_indexes.IsEmpty());
    EXPECT_EQ(std::vector<FixedRect>(link.boxes.begin(), link.boxes.end()), c.merged);
  }
}

TEST_F(ReflowPaginationTest, LinkBoxesMoveWithTheirLineOnly) {
  Arena arena(engine.Context(), 512, 128);
  ReflowLinkRecord link(arena, FixedRect{});
  link.AppendLinkBox({0, Fx(-10), Fx(10), 0}, 0);
  link.AppendLinkBox({0, Fx(-22), Fx(10), Fx(-12)}, 1);
  link.AppendLinkBox({0, kFixedMin + 5, Fx(10), Fx(-24)}, 1);
  ShiftLinkBoxes(link, Fx(-4), 1);
  EXPECT_EQ(link.boxes[0], (FixedRect{0, Fx(-10), Fx(10), 0}));
  EXPECT_EQ(link.boxes[1], (FixedRect{0, Fx(-26), Fx(10), Fx(-16)}));
  // Saturates at the bottom of the range instead of wrapping to the top.
  EXPECT_EQ(link.boxes[2], (FixedRect{0, kFixedMin, Fx(10), Fx(-28)}));
}

// --- Finishing the groups.

TEST_F(ReflowPaginationTest, GroupsOfATwoColumnPageComeOutInContentOrder) {
  testing::RunInEngine(engine.Context(), [&] {
    ReflowedPageHandle page = MakePage(0);
    // Read down the left column (operators 10 and 11), then the right (2 and 3).
    const uint32_t reading_order[] = {10, 11, 2, 3};
    for (uint32_t op : reading_order) {
      TextGroupElement& g = NewTextGroup(*page, At(op), kIdentityMatrix, kIdentityMatrix);
      g.AddGlyphOffset(At(op), {0, 0}, {Fx(op), 0}, true);
      g.AddGlyphOffset(At(op, 1), {0, 0}, {Fx(op), Fx(op)}, true);
    }
    FinishReflowLayout(*page);
    std::vector<uint32_t> order;
    for (const ContentRange& range : page->groups) {
      order.push_back(range.low.operator_count);
      // Each group keeps its own matrix and moves.
      EXPECT_EQ(range.matrix.tx, Fx(range.low.operator_count));
      ASSERT_EQ(range.move_count, 2u);
      EXPECT_EQ(range.moves[1].dy, Fx(range.low.operator_count));
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{2, 3, 10, 11}));
  });
}

TEST_F(ReflowPaginationTest, AShowDrawnTwiceCopiesThePlacementOfTheFirst) {
  testing::RunInEngine(engine.Context(), [&] {
    ReflowedPageHandle page = MakePage(0);
    TextGroupElement& first = NewTextGroup(*page, At(3), kIdentityMatrix, kIdentityMatrix);
    first.AddGlyphOffset(At(3, 0), {0, 0}, {Fx(5), Fx(-8)}, true);
    first.AddGlyphOffset(At(3, 1), {Fx(7), 0}, {Fx(15), Fx(-8)}, false);
    first.AddGlyphOffset(At(4, 0), {Fx(20), 0}, {Fx(5), Fx(-18)}, true);
    ContentPosition copy_at = At(6, 0);
    copy_at.first_counter = 1;
    NewDuplicateGroup(*page, copy_at);
    FinishReflowLayout(*page);
    ASSERT_EQ(page->groups.Count(), 2u);
    const ContentRange& original = *page->groups.begin();
    const ContentRange& copy = *std::next(page->groups.begin());
    EXPECT_EQ(copy.low, copy_at);
    ContentPosition copy_end = copy_at;
    copy_end.operator_count = 7;
    EXPECT_EQ(copy.high, copy_end);
    EXPECT_EQ(copy.matrix, original.matrix);
    ASSERT_EQ(copy.move_count, original.move_count);
    for (uint32_t i = 0; i < copy.move_count; ++i) {
      EXPECT_EQ(copy.moves[i].dx, original.moves[i].dx);
      EXPECT_EQ(copy.moves[i].dy, original.moves[i].dy);
      EXPECT_EQ(copy.moves[i].glyph_count, original.moves[i].glyph_count);
      EXPECT_EQ(copy.moves[i].matrix, copy.matrix);
    }
  });
}

TEST_F(ReflowPaginationTest, OffsetsReturnToTheFrameOfTheirRun) {
  testing::RunInEngine(engine.Context(), [&] {
    ReflowedPageHandle page = MakePage(0);
    // Text reading up the page: the layout frame is turned back by a quarter turn.
    const FixedMatrix frame = MakeQuarterTurnMatrix(270);
    const FixedMatrix inverse = MakeQuarterTurnMatrix(90);
    TextGroupElement& g = NewTextGroup(*page, At(1), frame, inverse);
    g.AddGlyphOffset(At(1, 0), {0, 0}, {0, 0}, true);
    g.AddGlyphOffset(At(1, 1), {0, 0}, {Fx(3), Fx(-4)}, true);
    FinishReflowLayout(*page);
    const ContentRange& range = *page->groups.begin();
    // (3, -4) turned by 90: (4, 3).
    EXPECT_EQ(range.moves[1].dx, Fx(4));
    EXPECT_EQ(range.moves[1].dy, Fx(3));
  });
}

}  // namespace
}  // namespace scryva
