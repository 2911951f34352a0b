#include "raster/group_painter.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/arena.h"
#include "runtime/task.h"
#include "raster/blend_formulas.h"
#include "raster/coverage_mask.h"
#include "raster/coverage_source.h"
#include "raster/fill_stage.h"
#include "raster/packed_path.h"
#include "tests/support/device_color_doubles.h"
#include "tests/support/engine_scope.h"
#include "tests/support/path_builder.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

using testing::DeviceColorSpaceDouble;
using testing::DeviceFamily;
using testing::PathBuilder;

class GroupPainterTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  Arena& arena() { return ctx().CurrentTask().TransientArena(); }

  // B, G, R, A of a page or group pixel.
  static const uint8_t* Pixel(GroupPainter& painter, int32_t x, int32_t y) {
    const PlaneDescriptor* colour = painter.Buffer().StoredColor();
    return PlanePixelAddress(*colour, x, y);
  }

  void Fill(GroupPainter& painter, double x0, double y0, double x1, double y1,
            std::initializer_list<uint8_t> colour, Fixed alpha, int32_t mode) {
    PackedPath path(arena(), 8);
    PathBuilder(path).Rect(x0, y0, x1, y1);
    const std::vector<uint8_t> bytes(colour);
    FillPathInto(ctx(), painter, path.begin(), path.end(), kIdentityMatrix, false, bytes.data(),
                 alpha, mode);
  }

  testing::TestEngine engine;
  CountedHandle<DeviceColorSpaceDouble> rgb_handle =
      MakeCounted<DeviceColorSpaceDouble>(engine.Context(), engine.Context(), DeviceFamily::kRgb);
  DeviceColorSpaceDouble& rgb = *rgb_handle;
  const PaintExtent page_extent = MakePaintExtent({0, 0, 8, 4});
};

TEST_F(GroupPainterTest, PageStartsWhiteWithNothingPaintedAndTakesFills) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    GroupPainter* page = CreatePageGroupPainter(ctx(), page_extent, rgb);
    const uint8_t* p = Pixel(*page, 3, 2);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[3], 0);
    // Opaque red over the left half, half-strength green over the right half.
    Fill(*page, 0, 0, 4, 4, {255, 0, 0}, kFixedOne, kBlendNormal);
    Fill(*page, 4, 0, 8, 4, {0, 255, 0}, kFixedHalf, kBlendNormal);
    const uint8_t* red = Pixel(*page, 1, 1);
    EXPECT_EQ(red[2], 255);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[0], 0);
    EXPECT_EQ(red[3], 255);
    // Green at alpha 127 over white: red and blue keep 128 of the paper's 255.
    const uint8_t* green = Pixel(*page, 6, 1);
    EXPECT_EQ(green[3], 127);
    EXPECT_EQ(green[1], 255);
    EXPECT_EQ(green[2], 128);
    EXPECT_EQ(green[0], 128);
  });
}

// A blended fill over a painted page, the backdrop removal and a group composed through
// a constant alpha.
TEST_F(GroupPainterTest, BlendModesReadThePageAsBackdrop) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    GroupPainter* page = CreatePageGroupPainter(ctx(), page_extent, rgb);
    Fill(*page, 0, 0, 8, 4, {200, 100, 50}, kFixedOne, kBlendNormal);
    Fill(*page, 0, 0, 4, 4, {128, 128, 128}, kFixedOne, kBlendMultiply);
    Fill(*page, 4, 0, 8, 4, {128, 128, 128}, kFixedOne, kBlendScreen);
    const uint8_t* multiplied = Pixel(*page, 1, 1);
    EXPECT_EQ(multiplied[2], 100);
    EXPECT_EQ(multiplied[1], 50);
    EXPECT_EQ(multiplied[0], 25);
    const uint8_t* screened = Pixel(*page, 5, 1);
    EXPECT_EQ(screened[2], 228);
    EXPECT_EQ(screened[1], 178);
    EXPECT_EQ(screened[0], 153);
  });
}

// Multiply inside a group sees the page's paint only when the group is not isolated.
TEST_F(GroupPainterTest, IsolatedGroupsBlendOnlyWithTheirOwnContent) {
  for (const bool isolated : {false, true}) {
    testing::RunInEngine(ctx(), [&] {
      ArenaCheckpoint checkpoint(arena());
      GroupPainter* page = CreatePageGroupPainter(ctx(), page_extent, rgb);
      Fill(*page, 0, 0, 8, 4, {200, 100, 50}, kFixedOne, kBlendNormal);
      GroupPainter* group =
          CreateGroupPainter(ctx(), *page, MakePaintExtent({0, 0, 8, 4}), isolated, kBlendNormal);
      EXPECT_EQ(group->Layout().alpha_mode, 3);
      Fill(*group, 0, 0, 8, 4, {128, 128, 128}, kFixedOne, kBlendMultiply);
      ComposeGroupInto(ctx(), *group, *page, kBlendNormal, kFixedOne);
      const uint8_t* p = Pixel(*page, 2, 2);
      if (isolated) {
        EXPECT_EQ(p[2], 128);
        EXPECT_EQ(p[1], 128);
        EXPECT_EQ(p[0], 128);
      } else {
        EXPECT_EQ(p[2], 100);
        EXPECT_EQ(p[1], 50);
        EXPECT_EQ(p[0], 25);
      }
      EXPECT_EQ(p[3], 255);
    });
  }
}

