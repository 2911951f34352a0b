#include "raster/color_space.h"

#include <gtest/gtest.h>

#include "raster/plane_buffer.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/support/device_color_doubles.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::DeviceColorSpaceDouble;
using testing::DeviceFamily;

class ColorSpaceTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  testing::TestEngine engine;
};

TEST_F(ColorSpaceTest, RangeNeedsTwoValuesPerComponent) {
  DeviceColorSpaceDouble rgb(ctx(), DeviceFamily::kRgb);
  EXPECT_EQ(rgb.ComponentCount(), 3);
  EXPECT_TRUE(rgb.Range().empty());
  const Fixed four[4] = {0, kFixedOne, 0, kFixedOne};
  EXPECT_RUNTIME_ERROR(ctx(), rgb.SetRange(four), kMalformed);
  const Fixed six[6] = {0, kFixedOne, -kFixedOne, kFixedOne, 0, 2 * kFixedOne};
  rgb.SetRange(six);
  ASSERT_EQ(rgb.Range().size(), 6u);
  EXPECT_EQ(rgb.Range()[5], 2 * kFixedOne);
  EXPECT_GE(rgb.MemorySize(), sizeof(rgb) + sizeof(six));
}

TEST_F(ColorSpaceTest, ConvertersWorkThroughThePlaneDescriptors) {
  DeviceColorSpaceDouble cmyk(ctx(), DeviceFamily::kCmyk);
  DeviceColorSpaceDouble rgb(ctx(), DeviceFamily::kRgb);
  EXPECT_TRUE(cmyk.IsSubtractive());
  EXPECT_FALSE(rgb.IsSubtractive());
  EXPECT_FALSE(cmyk.Equals(rgb));
  Arena& arena = ctx().CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  ColorConverter* converter = cmyk.CreateSampleConverter(rgb, 0, kConverterForSamples, false);
  ASSERT_NE(converter, nullptr);
  PlaneBuffer source(arena);
  source.Allocate(ctx(), {0, 0, 2, 1}, InitPlaneFormat(4, false, false), true);
  PlaneBuffer destination(arena);
  destination.Allocate(ctx(), {0, 0, 2, 1}, InitPlaneFormat(3, false, false), true);
  // Pixel 1: cyan 255, so red 0; the others stay white.
  const PlaneDescriptor in = source.Descriptor();
  PlanePixelAddress(in, 1, 0)[in.steps->first_offset] = 255;
  converter->ConvertRect(destination.Descriptor(), in, {0, 0, 2, 1});
  const PlaneDescriptor out = destination.Descriptor();
  const uint8_t* pixel1 = PlanePixelAddress(out, 1, 0);
  EXPECT_EQ(pixel1[2], 0);    // red, component 0, stored last of three
  EXPECT_EQ(pixel1[1], 255);  // green
  EXPECT_EQ(pixel1[0], 255);  // blue
  EXPECT_EQ(PlanePixelAddress(out, 0, 0)[2], 255);
}

}  // namespace
}  // namespace scryva
