#include "raster/image_affine_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "raster/image_resampler.h"

namespace scryva {
namespace {

constexpr Fixed F(double v) { return static_cast<Fixed>(std::lround(v * 65536.0)); }

// The image of width x height pixels drawn `scale` device pixels per image pixel (negative
// flips that axis), turned by `degrees`, its unit square's origin at (tx, ty).
FixedMatrix Turned(double width, double height, double scale_x, double scale_y,
                   double degrees, double tx, double ty) {
  const double a = degrees * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
  const double w = width * scale_x, h = height * scale_y;
  return {F(w * c), F(w * s), F(-h * s), F(h * c), F(tx), F(ty)};
}

std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
  std::vector<uint8_t> data(size);
  for (uint8_t& byte : data) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(seed >> 24);
  }
  return data;
}

struct Row {
  std::vector<uint8_t> color;
  std::vector<uint8_t> coverage;
  bool operator==(const Row&) const = default;
};

// The plain row: sampled pixel by pixel, then the colour cleared where nothing is covered, as
// the image paint does with it.
Row PlainRow(const ImageSamples& image, const ImageMapping& mapping, ImageResampler* resampler,
             int32_t x, int32_t y, int32_t count) {
  Row row{std::vector<uint8_t>(static_cast<size_t>(count * image.channels), 0xA5),
          std::vector<uint8_t>(static_cast<size_t>(count), 0xA5)};
  if (resampler != nullptr) {
    std::vector<FilterTap> taps(static_cast<size_t>(count));
    resampler->SampleRow(image, mapping, {}, x, y, count, row.color, row.coverage, taps);
  } else {
    SampleNearestRow(image, mapping, {}, x, y, count, row.color, row.coverage);
  }
  for (size_t i = 0; i < row.coverage.size(); ++i) {
    if (row.coverage[i] == 0) {
      std::fill_n(row.color.begin() + static_cast<ptrdiff_t>(i * size_t(image.channels)),
                  image.channels, 0);
    }
  }
  return row;
}

struct Case {
  const char* name;
  int32_t width, height, channels;
  double scale_x, scale_y, degrees, tx, ty;
  int32_t mode;  // -1: nearest
  // Coverage moved past the samples by this many pixels on every side (a crop's coverage
  // reaches past its samples; a negative value narrows it as a reduction's partial block does).
  int32_t cover_margin = 0;
};

