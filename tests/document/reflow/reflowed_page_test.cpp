// The reflowed page record: its key's order, its display matrices and its link records, one
// per element of the page's Annots.

#include "document/reflow/reflowed_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "document/reflow/reflow_placement.h"
#include "runtime/arena.h"
#include "tests/content/content_test_document.h"
#include "tests/document/reflow/layout_doubles.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::Fx;

TEST(ReflowPlacementTest, OrdersByPageWidthScreenReservedThenRotations) {
  const ReflowPlacement base{3, Fx(200), 90, 180, Fx(300), 0};
  const auto with = [&](int word, int32_t value) {
    ReflowPlacement p = base;
    int32_t* words[6] = {&p.page, &p.reflow_width, &p.layout_rotation, &p.page_rotation,
                         &p.reflow_height, &p.reserved};
    *words[word] = value;
    return p;
  };
  const struct {
    ReflowPlacement key;
    ReflowPlacement other;
    int expected;
  } cases[] = {
      {base, base, 0},
      // Each word decides before the ones after it in the order page, width, screen height,
      // reserved, layout rotation, page rotation.
      {with(0, 2), with(1, 0), -1},
      {with(1, Fx(100)), with(4, 0), -1},
      {with(4, Fx(100)), with(5, -1), -1},
      {with(5, -1), with(2, 0), -1},
      {with(2, 0), with(3, 0), -1},
      {with(3, 0), base, -1},
      // Signed words: a screen counted from the bottom orders before one from the top.
      {with(4, Fx(-300)), base, -1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(CompareReflowPlacements(cases[i].key, cases[i].other), cases[i].expected) << i;
    EXPECT_EQ(KeyOrder<ReflowPlacement>()(cases[i].other, cases[i].key), -cases[i].expected) << i;
  }
}

TEST(ReflowDisplayMatrixTest, TurnsByTheLayoutLessThePageRotation) {
  const struct {
    int32_t layout;
    int32_t page;
    FixedMatrix expected;
  } cases[] = {
      {0, 0, {kFixedOne, 0, 0, kFixedOne, 0, 0}},
      {90, 0, {0, kFixedOne, -kFixedOne, 0, 0, 0}},
      {0, 90, {0, -kFixedOne, kFixedOne, 0, 0, 0}},
      {180, 0, {-kFixedOne, 0, 0, -kFixedOne, 0, 0}},
      {90, 90, {kFixedOne, 0, 0, kFixedOne, 0, 0}},
      {270, 90, {-kFixedOne, 0, 0, -kFixedOne, 0, 0}},
      {0, 270, {0, kFixedOne, -kFixedOne, 0, 0, 0}},
  };
  testing::TestEngine engine;
  for (const auto& c : cases) {
    ReflowPlacement placement;
    placement.layout_rotation = c.layout;
    placement.page_rotation = c.page;
    const ReflowedPage page(engine.Context(), placement, {});
    EXPECT_EQ(page.display_matrix, c.expected) << c.layout << " " << c.page;
    // The inverse undoes the turn.
    EXPECT_EQ(ConcatMatrix(page.display_matrix, page.inverse_display_matrix), kIdentityMatrix);
  }
  // Angles that are not quarter turns read as the turn by 270.
  EXPECT_EQ(MakeQuarterTurnMatrix(45), MakeQuarterTurnMatrix(270));
}

class ReflowedPageLinksTest : public ::testing::Test {
 protected:
  testing::TestEngine engine;
};

TEST_F(ReflowedPageLinksTest, OneRecordPerAnnotationNullForOthers) {
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    testing::PageSpec spec;
    spec.page_entries = "/Annots [30 0 R 31 0 R 32 0 R]";
    spec.objects[30] = "<< /Type /Annot /Subtype /Link /Rect [110 70 10 20] >>";
    spec.objects[31] = "<< /Type /Annot /Subtype /Widget /Rect [0 0 612 792] >>";
    spec.objects[32] = "<< /Type /Annot /Subtype /Link /Rect [1 2 3 4] >>";
    testing::ContentTestDocument document(ctx, spec);
    ReflowedPageHandle page = CreateReflowedPage(ctx, ReflowPlacement{}, document.Page());
    ASSERT_EQ(page->link_records.Count(), 3u);
    EXPECT_NE(page->link_records.At(0), nullptr);
    EXPECT_EQ(page->link_records.At(1), nullptr);
    EXPECT_EQ(page->LinkRecordAt(0).rect, (FixedRect{Fx(10), Fx(20), Fx(110), Fx(70)}));
    EXPECT_EQ(page->LinkRecordAt(2).rect, (FixedRect{Fx(1), Fx(2), Fx(3), Fx(4)}));
    EXPECT_TRUE(page->LinkBoxes(ctx, 2).empty());
    // The widget's position and positions past Annots hold no link.
    EXPECT_RUNTIME_ERROR(ctx, page->LinkBoxes(ctx, 1), 2);
    EXPECT_RUNTIME_ERROR(ctx, page->LinkBoxes(ctx, 3), 2);
    EXPECT_RUNTIME_ERROR(ctx, page->LinkBoxes(ctx, -1), 2);
    EXPECT_RUNTIME_ERROR(ctx, page->AddLinkBox(1, kIdentityMatrix, {0, 0, Fx(1), Fx(1)}, 0), 2);
  });
}

