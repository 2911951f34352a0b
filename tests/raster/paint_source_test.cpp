#include "raster/paint_source.h"

#include <gtest/gtest.h>

#include "raster/constant_sources.h"
#include "raster/coverage_source.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/support/path_builder.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

TEST(PaintSourceTest, CollectorMovesOnlyWhatChangesWithTheRow) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  const PaintExtent extent = MakePaintExtent({0, 0, 4, 3});
  PixelBuffer buffer(ctx, arena, extent.rect, PixelLayout::InitColorOnly(3), true);
  // Alpha and colour from the buffer (they move), shape from the opaque plane (it does not).
  const PlaneDescriptor opaque = OpaquePlane();
  PlanarSource* planes =
      CreatePlanarSource(ctx, extent, &opaque, buffer.AlphaPlane(), buffer.ColorPlane());
  PlanarSource* color = CreateRgbColorSource(ctx, extent, kFixedOne, 0, 0);
  PackedPath path(arena, 10);
  testing::PathBuilder(path).Rect(0, 0, 4, 3);
  CoverageSource* coverage = CreatePathCoverage(ctx, extent, path.begin(), path.end(),
                                                kIdentityMatrix, nullptr, false);
  InputCollector collector(ctx);
  for (PaintSource* source : {static_cast<PaintSource*>(planes),
                              static_cast<PaintSource*>(color),
                              static_cast<PaintSource*>(coverage)}) {
    source->collector = &collector;
    source->CollectInputs(collector);
  }
  EXPECT_EQ(collector.CursorCount(), 2u);
  EXPECT_EQ(collector.SourceCount(), 1u);  // the coverage source; planar ones are row-free
  collector.SetRow(2);
  const int32_t stride = buffer.ColorPlane()->steps->row_stride;
  EXPECT_EQ(planes->entries[0].color->row, buffer.Data() + 2 * stride);
  EXPECT_EQ(planes->entries[0].shape->row, &kOpaqueByte);
  EXPECT_EQ(coverage->Run(0, 4), 4);
  EXPECT_EQ(coverage->run_kind, kRunFull);
  collector.NextRow();
  EXPECT_EQ(planes->entries[0].alpha->row, buffer.Data() + 3 * stride);
  EXPECT_EQ(coverage->Run(0, 4), 4);
  EXPECT_EQ(coverage->run_kind, kRunEmpty);  // row 3 lies below the square
}

}  // namespace
}  // namespace scryva