TEST(ImageAffineRowsTest, RowsEqualThePlainPathByteForByte) {
  const Case cases[] = {
      {"nearest rgb 30 deg", 23, 17, 3, 1.0, 1.0, 30, 10, 4, -1},
      {"nearest grey near 0 deg", 40, 9, 1, 1.3, 1.3, 0.2, 2, 3, -1},
      {"nearest cmyk near 90 deg", 11, 31, 4, 2.0, 2.0, 89.9, 40, 1, -1},
      {"nearest five channels near 180", 13, 13, 5, 1.5, 1.5, 179.7, 30, 30, -1},
      {"nearest rgb a quarter turn", 12, 7, 3, 1.5, 1.5, 90, 20, 1, -1},
      {"nearest rgb three quarters far right", 9, 14, 3, 2.2, 2.2, 270, 30000, 30, -1},
      {"nearest flipped x", 19, 14, 3, -1.7, 1.0, 41, 35, 2, -1},
      {"nearest flipped y minified", 64, 50, 3, 0.4, -0.4, 12, 6, 30, -1},
      {"nearest crop coverage", 21, 19, 3, 1.2, 1.2, 33, 14, 2, -1, 4},
      {"nearest narrowed coverage", 21, 19, 1, 1.2, 1.2, 63, 24, 2, -1, -2},
      {"bilinear rgb 30 deg", 23, 17, 3, 1.0, 1.0, 30, 10, 4, 2},
      {"bilinear grey magnified flipped", 9, 12, 1, -3.1, 2.9, 120, 30, 20, 2},
      {"bilinear cmyk near 90", 15, 15, 4, 1.0, 1.0, 90.05, 20, 0.5, 2},
      {"bilinear crop coverage", 21, 19, 3, 1.0, 1.0, 210, 30, 35, 2, 3},
      {"bilinear minified wide window", 70, 60, 3, 0.3, 0.3, 25, 15, 2, 2},
      {"cubic rgb at 1:1", 23, 17, 3, 1.0, 1.0, 30, 10, 4, 3},
      {"cubic rgb magnified", 10, 10, 3, 2.5, 2.5, -30, 3, 20, 3},
      {"cubic grey near 180", 18, 22, 1, 1.1, 1.1, 180.3, 25, 30, 3},
      {"cubic rgb a quarter turn", 13, 9, 3, 1.0, 1.0, 90, 20, 1, 3},
      {"cubic minified", 60, 60, 3, 0.6, 0.6, 30, 20, 1, 3},
      {"cubic cmyk flipped", 14, 11, 4, -1.2, 1.2, 200, 30, 20, 3},
      {"cubic two channels crop", 17, 13, 2, 1.4, 1.4, 75, 25, 1, 3, 5},
      {"sinc rgb at 1:1", 23, 17, 3, 1.0, 1.0, 30, 10, 4, 7},
      {"sinc cmyk magnified", 12, 9, 4, 2.0, 2.0, 150, 30, 25, 7},
      {"sinc grey minified", 50, 40, 1, 0.8, 0.8, 300, 5, 30, 7},
      {"sinc seven channels", 9, 9, 7, 1.6, 1.6, 20, 8, 1, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> data =
        Noise(static_cast<size_t>(c.width * c.height * c.channels), 7u + uint32_t(c.width));
    const ImageSamples image{data, int64_t{c.width} * c.channels, c.width, c.height, c.channels};
    ImageMapping mapping;
    ASSERT_TRUE(MapImageToDevice(
        Turned(c.width, c.height, c.scale_x, c.scale_y, c.degrees, c.tx, c.ty), c.width,
        c.height, mapping));
    mapping.cover_u0 -= int64_t{c.cover_margin} << 32;
    mapping.cover_v0 -= int64_t{c.cover_margin} << 32;
    mapping.cover_u1 += int64_t{c.cover_margin} << 32;
    mapping.cover_v1 += int64_t{c.cover_margin} << 32;
    ImageResampler resampler(mapping, ImageFilter{false, c.mode, 2});
    ImageResampler* plain_resampler = c.mode < 0 ? nullptr : &resampler;
    const ImageAffineRows rows(c.mode < 0 ? nullptr : &resampler.Table());
    const IntRect& b = mapping.device_bounds;
    int32_t rows_taken = 0;
    for (int32_t y = b.y0 - 2; y < b.y1 + 2; ++y) {
      // Rows from left of the image to right of it, and one starting inside it.
      for (const int32_t x : {b.x0 - 3, (b.x0 + b.x1) / 2}) {
        const int32_t count = b.x1 + 3 - x;
        Row fast{std::vector<uint8_t>(static_cast<size_t>(count * c.channels), 0x5A),
                 std::vector<uint8_t>(static_cast<size_t>(count), 0x5A)};
        if (!rows.SampleRow(image, mapping, {}, x, y, count, fast.color, fast.coverage)) continue;
        ++rows_taken;
        ASSERT_EQ(fast, PlainRow(image, mapping, plain_resampler, x, y, count))
            << "row " << y << " from " << x;
      }
    }
    EXPECT_GT(rows_taken, 0);
  }
}

TEST(ImageAffineRowsTest, RowsItCannotTakeAreLeftToThePlainPath) {
  const std::vector<uint8_t> data = Noise(8 * 8 * 3, 3);
  const ImageSamples image{data, 24, 8, 8, 3};
  ImageMapping turned, upright;
  ASSERT_TRUE(MapImageToDevice(Turned(8, 8, 1, 1, 30, 4, 1), 8, 8, turned));
  ASSERT_TRUE(MapImageToDevice(Turned(8, 8, 1, 1, 0, 0, 0), 8, 8, upright));
  const ImageAffineRows rows(nullptr);
  std::vector<uint8_t> color(60, 0x5A), coverage(20, 0x5A);
  const std::vector<uint8_t> untouched_color = color, untouched_coverage = coverage;
  EXPECT_FALSE(rows.SampleRow(image, upright, {}, 0, 3, 20, color, coverage));
  EXPECT_FALSE(rows.SampleRow(image, turned, {8, 0}, 0, 3, 20, color, coverage));
  EXPECT_FALSE(rows.SampleRow(image, turned, {0, 8}, 0, 3, 20, color, coverage));
  EXPECT_FALSE(rows.SampleRow(image, turned, {}, 0, 3, 21, color, coverage));
  const ImageSamples short_data{std::span(data).first(100), 24, 8, 8, 3};
  EXPECT_FALSE(rows.SampleRow(short_data, turned, {}, 0, 3, 20, color, coverage));
  EXPECT_EQ(color, untouched_color);
  EXPECT_EQ(coverage, untouched_coverage);
}

TEST(ImageAffineRowsTest, AxisSpansMatchTestingEveryColumn) {
  struct SpanCase {
    int64_t start, step, low, high;
    int32_t count;
  };
  constexpr int64_t kOne = int64_t{1} << 32;
  const SpanCase cases[] = {
      {-3 * kOne, kOne / 3, 0, 5 * kOne, 40},
      {7 * kOne, -kOne / 3 - 1, 0, 5 * kOne, 40},
      {0, kOne, 0, kOne, 3},           // the low bound itself is inside, the high one not
      {kOne - 1, -1, 0, kOne, 5},      // one unit at a time
      {2 * kOne, 0, 0, 5 * kOne, 9},   // no step: all
      {5 * kOne, 0, 0, 5 * kOne, 9},   // no step: none
      {INT64_MIN / 2, INT64_MAX / 64, -kOne, kOne, 64},
      {INT64_MAX / 2, INT64_MIN / 64, -kOne, kOne, 64},
      {100 * kOne, kOne, 0, 5 * kOne, 12},  // never inside
      {0, kOne, 3 * kOne, 2 * kOne, 12},    // empty range
  };
  for (const SpanCase& c : cases) {
    int32_t first = -1, last = -1;
    ImageAxisSpan(c.start, c.step, c.low, c.high, c.count, first, last);
    __extension__ using Wide = __int128;
    std::string expected, found;
    for (int32_t i = 0; i < c.count; ++i) {
      const Wide p = Wide{c.start} + Wide{c.step} * i;
      expected += p >= c.low && p < c.high ? '1' : '0';
      found += i >= first && i < last ? '1' : '0';
    }
    EXPECT_EQ(found, expected) << c.start << " + i * " << c.step;
    EXPECT_LE(first, last);
  }
}

}  // namespace
}  // namespace scryva