TEST_F(ReflowedPageLinksTest, MalformedAnnotsAreRefused) {
  EngineContext& ctx = engine.Context();
  const char* annots[] = {"/Annots 5", "/Annots [5]", "/Annots [<< /Subtype /Link >>]"};
  for (const char* entry : annots) {
    SCOPED_TRACE(entry);
    testing::RunInEngine(ctx, [&] {
      testing::PageSpec spec;
      spec.page_entries = entry;
      testing::ContentTestDocument document(ctx, spec);
      EXPECT_RUNTIME_ERROR(ctx, CreateReflowedPage(ctx, ReflowPlacement{}, document.Page()), 2);
    });
  }
  testing::RunInEngine(ctx, [&] {
    testing::PageSpec spec;
    testing::ContentTestDocument document(ctx, spec);
    EXPECT_TRUE(CreateReflowedPage(ctx, ReflowPlacement{}, document.Page())->link_records.IsEmpty());
  });
}

TEST_F(ReflowedPageLinksTest, ALinkBoxKeepsWhatTheLinkCoversOfTheGlyph) {
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    const std::vector<std::optional<FixedRect>> links{FixedRect{0, 0, Fx(100), Fx(20)}};
    ReflowedPage page(ctx, ReflowPlacement{}, links);
    page.AddLineRecord(0, 0, 0, 0);
    // Three quarters of the glyph's height are covered: kept, cut to the link.
    page.AddLinkBox(0, kIdentityMatrix, {Fx(10), Fx(5), Fx(30), Fx(25)}, kFixedHalf);
    // A quarter: not enough for a glyph, enough for a figure.
    page.AddLinkBox(0, kIdentityMatrix, {Fx(10), Fx(15), Fx(30), Fx(35)}, kFixedHalf);
    page.AddLinkBox(0, kIdentityMatrix, {Fx(40), Fx(15), Fx(50), Fx(35)}, 0);
    // Nothing covered.
    page.AddLinkBox(0, kIdentityMatrix, {Fx(10), Fx(30), Fx(30), Fx(40)}, 0);
    // The link moved with the glyph's matrix.
    page.AddLinkBox(0, FixedMatrix{kFixedOne, 0, 0, kFixedOne, 0, Fx(-100)},
                    {Fx(60), Fx(-90), Fx(70), Fx(-85)}, kFixedHalf);
    const ReflowLinkRecord& link = page.LinkRecordAt(0);
    ASSERT_EQ(link.boxes.Size(), 3u);
    EXPECT_EQ(link.boxes[0], (FixedRect{Fx(10), Fx(5), Fx(30), Fx(20)}));
    EXPECT_EQ(link.boxes[1], (FixedRect{Fx(40), Fx(15), Fx(50), Fx(20)}));
    EXPECT_EQ(link.boxes[2], (FixedRect{Fx(60), Fx(-90), Fx(70), Fx(-85)}));
    EXPECT_EQ(link.line_indexes[0], 0);
  });
}

// Boxes beside each other on one line join as they come; other lines and bands stay apart.
TEST(ReflowLinkRecordTest, BoxesOfOneLineJoinAsTheyAreAdded) {
  testing::TestEngine engine;
  Arena arena(engine.Context(), 512, 128);
  ReflowLinkRecord link(arena, {0, 0, 100 * kFixedOne, 100 * kFixedOne});
  auto box = [](int x0, int x1, int y0, int y1) {
    return FixedRect{x0 * kFixedOne, y0 * kFixedOne, x1 * kFixedOne, y1 * kFixedOne};
  };
  link.AppendLinkBox(box(0, 10, 0, 12), 0);
  link.AppendLinkBox(box(10, 20, 0, 12), 0);
  link.AppendLinkBox(box(30, 40, 0, 12), 0);  // 10 apart: still beside
  link.AppendLinkBox(box(60, 70, 0, 12), 0);  // 20 apart: a box of its own
  link.AppendLinkBox(box(70, 80, -14, -2), 1);
  link.AppendLinkBox(box(80, 90, -14, -2), 2);  // the next line, though it touches
  ASSERT_EQ(link.boxes.Size(), 4u);
  EXPECT_EQ(link.boxes[0], box(0, 40, 0, 12));
  EXPECT_EQ(link.boxes[1], box(60, 70, 0, 12));
  EXPECT_EQ(link.line_indexes.Size(), 4u);
  EXPECT_EQ(link.line_indexes[3], 2);
}

}  // namespace
}  // namespace scryva
