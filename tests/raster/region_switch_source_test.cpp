// A group's planes seen over an area larger than the group: its own inside, its parent's
// outside; clip masks as one-byte buffers; a group composed back through such a mask.

#include "raster/region_switch_source.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/arena.h"
#include "runtime/task.h"
#include "raster/blend_formulas.h"
#include "raster/coverage_mask.h"
#include "raster/coverage_source.h"
#include "raster/fill_stage.h"
#include "raster/group_painter.h"
#include "raster/packed_path.h"
#include "tests/support/device_color_doubles.h"
#include "tests/support/engine_scope.h"
#include "tests/support/path_builder.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::DeviceColorSpaceDouble;
using testing::DeviceFamily;
using testing::PathBuilder;

class RegionSwitchSourceTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  Arena& arena() { return ctx().CurrentTask().TransientArena(); }

  static const uint8_t* Pixel(GroupPainter& painter, int32_t x, int32_t y) {
    return PlanePixelAddress(*painter.Buffer().StoredColor(), x, y);
  }

  void Fill(GroupPainter& painter, double x0, double y0, double x1, double y1,
            std::initializer_list<uint8_t> colour) {
    PackedPath path(arena(), 8);
    PathBuilder(path).Rect(x0, y0, x1, y1);
    const std::vector<uint8_t> bytes(colour);
    FillPathInto(ctx(), painter, path.begin(), path.end(), kIdentityMatrix, false, bytes.data(),
                 kFixedOne, kBlendNormal);
  }

  testing::TestEngine engine;
  CountedHandle<DeviceColorSpaceDouble> rgb_handle =
      MakeCounted<DeviceColorSpaceDouble>(engine.Context(), engine.Context(), DeviceFamily::kRgb);
  DeviceColorSpaceDouble& rgb = *rgb_handle;
  const PaintExtent page_extent = MakePaintExtent({0, 0, 8, 4});
};

TEST_F(RegionSwitchSourceTest, RunsSplitAtTheGroupsEdgesAndRowsOutsideComeFromTheParent) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    GroupPainter* page = CreatePageGroupPainter(ctx(), page_extent, rgb);
    GroupPainter* group =
        CreateGroupPainter(ctx(), *page, MakePaintExtent({2, 1, 6, 3}), false, kBlendNormal);
    // Inside the group's extent its own planes are returned as they are.
    PaintSource* inside = group->MakeRegionSource(MakePaintExtent({3, 1, 5, 3}), rgb);
    EXPECT_EQ(dynamic_cast<RegionSwitchSource*>(inside), nullptr);
    PaintSource* source = group->MakeRegionSource(page_extent, rgb);
    ASSERT_NE(dynamic_cast<RegionSwitchSource*>(source), nullptr);
    const int32_t inner_entries = 1;
    source->SetRow(0);
    EXPECT_EQ(source->Run(0, 8), 8);
    EXPECT_GE(source->run_kind, inner_entries);
    source->NextRow();
    EXPECT_EQ(source->Run(0, 8), 2);
    EXPECT_GE(source->run_kind, inner_entries);
    EXPECT_EQ(source->Run(2, 8), 6);
    EXPECT_LT(source->run_kind, inner_entries);
    EXPECT_EQ(source->Run(6, 8), 8);
    EXPECT_GE(source->run_kind, inner_entries);
  });
}

TEST_F(RegionSwitchSourceTest, CoverageMasksHoldCoverageAndMultiply) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    const PaintExtent extent = MakePaintExtent({0, 0, 8, 1});
    PackedPath left(arena(), 8);
    PathBuilder(left).Rect(0, 0, 4.5, 1);
    PaintSource* first = CreateCoverageMask(
        ctx(), extent,
        *CreatePathCoverage(ctx(), extent, left.begin(), left.end(), kIdentityMatrix, nullptr,
                            false),
        nullptr);
    PackedPath right(arena(), 8);
    PathBuilder(right).Rect(2, 0, 8, 1);
    PaintSource* both = CreateCoverageMask(
        ctx(), extent,
        *CreatePathCoverage(ctx(), extent, right.begin(), right.end(), kIdentityMatrix, nullptr,
                            false),
        first);
    auto byte_at = [](PaintSource* mask, int32_t x) {
      const PlaneCursor& c = *mask->entries[0].shape;
      return PlanePixelAddress({c.data, c.origin, c.steps}, x, 0)[c.steps->first_offset];
    };
    EXPECT_EQ(byte_at(first, 0), 255);
    EXPECT_EQ(byte_at(first, 3), 255);
    // The pixel the edge crosses is partly covered (the cell rule counts the cells the edge
    // touches), and the second clip keeps exactly that share there.
    EXPECT_GT(byte_at(first, 4), 0);
    EXPECT_LT(byte_at(first, 4), 255);
    EXPECT_EQ(byte_at(first, 5), 0);
    EXPECT_EQ(byte_at(both, 1), 0);
    EXPECT_EQ(byte_at(both, 2), 255);
    EXPECT_EQ(byte_at(both, 4), byte_at(first, 4));
    EXPECT_EQ(byte_at(both, 6), 0);
  });
}

TEST_F(RegionSwitchSourceTest, GroupComposedThroughAMaskShowsOnlyInsideIt) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    GroupPainter* page = CreatePageGroupPainter(ctx(), page_extent, rgb);
    Fill(*page, 0, 0, 8, 4, {255, 0, 0});
    GroupPainter* group = CreateGroupPainter(ctx(), *page, page_extent, false, kBlendNormal);
    Fill(*group, 0, 0, 8, 4, {0, 0, 255});
    // A mask that changes from row to row: the lower left triangle.
    PackedPath triangle(arena(), 8);
    PathBuilder(triangle).Move(0, 0).Line(0, 4).Line(4, 4).Close();
    PaintSource* mask = CreateCoverageMask(
        ctx(), page_extent,
        *CreatePathCoverage(ctx(), page_extent, triangle.begin(), triangle.end(),
                            kIdentityMatrix, nullptr, false),
        nullptr);
    ComposeGroupInto(ctx(), *group, *page, kBlendNormal, kFixedOne, mask);
    EXPECT_EQ(Pixel(*page, 0, 3)[0], 255);  // blue inside the mask
    EXPECT_EQ(Pixel(*page, 0, 3)[2], 0);
    EXPECT_EQ(Pixel(*page, 3, 0)[0], 0);  // red outside it
    EXPECT_EQ(Pixel(*page, 3, 0)[2], 255);
    EXPECT_EQ(Pixel(*page, 6, 3)[2], 255);
  });
}

}  // namespace
}  // namespace scryva
