#include "raster/normal_over_spans.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "raster/byte_math.h"

namespace scryva {
namespace {

// The formula itself, byte by byte.
std::vector<uint8_t> Expected(const std::vector<uint8_t>& under, const uint8_t paint[4]) {
  std::vector<uint8_t> out(under.size());
  for (size_t i = 0; i < under.size(); ++i) {
    const int32_t k = static_cast<int32_t>(i % 4);
    out[i] = static_cast<uint8_t>(Div255(paint[k] * 255 + (255 - paint[3]) * under[i]));
  }
  return out;
}

TEST(NormalOverSpansTest, FastLoopScalarTwinSinglePixelsAndFormulaAgree) {
  const std::vector<std::vector<uint8_t>> paints = {
      {0, 0, 0, 0},       {0, 0, 0, 1},     {1, 1, 1, 1},     {0, 0, 0, 255},
      {255, 255, 255, 255}, {12, 200, 99, 255}, {64, 0, 127, 128}, {6, 5, 4, 7},
      // Colour above alpha: any bytes are accepted.
      {255, 0, 3, 0},     {200, 9, 9, 100}, {9, 9, 200, 100}};
  std::mt19937 random(3);
  for (const auto& paint : paints) {
    for (int32_t width = 0; width <= 17; ++width) {
      std::vector<uint8_t> under(4 * static_cast<size_t>(width));
      for (uint8_t& b : under) b = static_cast<uint8_t>(random());
      if (width > 2) {
        // Extremes under the paint as well.
        for (int k = 0; k < 4; ++k) {
          under[k] = 255;
          under[4 + k] = 0;
        }
      }
      const std::vector<uint8_t> expected = Expected(under, paint.data());
      std::vector<uint8_t> fast(under.size());
      std::vector<uint8_t> scalar(under.size());
      NormalOverSolid(fast.data(), under.data(), width, paint.data());
      NormalOverSolidScalar(scalar.data(), under.data(), width, paint.data());
      EXPECT_EQ(fast, expected) << int{paint[3]} << " width " << width;
      EXPECT_EQ(scalar, expected) << int{paint[3]} << " width " << width;
      // In place, as a painter's own pixels are composed.
      std::vector<uint8_t> in_place = under;
      NormalOverSolid(in_place.data(), in_place.data(), width, paint.data());
      EXPECT_EQ(in_place, expected) << int{paint[3]} << " width " << width;
      // One pixel at a time with the lanes set up once.
      const NormalOverPixel single(paint.data());
      std::vector<uint8_t> one_by_one = under;
      for (int32_t x = 0; x < width; ++x) {
        single.ComposeInPlace(&one_by_one[4 * static_cast<size_t>(x)]);
      }
      EXPECT_EQ(one_by_one, expected) << int{paint[3]} << " width " << width;
    }
  }
}

TEST(NormalOverSpansTest, CoverageScalesEveryByteOfThePaint) {
  const uint8_t paint[4] = {10, 128, 255, 255};
  for (const int32_t coverage : {0, 1, 16, 128, 240, 255}) {
    uint8_t out[4];
    ScalePaintByCoverage(paint, coverage, out);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(out[k], Div255(coverage * paint[k])) << coverage;
  }
}

}  // namespace
}  // namespace scryva
