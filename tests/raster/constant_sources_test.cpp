#include "raster/constant_sources.h"

#include <gtest/gtest.h>

#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

class ConstantSourcesTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  testing::TestEngine engine;
  const PaintExtent extent = MakePaintExtent({0, 0, 10, 10});
};

// Component k of a source's colour at a pixel far from the origin.
uint8_t ColorAt(const PlanarSource& source, int32_t x, int32_t y, int k) {
  const PlaneCursor& c = *source.entries[0].color;
  const PlaneDescriptor plane{c.data, c.origin, c.steps};
  return PlanePixelAddress(plane, x, y)[c.steps->first_offset + k * c.steps->component_step];
}

TEST_F(ConstantSourcesTest, RgbComponentsBecomeBytes) {
  ArenaCheckpoint checkpoint(ctx().CurrentTask().TransientArena());
  const struct {
    Fixed value;
    uint8_t byte;
  } cases[] = {{kFixedOne, 255}, {kFixedHalf, 127}, {0, 0}, {0x7FFF, 127}, {0x8001, 128},
               {2 * kFixedOne, 255}, {-kFixedOne, 0}};
  for (const auto& c : cases) {
    PlanarSource* source = CreateRgbColorSource(ctx(), extent, c.value, 0, kFixedOne);
    EXPECT_EQ(ColorAt(*source, 1000000, -5, 0), c.byte) << c.value;
    EXPECT_EQ(ColorAt(*source, 3, 3, 2), 255);
    EXPECT_TRUE(source->shape_full);
    EXPECT_TRUE(source->alpha_opaque);
    EXPECT_EQ(source->Run(2, 9), 9);
  }
}

TEST_F(ConstantSourcesTest, ConstantAndEmptySources) {
  ArenaCheckpoint checkpoint(ctx().CurrentTask().TransientArena());
  PlanarSource* half = CreateConstantByteSource(ctx(), extent, kFixedHalf);
  EXPECT_EQ(*CursorColumnAddress(*half->entries[0].alpha, 123), 127);
  // A buffer that holds 255 is not the opaque plane.
  PlanarSource* full = CreateConstantByteSource(ctx(), extent, kFixedOne);
  EXPECT_EQ(*CursorColumnAddress(*full->entries[0].shape, 4), 255);
  EXPECT_FALSE(full->alpha_opaque);
  PlanarSource* empty = CreateEmptySource(ctx(), extent);
  EXPECT_TRUE(ReadsZeroPlane(empty->entries[0].shape));
  EXPECT_TRUE(ReadsZeroPlane(empty->entries[0].color));
  EXPECT_TRUE(CreateOpaqueSource(ctx(), extent)->alpha_opaque);
}

TEST_F(ConstantSourcesTest, ArenaPixelBufferIsOneRowOverTheColumns) {
  ArenaCheckpoint checkpoint(ctx().CurrentTask().TransientArena());
  const PaintExtent wide{{2, 5, 8, 9}, 0, 10};
  const PlaneTriple triple = CreateArenaPixelBuffer(ctx(), PixelLayout::InitColorOnly(3), wide);
  EXPECT_EQ(triple.shape, nullptr);
  ASSERT_NE(triple.alpha, nullptr);
  ASSERT_NE(triple.color, nullptr);
  EXPECT_EQ(triple.color->steps->row_stride, 0);
  EXPECT_EQ(triple.color->origin->x0, 0);
  EXPECT_EQ(triple.color->origin->x1, 10);
  EXPECT_EQ(triple.alpha->steps->first_offset, 3);
}

}  // namespace
}  // namespace scryva
