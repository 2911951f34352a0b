#include "raster/image_sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/png_image.h"

namespace scryva {
namespace {

constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }

// A 2 x 2 RGB image: red, green / blue, white.
const std::vector<uint8_t> kQuad{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

ImageSamples QuadSamples() { return ImageSamples{kQuad, 6, 2, 2, 3}; }

struct Sampled {
  std::vector<uint8_t> color;
  std::vector<uint8_t> coverage;
};

Sampled SampleRow(const ImageSamples& image, const FixedMatrix& m, ImageWrap wrap, int32_t x,
                  int32_t y, int32_t count) {
  ImageMapping mapping;
  EXPECT_TRUE(MapImageToDevice(m, image.width, image.height, mapping));
  Sampled out{std::vector<uint8_t>(static_cast<size_t>(count * image.channels), 0x77),
              std::vector<uint8_t>(static_cast<size_t>(count), 0x77)};
  SampleNearestRow(image, mapping, wrap, x, y, count, out.color, out.coverage);
  return out;
}

TEST(ImageSamplingTest, NearestSamplesFollowTheMatrix) {
  const std::vector<uint8_t> red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255},
      white{255, 255, 255};
  auto pixels = [](std::initializer_list<std::vector<uint8_t>> list) {
    std::vector<uint8_t> all;
    for (const auto& p : list) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct Case {
    const char* name;
    FixedMatrix matrix;
    ImageWrap wrap;
    int32_t y;
    std::vector<uint8_t> color;
    std::vector<uint8_t> coverage;
  };
  const Case cases[] = {
      // Scaled by two, row 0 at the top (device y grows downwards); the fifth pixel lies
      // outside: the edge colour with no coverage.
      {"scaled", {F(4), 0, 0, F(-4), 0, F(4)}, {}, 0, pixels({red, red, green, green, green}),
       {255, 255, 255, 255, 0}},
      {"tiled", {F(4), 0, 0, F(-4), 0, F(4)}, {2, 2}, 0, pixels({red, red, green, green, red}),
       {255, 255, 255, 255, 255}},
      // Unit square turned a quarter: device x follows image rows upwards.
      {"quarter turn", {0, F(2), F(2), 0, 0, 0}, {}, 0, pixels({blue, red, red, red, red}),
       {255, 255, 0, 0, 0}},
      {"flipped", {F(-2), 0, 0, F(-2), F(2), F(2)}, {}, 1,
       pixels({white, blue, blue, blue, blue}), {255, 255, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Sampled got = SampleRow(QuadSamples(), c.matrix, c.wrap, 0, c.y, 5);
    EXPECT_EQ(got.color, c.color) << c.name;
    EXPECT_EQ(got.coverage, c.coverage) << c.name;
  }
}

TEST(ImageSamplingTest, WideImagesKeepExactPositions) {
  // 40,000 x 100 drawn 10,000 x 100: positions past 32,767 pixels must not wrap.
  const int32_t width = 40000;
  std::vector<uint8_t> data(static_cast<size_t>(width) * 100);
  for (int32_t y = 0; y < 100; ++y) {
    for (int32_t x = 0; x < width; ++x) data[static_cast<size_t>(y * width + x)] = x / 157 & 255;
  }
  const ImageSamples image{data, width, width, 100, 1};
  const Sampled got = SampleRow(image, {F(10000), 0, 0, F(-100), 0, F(100)}, {}, 9990, 50, 10);
  for (int32_t i = 0; i < 10; ++i) {
    const int32_t column = static_cast<int32_t>(std::floor((9990 + i + 0.5) * 4));
    EXPECT_EQ(got.color[static_cast<size_t>(i)], column / 157 & 255) << i;
    EXPECT_EQ(got.coverage[static_cast<size_t>(i)], 255);
  }
}

// Every pixel of a row sampled by its own position, as the general loop does: what the
// upright row's segments, runs and stepped periods must reproduce exactly.
Sampled PlainNearestRow(const ImageSamples& image, const ImageMapping& m, ImageWrap wrap,
                        int32_t x, int32_t y, int32_t count) {
  Sampled out;
  ImageRowStepper stepper(m, x, y, count);
  for (int32_t i = 0; i < count; ++i) {
    int64_t u = 0, v = 0;
    stepper.Next(u, v);
    const int64_t px = ImagePixelIndex(u >> 32, image.width, wrap.period_x);
    const int64_t py = ImagePixelIndex(v >> 32, image.height, wrap.period_y);
    const uint8_t* pixel = image.data.data() + py * image.row_bytes + px * image.channels;
    out.color.insert(out.color.end(), pixel, pixel + image.channels);
    const bool inside = ImagePositionCovered(u, m.cover_u0, m.cover_u1, wrap.period_x) &&
                        ImagePositionCovered(v, m.cover_v0, m.cover_v1, wrap.period_y);
    out.coverage.push_back(inside ? 255 : 0);
  }
  return out;
}

TEST(ImageSamplingTest, UprightRowsMatchPixelByPixelSampling) {
  // Steps of whole pixels (1:1), integer enlargements, reductions and odd fractions, forwards
  // and mirrored; rows that start left of the image and end right of it; crops; tiling by the
  // width and by a longer period; one to five channels.
  constexpr int32_t kWidth = 13, kHeight = 5;
  const int64_t one = int64_t{1} << 32;
  const int64_t steps[] = {one, one / 2, one / 3, 2 * one, one * 3 / 7, -one, -one / 2, 0};
  const int64_t starts[] = {-5 * one + one / 2, one / 2, 3 * one + 12345, 11 * one + one / 2};
  const ImageWrap wraps[] = {{0, 0}, {kWidth, kHeight}, {kWidth + 4, 0}, {1, 1}};
  for (int32_t channels = 1; channels <= 5; ++channels) {
    std::vector<uint8_t> data(static_cast<size_t>((kWidth * channels + 3) * kHeight));
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 29 + 7);
    const ImageSamples image{data, kWidth * channels + 3, kWidth, kHeight, channels};
    for (const int64_t step : steps) {
      for (const int64_t start : starts) {
        for (const ImageWrap& wrap : wraps) {
          for (const int crop : {0, 1, 2}) {
            ImageMapping m;
            m.width = kWidth;
            m.height = kHeight;
            m.u0 = start;
            m.v0 = one + one / 2;
            m.du_dx = step;
            m.dv_dy = one;
            // Crops whose edges fall just past a position and on one.
            const int64_t crop_u0[] = {0, 2 * one + 1, 3 * one + one / 2};
            const int64_t crop_u1[] = {int64_t{kWidth} << 32, 9 * one, 7 * one + one / 2 + 1};
            m.cover_u0 = crop_u0[crop];
            m.cover_u1 = crop_u1[crop];
            m.cover_v0 = 0;
            m.cover_v1 = int64_t{kHeight} << 32;
            for (const int32_t y : {-3, 0, 2, 9}) {
              const int32_t count = 37;
              const Sampled expected = PlainNearestRow(image, m, wrap, -4, y, count);
              Sampled got{std::vector<uint8_t>(static_cast<size_t>(count * channels), 0x77),
                          std::vector<uint8_t>(static_cast<size_t>(count), 0x77)};
              SampleNearestRow(image, m, wrap, -4, y, count, got.color, got.coverage);
              ASSERT_EQ(got.color, expected.color)
                  << channels << " " << step << " " << start << " " << wrap.period_x << " " << y;
              ASSERT_EQ(got.coverage, expected.coverage)
                  << channels << " " << step << " " << start << " " << wrap.period_x << " " << y;
            }
          }
        }
      }
    }
  }
}

TEST(ImageSamplingTest, UnusableMatricesAndBuffersDrawNothing) {
  ImageMapping mapping;
  EXPECT_FALSE(MapImageToDevice({0, 0, 0, 0, 0, 0}, 2, 2, mapping));
  EXPECT_FALSE(MapImageToDevice({1, 0, 0, 1, 0, 0}, 0x7FFFFFFF, 2, mapping));
  EXPECT_FALSE(MapImageToDevice(kIdentityMatrix, 0, 2, mapping));
  // A position far outside the image is clamped, never read out of bounds.
  ASSERT_TRUE(MapImageToDevice({F(4), 0, 0, F(-4), 0, F(4)}, 2, 2, mapping));
  std::vector<uint8_t> color(6, 0x77), coverage(2, 0x77);
  SampleNearestRow(QuadSamples(), mapping, {}, 0x7FFFFF00, -0x7FFFFF00, 2, color, coverage);
  EXPECT_EQ(coverage, (std::vector<uint8_t>{0, 0}));
  // Output spans too short, or samples shorter than their rows: nothing is written.
  std::vector<uint8_t> small(5, 0x77);
  SampleNearestRow(QuadSamples(), mapping, {}, 0, 0, 2, small, coverage);
  EXPECT_EQ(small, std::vector<uint8_t>(5, 0x77));
  const ImageSamples short_data{std::span(kQuad).first(11), 6, 2, 2, 3};
  EXPECT_FALSE(ImageSamplesValid(short_data));
  EXPECT_EQ(ImagePixelMatrix({F(10), 0, 0, F(20), F(1), F(2)}, 40000, 4),
            (FixedMatrix{16, 0, 0, F(-5), F(1), F(22)}));
}

TEST(ImageSamplingTest, BoxReductionAveragesWholeAndPartialBlocks) {
  struct Case {
    const char* name;
    int32_t width, height, level;
    std::vector<uint8_t> data, expected;
  };
  const Case cases[] = {
      {"width 5 at L1", 5, 1, 1, {10, 20, 40, 41, 200}, {15, 41, 200}},
      {"3 x 3 at L1", 3, 3, 1, {0, 4, 8, 4, 8, 9, 100, 50, 1}, {4, 9, 75, 1}},
      {"L0 copies", 2, 1, 0, {3, 250}, {3, 250}},
      {"3 at L2", 3, 1, 2, {1, 2, 4}, {2}},
  };
  for (const Case& c : cases) {
    const ImageSamples image{c.data, c.width, c.width, c.height, 1};
    std::vector<uint8_t> out(c.expected.size(), 0x77);
    ASSERT_TRUE(BoxReduceImage(image, c.level, out)) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
  std::vector<uint8_t> out(1);
  const std::vector<uint8_t> data{1, 2};
  EXPECT_FALSE(BoxReduceImage({data, 2, 2, 1, 1}, 16, out));
  EXPECT_FALSE(BoxReduceImage({data, 2, 2, 1, 1}, 0, out));  // out too short
}

// A photo-like gradient drawn at 30 degrees, for looking at.
TEST(ImageSamplingTest, RotatedGradientPng) {
  const int32_t size = 64;
  std::vector<uint8_t> data(static_cast<size_t>(size * size * 3));
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      uint8_t* p = &data[static_cast<size_t>((y * size + x) * 3)];
      p[0] = static_cast<uint8_t>(x * 4);
      p[1] = static_cast<uint8_t>(y * 4);
      p[2] = ((x / 8 + y / 8) & 1) ? 255 : 40;
    }
  }
  const ImageSamples image{data, size * 3, size, size, 3};
  const double angle = 30 * 3.14159265358979 / 180, side = 100;
  const FixedMatrix m{F(side * std::cos(angle)), F(side * std::sin(angle)),
                      F(side * std::sin(angle)), F(-side * std::cos(angle)), F(10),
                      F(10 + side * std::cos(angle))};
  testing::RgbImage png{160, 160, std::vector<uint8_t>(160 * 160 * 3, 255)};
  for (int32_t y = 0; y < 160; ++y) {
    const Sampled row = SampleRow(image, m, {}, 0, y, 160);
    for (int32_t x = 0; x < 160; ++x) {
      if (row.coverage[static_cast<size_t>(x)] == 0) continue;
      for (int32_t c = 0; c < 3; ++c) {
        png.pixels[static_cast<size_t>((y * 160 + x) * 3 + c)] =
            row.color[static_cast<size_t>(x * 3 + c)];
      }
    }
  }
  // Red grows along the image's rows, which run 30 degrees down from the x axis.
  const size_t near_origin = static_cast<size_t>((14 * 160 + 62) * 3);
  const size_t along_row = static_cast<size_t>((57 * 160 + 134) * 3);
  EXPECT_LT(png.pixels[near_origin], 40);
  EXPECT_GT(png.pixels[along_row], 200);
  EXPECT_TRUE(testing::WriteRgbPng(::testing::TempDir() + "image_nearest_rotated.png", png));
}

}  // namespace
}  // namespace scryva
