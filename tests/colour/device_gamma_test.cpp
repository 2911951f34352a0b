// The shared conversions of every converter: bytes and 16.16, gamma, inversion, tints.

#include "colour/device_gamma.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/colour/icc/colour_test_support.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

TEST(DeviceGammaTest, BytesAndValuesRoundTrip) {
  EXPECT_EQ(ByteToFixed(0), 0);
  EXPECT_EQ(ByteToFixed(255), kFixedOne);
  EXPECT_EQ(FixedToByte(kFixedOne), 255);
  EXPECT_EQ(FixedToByte(0x8000), 127);
  EXPECT_EQ(FixedToByte(0x8001), 128);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(FixedToByte(ByteToFixed(static_cast<uint8_t>(b))), b);
  // Slightly above 1.0 stays white instead of wrapping to black.
  EXPECT_EQ(FixedToByte(kFixedOne + 300), 255);
  EXPECT_EQ(FixedToByte(-5), 0);
  EXPECT_EQ(GammaDecodeByte(0), 0);
  EXPECT_EQ(GammaDecodeByte(255), 255);
  EXPECT_EQ(GammaEncodeByte(255), 255);
  EXPECT_NEAR(GammaDecodeByte(128), 56, 1);
}

TEST(DeviceGammaTest, ValueGammaClampsNegativeComponentsFirst) {
  // -0.01 raised to 1/2.2 would come out as white; it is black.
  const Fixed in[3] = {-655, kFixedOne / 4, kFixedOne + 655};
  Fixed out[3];
  GammaEncodeValues(reinterpret_cast<uint8_t*>(out), 4, reinterpret_cast<const uint8_t*>(in), 4, 3);
  EXPECT_EQ(out[0], 0);
  EXPECT_NEAR(out[1], 34899, 64);  // 0.25^(1/2.2)
  EXPECT_EQ(out[2], kFixedOne);
  GammaDecodeValues(reinterpret_cast<uint8_t*>(out), 4, reinterpret_cast<const uint8_t*>(in), 4, 3);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[2], kFixedOne);
}

TEST(DeviceGammaTest, DirectTintsFillEveryComponent) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    struct Case {
      int n;
      bool subtractive;
      Fixed tint;
      Fixed expected;
    };
    const Case cases[] = {
        {4, true, kFixedOne / 4, kFixedOne / 4},
        {3, false, kFixedOne / 4, 3 * kFixedOne / 4},
        {4, true, 2 * kFixedOne, kFixedOne},
        {3, false, 2 * kFixedOne, 0},
    };
    for (const Case& c : cases) {
      DirectTintConverter* converter = MakeDirectTintConverter(ctx, c.n, true, c.subtractive);
      Fixed out[4] = {-1, -1, -1, -1};
      converter->ConvertPixel(reinterpret_cast<uint8_t*>(out), 4, reinterpret_cast<const uint8_t*>(&c.tint), 4);
      for (int k = 0; k < c.n; ++k) EXPECT_EQ(out[k], c.expected);
    }
    DirectTintConverter* bytes = MakeDirectTintConverter(ctx, 3, false, false);
    const std::vector<uint8_t> tints = {0, 64, 255};
    const std::vector<uint8_t> out = testing::ConvertRow(*bytes, tints, 1, 3);
    EXPECT_EQ(out, (std::vector<uint8_t>{255, 255, 255, 191, 191, 191, 0, 0, 0}));
    // Empty rectangles write nothing.
    std::vector<uint8_t> untouched(3, 9);
    std::vector<uint8_t> source(1, 0);
    testing::RowPlane d(untouched, 3, 1);
    testing::RowPlane s(source, 1, 1);
    bytes->ConvertRect(d.plane, s.plane, IntRect{0, 0, 0, 1});
    EXPECT_EQ(untouched, (std::vector<uint8_t>(3, 9)));
  });
}

}  // namespace
}  // namespace scryva