TEST_F(GroupPainterTest, GroupsComposeThroughAlphaAndBlendMode) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    GroupPainter* page = CreatePageGroupPainter(ctx(), page_extent, rgb);
    Fill(*page, 0, 0, 8, 4, {200, 100, 50}, kFixedOne, kBlendNormal);
    // Black at half strength over the page's colour.
    GroupPainter* half = CreateGroupPainter(ctx(), *page, MakePaintExtent({0, 0, 4, 4}), true,
                                            kBlendNormal);
    Fill(*half, 0, 0, 8, 4, {0, 0, 0}, kFixedOne, kBlendNormal);
    ComposeGroupInto(ctx(), *half, *page, kBlendNormal, kFixedHalf);
    const uint8_t* p = Pixel(*page, 1, 1);
    EXPECT_EQ(p[2], 100);
    EXPECT_EQ(p[1], 50);
    EXPECT_EQ(p[0], 25);
    // A group drawn with Multiply composes as a multiplied paint; outside its extent nothing
    // changes.
    GroupPainter* multiply = CreateGroupPainter(ctx(), *page, MakePaintExtent({4, 0, 6, 4}),
                                                false, kBlendMultiply);
    Fill(*multiply, 0, 0, 8, 4, {128, 128, 128}, kFixedOne, kBlendNormal);
    ComposeGroupInto(ctx(), *multiply, *page, kBlendMultiply, kFixedOne);
    const uint8_t* m = Pixel(*page, 5, 1);
    EXPECT_EQ(m[2], 100);
    EXPECT_EQ(m[1], 50);
    EXPECT_EQ(m[0], 25);
    const uint8_t* outside = Pixel(*page, 7, 1);
    EXPECT_EQ(outside[2], 200);
  });
}

// Composing a group reads only what was written into it; elsewhere the group still holds its
// parent's colour with nothing painted. The page must come out byte for byte as when the
// whole group is composed: isolated or not, through a constant alpha and a clip's mask, with
// fills and a nested group in two corners, and with nothing written at all.
TEST_F(GroupPainterTest, ComposingWhatWasWrittenEqualsComposingTheWholeGroup) {
  const PaintExtent wide = MakePaintExtent({0, 0, 24, 12});
  struct Case {
    bool isolated;
    Fixed alpha;
    bool masked;
    bool paints;
  };
  const Case cases[] = {{false, kFixedOne, true, true},  {true, kFixedOne, true, true},
                        {false, kFixedHalf, false, true}, {true, kFixedHalf, true, true},
                        {false, kFixedOne, true, false}, {false, kFixedOne, false, true}};
  for (const Case& c : cases) {
    std::vector<uint8_t> pages[2];
    for (int whole = 0; whole < 2; ++whole) {
      testing::RunInEngine(ctx(), [&] {
        ArenaCheckpoint checkpoint(arena());
        GroupPainter* page = CreatePageGroupPainter(ctx(), wide, rgb);
        Fill(*page, 0, 0, 24, 12, {30, 160, 90}, kFixedOne, kBlendNormal);
        Fill(*page, 5.5, 2.25, 19, 9.75, {250, 20, 20}, kFixedHalf, kBlendNormal);
        GroupPainter* group =
            CreateGroupPainter(ctx(), *page, MakePaintExtent({1, 1, 23, 11}), c.isolated, 0);
        if (c.paints) {
          Fill(*group, 1.5, 1.5, 4.25, 3.75, {10, 20, 240}, kFixedHalf, kBlendNormal);
          GroupPainter* nested =
              CreateGroupPainter(ctx(), *group, MakePaintExtent({15, 6, 23, 11}), true, 0);
          Fill(*nested, 17.25, 7, 22, 10.5, {200, 200, 0}, kFixedOne, kBlendNormal);
          ComposeGroupInto(ctx(), *nested, *group, kBlendNormal, kFixedHalf);
        }
        PaintSource* mask = nullptr;
        if (c.masked) {
          // The page less a hole, even-odd: a clip as large as the page.
          PackedPath path(arena(), 16);
          PathBuilder(path).Rect(0, 0, 24, 12).Rect(2.5, 3.5, 20.75, 5.25);
          PaintSource* coverage = CreatePathCoverage(ctx(), group->Extent(), path.begin(),
                                                     path.end(), kIdentityMatrix, nullptr, true);
          mask = CreateCoverageMask(ctx(), group->Extent(), *coverage, nullptr);
        }
        if (whole == 1) group->NoteWritten(group->Extent().rect);
        ComposeGroupInto(ctx(), *group, *page, kBlendNormal, c.alpha, mask);
        for (int32_t y = 0; y < 12; ++y) {
          for (int32_t x = 0; x < 24; ++x) {
            const uint8_t* p = Pixel(*page, x, y);
            pages[whole].insert(pages[whole].end(), p, p + 4);
          }
        }
      });
    }
    EXPECT_EQ(pages[0], pages[1]) << c.isolated << " " << c.alpha << " " << c.masked << " "
                                  << c.paints;
  }
}

// Composing a large group through a blend mode takes long enough that the other tasks must
// get the processor while it is composed, not only afterwards.
TEST_F(GroupPainterTest, ComposingALargeGroupLetsTheOtherTasksRun) {
  bool composed = false;
  const int turns = testing::TurnsOfOtherTaskDuring(ctx(), [&](EngineContext& c) {
    ArenaCheckpoint checkpoint(c.CurrentTask().TransientArena());
    const PaintExtent extent = MakePaintExtent({0, 0, 1000, 1000});
    GroupPainter* page = CreatePageGroupPainter(c, extent, rgb);
    GroupPainter* group = CreateGroupPainter(c, *page, extent, true, kBlendMultiply);
    // Only what was written is composed: paint the whole group.
    group->NoteWritten(group->Extent().rect);
    ComposeGroupInto(c, *group, *page, kBlendMultiply, kFixedHalf);
    composed = true;
  });
  EXPECT_TRUE(composed);
  // A million pixels are several work budgets.
  EXPECT_GE(turns, 3);
}

}  // namespace
}  // namespace scryva
