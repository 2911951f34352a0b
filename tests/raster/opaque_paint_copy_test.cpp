#include "raster/opaque_paint_copy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raster/plane_records.h"

namespace scryva {
namespace {

TEST(OpaquePaintCopyTest, FastLoopMatchesTheScalarTwinAtEveryLength) {
  for (const int32_t count : {0, 1, 3, 4, 5, 8, 15, 33}) {
    std::vector<uint8_t> paint(static_cast<size_t>(count) * 4 + 4);
    for (size_t i = 0; i < paint.size(); ++i) paint[i] = static_cast<uint8_t>(i * 53 + 7);
    std::vector<uint8_t> fast(paint.size(), 9), scalar(paint.size(), 9);
    CopyOpaquePixels(fast.data(), paint.data(), count);
    CopyOpaquePixelsScalar(scalar.data(), paint.data(), count);
    EXPECT_EQ(fast, scalar) << count;
    // The pixel past the end is untouched; every copied one is opaque.
    EXPECT_EQ(fast.back(), 9) << count;
    for (int32_t i = 0; i < count; ++i) EXPECT_EQ(fast[static_cast<size_t>(i) * 4 + 3], 255);
  }
}

TEST(OpaquePaintCopyTest, OnlyOpaquePaintsOfThePageLayoutAreCopied) {
  static constexpr PlaneSteps kBgrx{3, 2, -1, 4, 0, true};
  static constexpr PlaneSteps kRgbx{3, 0, 1, 4, 0, true};
  uint8_t row[16] = {};
  const IntRect origin{0, 0, 4, 1};
  PlaneDescriptor opaque = OpaquePlane();
  PlaneCursor opaque_cursor{opaque.data, opaque.data, opaque.origin, opaque.steps};
  PlaneCursor alpha_cursor{row, row, &origin, &kBgrx};
  PlaneCursor bgrx{row, row, &origin, &kBgrx};
  PlaneCursor rgbx{row, row, &origin, &kRgbx};
  const PlaneTriple copied{nullptr, &opaque_cursor, &bgrx};
  EXPECT_TRUE(IsOpaqueFourBytePaint(&copied));
  const PlaneTriple translucent{nullptr, &alpha_cursor, &bgrx};
  EXPECT_FALSE(IsOpaqueFourBytePaint(&translucent));
  const PlaneTriple reordered{nullptr, &opaque_cursor, &rgbx};
  EXPECT_FALSE(IsOpaqueFourBytePaint(&reordered));
  const PlaneTriple colourless{nullptr, &opaque_cursor, nullptr};
  EXPECT_FALSE(IsOpaqueFourBytePaint(&colourless));
  EXPECT_FALSE(IsOpaqueFourBytePaint(nullptr));
}

}  // namespace
}  // namespace scryva
