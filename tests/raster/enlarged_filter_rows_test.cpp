#include "raster/enlarged_filter_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "raster/image_filter_window.h"
#include "raster/image_resampler.h"

namespace scryva {
namespace {

constexpr Fixed F(double v) { return static_cast<Fixed>(std::lround(v * 65536.0)); }

struct Case {
  double scale_x;  // device pixels per image pixel
  double scale_y;
  bool flip_x;
  bool flip_y;
  ImageWrap wrap;
  int32_t first_column;  // device column of the row's first pixel
  int32_t extra;         // device pixels past the image's right edge (negative: a crop)
};

enum class Order { kDown, kUp, kScattered };

// Every device row of an upright enlarged image, filtered through the ring of rows filtered
// across, must be the bytes of FilterImageRow over the same taps: grey, RGB (its own loops for
// two, four and six taps), CMYK and five channels; bilinear, cubic and the three-lobe sinc
// (whose sums need more than 32 bits); whole and fractional scales, one axis reduced, flips,
// tiles, windows past every edge and rows cropped on either side; the rows asked for top
// down, bottom up and out of order, so that the ring both slides and is refilled.
TEST(EnlargedFilterRowsTest, EveryRowEqualsTheWindowSums) {
  const Case cases[] = {
      {2.0, 2.0, false, false, {}, -3, 3},        // the plain twice-size draw
      {2.7, 1.3, false, false, {}, -2, 4},        // fractional, different per axis
      {0.6, 3.0, false, false, {}, -1, 2},        // reduced across, enlarged down
      {4.5, 4.5, true, false, {}, -5, 6},         // flipped across
      {1.7, 2.2, false, true, {}, 0, 0},          // flipped down
      {2.0, 2.5, false, false, {17, 11}, -9, 9},  // tiled both ways
      {3.1, 1.9, false, false, {}, 11, -20},      // cropped on both sides
  };
  int32_t rows_checked = 0, fit_32 = 0, wide = 0;
  for (const int32_t channels : {1, 3, 4, 5}) {
    std::vector<uint8_t> data(static_cast<size_t>(17 * 11 * channels));
    uint32_t seed = 5;
    for (uint8_t& v : data) {
      seed = seed * 1103515245 + 12345;
      // Hard 0 | 255 edges make the lobes overshoot into the clamp.
      v = (seed >> 28) < 4 ? ((seed >> 27) & 1 ? 255 : 0) : static_cast<uint8_t>(seed >> 24);
    }
    const ImageSamples image{data, 17 * channels, 17, 11, channels};
    for (const int32_t mode : {2, 3, 7}) {
      for (const Case& c : cases) {
        const double width = 17 * c.scale_x, height = 11 * c.scale_y;
        const FixedMatrix m{F(c.flip_x ? -width : width),
                            0,
                            0,
                            F(c.flip_y ? -height : height),
                            F(c.flip_x ? width + 0.3 : 0.3),
                            F(c.flip_y ? height + 0.6 : 0.6)};
        ImageMapping mapping;
        ASSERT_TRUE(MapImageToDevice(m, 17, 11, mapping));
        const ImageResampler resampler(mapping, ImageFilter{false, mode, 2});
        const KernelWeightTable& table = resampler.Table();
        EnlargedFilterRows enlarged(table);
        ASSERT_TRUE(enlarged.Suits(mapping)) << mode << " " << c.scale_x << " " << c.scale_y;
        int64_t largest = 0;
        for (int32_t f = -table.phases / 2; f <= table.phases / 2; ++f) {
          int64_t sum = 0;
          for (int32_t j = 0; j < table.taps; ++j) sum += std::abs(table.Row(f)[j]);
          largest = std::max(largest, sum);
        }
        ++(WindowSumsFit32(largest) ? fit_32 : wide);
        const int32_t count = static_cast<int32_t>(std::ceil(width)) + c.extra - c.first_column;
        const int32_t device_rows = static_cast<int32_t>(std::ceil(height)) + 4;
        std::vector<int32_t> order(static_cast<size_t>(device_rows));
        std::iota(order.begin(), order.end(), -2);
        for (const Order o : {Order::kDown, Order::kUp, Order::kScattered}) {
          if (o == Order::kUp) std::reverse(order.begin(), order.end());
          if (o == Order::kScattered) {
            for (size_t i = 0; i < order.size(); ++i)
              std::swap(order[i], order[i * 7 % order.size()]);
          }
          for (const int32_t y : order) {
            std::vector<FilterTap> taps(static_cast<size_t>(count)), across(taps);
            ImageRowStepper stepper(mapping, c.first_column, y, count);
            for (size_t i = 0; i < taps.size(); ++i) {
              int64_t u = 0, v = 0;
              stepper.Next(u, v);
              taps[i] = resampler.TapAt(u, v);
              across[i] = FilterTap{taps[i].x, 0, taps[i].phase_x, 0};
            }
            std::vector<uint8_t> ring(static_cast<size_t>(count * channels), 0xA5);
            std::vector<uint8_t> direct(ring);
            ASSERT_TRUE(
                enlarged.FilterRow(image, c.wrap, table, across, taps[0].y, taps[0].phase_y, ring));
            FilterImageRow(image, c.wrap, table, taps, direct);
            ASSERT_EQ(ring, direct) << channels << " " << mode << " " << c.scale_x << " "
                                    << c.scale_y << " " << static_cast<int>(o) << " " << y;
            ++rows_checked;
          }
        }
      }
    }
  }
  EXPECT_GT(rows_checked, 5000);
  EXPECT_GT(fit_32, 0);
  EXPECT_GT(wide, 0);
}

TEST(EnlargedFilterRowsTest, NewTapsOrSamplesAreFilteredAgain) {
  // Rows held for one image, row length or tiling must not be read for another: the ring
  // follows the samples and the row it was filled for; new taps across need Forget().
  std::vector<uint8_t> first(9 * 7 * 3), second(first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    first[i] = static_cast<uint8_t>(i * 13);
    second[i] = static_cast<uint8_t>(255 - i * 29);
  }
  ImageMapping mapping;
  ASSERT_TRUE(MapImageToDevice({F(27), 0, 0, F(21), 0, 0}, 9, 7, mapping));
  const ImageResampler resampler(mapping, ImageFilter{false, 3, 2});
  const KernelWeightTable& table = resampler.Table();
  EnlargedFilterRows enlarged(table);
  auto row = [&](const std::vector<uint8_t>& data, ImageWrap wrap, int32_t count, int32_t column,
                 bool fresh) {
    const ImageSamples image{data, 27, 9, 7, 3};
    std::vector<FilterTap> taps(static_cast<size_t>(count));
    ImageRowStepper stepper(mapping, column, 10, count);
    for (FilterTap& tap : taps) {
      int64_t u = 0, v = 0;
      stepper.Next(u, v);
      tap = resampler.TapAt(u, v);
    }
    std::vector<uint8_t> out(static_cast<size_t>(count * 3));
    EnlargedFilterRows alone(table);
    EXPECT_TRUE((fresh ? alone : enlarged)
                    .FilterRow(image, wrap, table, taps, taps[0].y, taps[0].phase_y, out));
    return out;
  };
  EXPECT_EQ(row(first, {}, 30, 0, false), row(first, {}, 30, 0, true));
  EXPECT_EQ(row(second, {}, 30, 0, false), row(second, {}, 30, 0, true));
  EXPECT_EQ(row(second, {9, 7}, 30, 0, false), row(second, {9, 7}, 30, 0, true));
  EXPECT_EQ(row(second, {9, 7}, 20, 0, false), row(second, {9, 7}, 20, 0, true));
  enlarged.Forget();
  EXPECT_EQ(row(second, {9, 7}, 20, 4, false), row(second, {9, 7}, 20, 4, true));
}

TEST(EnlargedFilterRowsTest, OnlyUprightEnlargementsWithSmallWindowsSuit) {
  struct Probe {
    FixedMatrix m;
    int32_t mode;
    bool suits;
  };
  const Probe probes[] = {
      {{F(40), 0, 0, F(30), 0, 0}, 3, true},       // enlarged
      {{F(40), 0, 0, F(-30), 0, F(30)}, 2, true},  // flipped
      {{F(5), 0, 0, F(30), 0, 0}, 2, true},        // reduced across only
      {{F(40), 0, 0, F(10), 0, 0}, 3, false},      // one device row per image row
      {{F(40), 0, 0, F(5), 0, 0}, 3, false},       // reduced down
      {{F(40), F(3), 0, F(30), 0, 0}, 3, false},   // skewed
      {{F(40), 0, 0, F(30), 0, 0}, 0, false},      // one tap
  };
  for (const Probe& p : probes) {
    ImageMapping mapping;
    ASSERT_TRUE(MapImageToDevice(p.m, 10, 10, mapping));
    const ImageResampler resampler(mapping, ImageFilter{false, p.mode, 2});
    EXPECT_EQ(EnlargedFilterRows(resampler.Table()).Suits(mapping), p.suits)
        << p.m.a << " " << p.m.b << " " << p.m.d << " " << p.mode;
  }
}

}  // namespace
}  // namespace scryva
