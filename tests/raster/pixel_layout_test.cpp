#include "raster/pixel_layout.h"

#include <gtest/gtest.h>

#include "raster/plane_buffer.h"
#include "runtime/arena.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

class PixelLayoutTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  testing::TestEngine engine;
  Arena arena{engine.Context(), 4096, 1024};
};

// Where a plane's component k lies inside a pixel; -1 for an absent plane.
int ByteOf(const PlaneDescriptor* plane, int k) {
  if (plane == nullptr) return -1;
  return plane->steps->first_offset + k * plane->steps->component_step;
}

struct LayoutCase {
  const char* name;
  int32_t channels, shape, alpha;
  bool color;
  int32_t bytes_per_pixel, pad;
  int shape_byte, alpha_byte;
  int color_bytes[3];  // components 0, 1, 2
  bool exclusive;
};

TEST_F(PixelLayoutTest, InterleavedLayoutsPlacePlanesInReverseOrder) {
  const LayoutCase cases[] = {
      {"page layout", 3, 0, 3, true, 4, 0, -1, 3, {2, 1, 0}, false},
      {"alpha is the shape plane", 3, 2, 2, true, 4, 0, 3, 3, {2, 1, 0}, false},
      {"alpha only", 1, 0, 3, false, 1, 0, -1, 0, {-1, -1, -1}, true},
      {"alpha mode 2 without shape", 3, 0, 2, true, 4, 1, -1, -1, {2, 1, 0}, true},
      {"shape, alpha and colour", 3, 2, 3, true, 5, 0, 4, 3, {2, 1, 0}, false},
      {"mask", -1, 2, 0, false, 1, 0, 0, -1, {-1, -1, -1}, true},
  };
  for (const LayoutCase& c : cases) {
    const PixelLayout layout(c.channels, c.shape, c.alpha, c.color, false, false);
    EXPECT_EQ(layout.bytes_per_pixel, c.bytes_per_pixel) << c.name;
    EXPECT_EQ(layout.pad, c.pad) << c.name;
    PixelBuffer buffer(ctx(), arena, {0, 0, 3, 2}, layout, true);
    EXPECT_EQ(ByteOf(buffer.ShapePlane(), 0), c.shape_byte) << c.name;
    EXPECT_EQ(ByteOf(buffer.AlphaPlane(), 0), c.alpha_byte) << c.name;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(c.color ? ByteOf(buffer.ColorPlane(), k) : -1, c.color_bytes[k]) << c.name;
    }
    const PlaneDescriptor* any = buffer.StoredColor() != nullptr ? buffer.StoredColor()
                                 : buffer.StoredAlpha() != nullptr ? buffer.StoredAlpha()
                                                                   : buffer.StoredShape();
    ASSERT_NE(any, nullptr) << c.name;
    EXPECT_EQ(any->steps->exclusive_rows, c.exclusive) << c.name;
    EXPECT_EQ(any->steps->pixel_step, c.bytes_per_pixel) << c.name;
    // Rows are padded to four bytes.
    EXPECT_EQ(any->steps->row_stride, (3 * c.bytes_per_pixel + 3) / 4 * 4) << c.name;
  }
  EXPECT_EQ(PixelLayout::InitColorOnly(3).bytes_per_pixel, 4);
}

TEST_F(PixelLayoutTest, OpaqueModesReadTheSharedOpaqueByte) {
  PixelBuffer buffer(ctx(), arena, {0, 0, 4, 4}, PixelLayout(3, 1, 1, true, false, false), false);
  ASSERT_NE(buffer.ShapePlane(), nullptr);
  EXPECT_EQ(buffer.ShapePlane()->data, &kOpaqueByte);
  EXPECT_EQ(buffer.AlphaPlane()->data, &kOpaqueByte);
  EXPECT_EQ(buffer.StoredShape(), nullptr);
  EXPECT_EQ(buffer.Layout().bytes_per_pixel, 4);
}

TEST_F(PixelLayoutTest, OversizedBuffersAreRefused) {
  EXPECT_RUNTIME_ERROR(ctx(), PixelBuffer(ctx(), arena, {0, 0, 0x7FFFFFFF, 0x7FFF},
                                          PixelLayout::InitColorOnly(3), false),
                       kOutOfRange);
}

TEST_F(PixelLayoutTest, PlaneBufferFormats) {
  PlaneBuffer buffer(arena);
  buffer.Allocate(ctx(), {0, 0, 5, 3}, InitPlaneFormat(3, false, false), true);
  EXPECT_EQ(buffer.Steps().first_offset, 2);
  EXPECT_EQ(buffer.Steps().component_step, -1);
  EXPECT_EQ(buffer.Steps().pixel_step, 4);
  EXPECT_EQ(buffer.Steps().row_stride, 20);
  buffer.Allocate(ctx(), {0, 0, 5, 3}, InitRowPlaneFormat(-1), true);
  EXPECT_EQ(buffer.Steps().channel_count, -1);
  EXPECT_EQ(buffer.Steps().component_step, 0);
  EXPECT_EQ(buffer.Steps().pixel_step, 1);
  EXPECT_EQ(buffer.Steps().row_stride, 0);
  buffer.Allocate(ctx(), {0, 0, 5, 3}, InitPlaneFormat(4, true, true), true);
  EXPECT_EQ(buffer.Steps().first_offset, 3);
  EXPECT_EQ(buffer.Steps().pixel_step, 0);
  // Width below zero is refused unless the plane is constant in x.
  EXPECT_RUNTIME_ERROR(ctx(), buffer.Allocate(ctx(), {5, 0, 0, 3}, InitPlaneFormat(1, false, false),
                                              false),
                       kOutOfRange);
  EXPECT_NO_ENGINE_ERROR(ctx(), buffer.Allocate(ctx(), {5, 0, 0, 3},
                                                InitPlaneFormat(1, true, false), false));
}

TEST_F(PixelLayoutTest, ConstantPlanesAreAddressedAtAnyColumn) {
  // The unbounded origin's x0 is INT32_MIN: a 32-bit difference would wrap.
  const PlaneDescriptor opaque = OpaquePlane();
  EXPECT_EQ(PlanePixelAddress(opaque, INT32_MAX, INT32_MIN), &kOpaqueByte);
  EXPECT_EQ(PlanePixelAddress(opaque, 0, 0), &kOpaqueByte);
  PlaneBuffer buffer(arena);
  buffer.Allocate(ctx(), {-10, -10, 10, 10}, InitPlaneFormat(1, false, false), true);
  const PlaneDescriptor plane = buffer.Descriptor();
  EXPECT_EQ(PlanePixelAddress(plane, 9, 9) - buffer.Data(), 19 * 20 + 19);
  PlaneCursor* cursor = MakePlaneCursorOnArena(arena, &plane);
  cursor->row = CursorRowAddress(*cursor, 1);
  EXPECT_EQ(CursorColumnAddress(*cursor, -10) - buffer.Data(), 11 * 20);
  EXPECT_EQ(MakePlaneCursorOnArena(arena, nullptr), nullptr);
}

}  // namespace
}  // namespace scryva
