#include "raster/image_resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace scryva {
namespace {

constexpr Fixed F(double v) { return static_cast<Fixed>(std::lround(v * 65536.0)); }

FixedMatrix Turned(double width, double height, double degrees, double tx, double ty) {
  const double a = degrees * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
  return {F(width * c), F(width * s), F(-height * s), F(height * c), F(tx), F(ty)};
}

struct Row {
  std::vector<uint8_t> color;
  std::vector<uint8_t> coverage;
};

// Samples one device row; buffers are exact-size and filled with a pattern first, so a write
// past them or an unwritten pixel shows.
Row Sample(const ImageSamples& image, const FixedMatrix& m, const ImageFilter& filter,
           ImageWrap wrap, int32_t x, int32_t y, int32_t count) {
  ImageMapping mapping;
  EXPECT_TRUE(MapImageToDevice(m, image.width, image.height, mapping));
  ImageResampler resampler(mapping, filter);
  Row row{std::vector<uint8_t>(static_cast<size_t>(count * image.channels), 0xA5),
          std::vector<uint8_t>(static_cast<size_t>(count), 0xA5)};
  std::vector<FilterTap> taps(static_cast<size_t>(count), FilterTap{-77, 99, 1000, -1000});
  resampler.SampleRow(image, mapping, wrap, x, y, count, row.color, row.coverage, taps);
  return row;
}

ImageFilter Mode(int32_t mode) { return ImageFilter{false, mode, 2}; }

TEST(ImageResamplerTest, BilinearRowsAtTwice) {
  // Two gray pixels 0 and 255 drawn twice as large: pixel centres at 0.25, 0.75, 1.25, 1.75.
  const std::vector<uint8_t> data{0, 255};
  const ImageSamples image{data, 2, 2, 1, 1};
  const Row row = Sample(image, {F(4), 0, 0, F(2), 0, 0}, Mode(2), {}, 0, 0, 5);
  EXPECT_EQ(row.color, (std::vector<uint8_t>{0, 64, 191, 255, 255}));
  EXPECT_EQ(row.coverage, (std::vector<uint8_t>{255, 255, 255, 255, 0}));
  // Tiled, the seam mixes the pixel one period away instead of the edge.
  const Row tiled = Sample(image, {F(4), 0, 0, F(2), 0, 0}, Mode(2), {2, 1}, 0, 0, 5);
  EXPECT_EQ(tiled.color, (std::vector<uint8_t>{64, 64, 191, 191, 64}));
  // Mode 0 at 2.5 is the nearest pixel (centres at 0.1, 0.5, 0.9, 1.3 and 1.7).
  const Row box = Sample(image, {F(5), 0, 0, F(2.5), F(0.25), 0}, Mode(0), {}, 0, 0, 5);
  EXPECT_EQ(box.color, (std::vector<uint8_t>{0, 0, 0, 255, 255}));
}

TEST(ImageResamplerTest, FlatImagesStayFlatInEveryMode) {
  // Every row of every table sums to exactly 2048: a flat image stays exactly flat at any
  // scale and angle, whatever the kernel's lobes.
  std::vector<uint8_t> data(20 * 20 * 3);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 3 == 0 ? 200 : 17 * (i % 3));
  const ImageSamples image{data, 60, 20, 20, 3};
  for (int32_t mode = 0; mode <= 9; ++mode) {
    for (const double scale : {0.05, 0.3, 0.7, 1.0, 2.5, 5.0}) {
      for (const double degrees : {0.0, 30.0}) {
        const FixedMatrix m = Turned(20 * scale, 20 * scale, degrees, 3, 3);
        const Row row = Sample(image, m, Mode(mode), {}, 0, 4, 12);
        for (size_t i = 0; i < 12; ++i) {
          if (row.coverage[i] == 0) continue;
          EXPECT_EQ(row.color[i * 3], 200) << mode << " " << scale << " " << degrees;
          EXPECT_EQ(row.color[i * 3 + 1], 17) << mode << " " << scale << " " << degrees;
          EXPECT_EQ(row.color[i * 3 + 2], 34) << mode << " " << scale << " " << degrees;
        }
      }
    }
  }
}

TEST(ImageResamplerTest, TinyImagesInEveryModeReadOnlyTheImage) {
  // Images of 1 to T + 1 pixels a side, in every mode at scales that make the kernels wide:
  // the windows reach far past the image, and read nothing outside it (ASan watches the
  // exact-size samples); outputs stay within the image's range for kernels without lobes.
  for (int32_t mode = 0; mode <= 9; ++mode) {
    for (const double scale : {0.1, 0.6, 1.0, 3.0}) {
      ImageMapping probe;
      const int32_t max_side = 8;
      ASSERT_TRUE(MapImageToDevice({F(scale), 0, 0, F(scale), 0, 0}, 1, 1, probe));
      const ImageResampler probe_resampler(probe, Mode(mode));
      const int32_t taps = probe_resampler.Table().taps;
      const ImageKernelChoice& k = probe_resampler.Choice();
      for (int32_t side = 1; side <= std::min(taps + 1, max_side); ++side) {
        for (const int32_t channels : {1, 3, 5}) {
          std::vector<uint8_t> data(static_cast<size_t>(side * side * channels));
          for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(60 + i * 37 % 100);
          const ImageSamples image{data, side * channels, side, side, channels};
          const double device = side * scale;
          const Row row = Sample(image, Turned(device, device, 30, device, 0), Mode(mode), {},
                                 -2, static_cast<int32_t>(device / 2), static_cast<int32_t>(device * 2) + 4);
          bool covered = false;
          for (size_t i = 0; i < row.coverage.size(); ++i) {
            ASSERT_TRUE(row.coverage[i] == 0 || row.coverage[i] == 255);
            covered |= row.coverage[i] == 255;
          }
          const bool lobes = k.kernel == kKernelKeysCubic || k.kernel == kKernelWindowedSinc3 ||
                             k.kernel == kKernelWindowedSinc4;
          if (!lobes) {
            for (const uint8_t v : row.color) {
              ASSERT_GE(v, 60) << mode << " " << scale << " " << side;
              ASSERT_LE(v, 160) << mode << " " << scale << " " << side;
            }
          }
          (void)covered;
        }
      }
    }
  }
}

TEST(ImageResamplerTest, UprightRowsInTwoPassesEqualTheDirectSums) {
  // Straight and flipped images sum each column down the window once; the bytes must be those
  // of the direct window sums, clamped edges and tiles included.
  // Grey, RGB (its own loops for two and four taps), CMYK and five channels.
  int32_t checked = 0;
  for (const int32_t channels : {1, 3, 4, 5}) {
    std::vector<uint8_t> data(static_cast<size_t>(37 * 23 * channels));
    uint32_t seed = 7;
    for (uint8_t& v : data) v = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
    const ImageSamples image{data, 37 * channels, 37, 23, channels};
    for (const int32_t mode : {0, 2, 3, 7, 9}) {
      for (const double scale : {0.4, 0.8, 1.0, 2.7}) {
        for (const bool flip : {false, true}) {
          for (const ImageWrap wrap : {ImageWrap{}, ImageWrap{37, 23}}) {
            const FixedMatrix m{F(37 * scale * (flip ? -1 : 1)), 0, 0, F(23 * scale),
                                F(flip ? 37 * scale + 1.3 : -1.3), F(0.7)};
            ImageMapping mapping;
            ASSERT_TRUE(MapImageToDevice(m, 37, 23, mapping));
            ImageResampler resampler(mapping, Mode(mode));
            const int32_t count = static_cast<int32_t>(37 * scale) + 4;
            for (int32_t y = -2; y < 23 * scale + 2; y += 3) {
              std::vector<uint8_t> two_pass(static_cast<size_t>(count * channels));
              std::vector<uint8_t> direct(two_pass);
              std::vector<uint8_t> coverage(static_cast<size_t>(count));
              std::vector<FilterTap> taps(static_cast<size_t>(count));
              resampler.SampleRow(image, mapping, wrap, -2, y, count, two_pass, coverage, taps);
              // The direct sums over windows found independently (one-tap rows are sampled as
              // the nearest pixel, which they must equal too).
              ImageRowStepper stepper(mapping, -2, y, count);
              std::vector<uint8_t> covered;
              for (FilterTap& tap : taps) {
                int64_t u = 0, v = 0;
                stepper.Next(u, v);
                tap = resampler.TapAt(u, v);
                covered.push_back(
                    ImagePositionCovered(u, mapping.cover_u0, mapping.cover_u1, wrap.period_x) &&
                            ImagePositionCovered(v, mapping.cover_v0, mapping.cover_v1,
                                                 wrap.period_y)
                        ? 255
                        : 0);
              }
              FilterImageRow(image, wrap, resampler.Table(), taps, direct);
              ASSERT_EQ(two_pass, direct)
                  << channels << " " << mode << " " << scale << " " << flip << " " << y;
              ASSERT_EQ(coverage, covered) << mode << " " << scale << " " << flip << " " << y;
              ++checked;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(checked, 1600);
}

TEST(ImageResamplerTest, OneResamplerOverChangingRowsEqualsAFreshOnePerRow) {
  // The taps across an upright row are kept for the next row: a resampler handed rows that
  // differ from the row before in one thing each (tiling, covered extent, step, length,
  // start) must give each the bytes and coverage of a resampler that sees that row alone.
  std::vector<uint8_t> data(31 * 19 * 3);
  uint32_t seed = 11;
  for (uint8_t& v : data) v = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
  const ImageSamples image{data, 31 * 3, 31, 19, 3};
  struct Case {
    double width;
    double left;
    int32_t cut_left;  // image pixels taken off the covered extent
    int32_t cut_right;
    ImageWrap wrap;
    int32_t count;
  };
  // Device column -3 holds image position 0 wherever the image starts at -2.5 (both steps
  // exact), so only the one thing named changes from each row to the next.
  const Case cases[] = {{62, -2.5, 0, 0, {}, 70},
                        {62, -2.5, 0, 0, {31, 0}, 70},  // tiled
                        {62, -2.5, 0, 0, {}, 70},
                        {62, -2.5, 0, 4, {}, 70},       // cut at the right
                        {62, -2.5, 3, 4, {}, 70},       // and at the left
                        {124, -2.5, 3, 4, {}, 70},      // another step
                        {124, -2.5, 3, 4, {}, 40},      // shorter
                        {62, 2.25, 0, 0, {}, 70}};      // another start
  for (const int32_t mode : {2, 3, 7}) {
    ImageMapping first;
    ASSERT_TRUE(MapImageToDevice({F(62), 0, 0, F(38), F(-2.5), 0}, 31, 19, first));
    ImageResampler kept(first, Mode(mode));
    for (int32_t pass = 0; pass < 2; ++pass) {
      for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        ImageMapping mapping;
        ASSERT_TRUE(MapImageToDevice({F(c.width), 0, 0, F(38), F(c.left), 0}, 31, 19, mapping));
        mapping.cover_u0 += int64_t{c.cut_left} << 32;
        mapping.cover_u1 -= int64_t{c.cut_right} << 32;
        for (const int32_t y : {-2, 7, 8}) {
          std::vector<uint8_t> colour(static_cast<size_t>(c.count * 3), 0xA5), alone(colour);
          std::vector<uint8_t> coverage(static_cast<size_t>(c.count), 0xA5);
          std::vector<uint8_t> alone_coverage(coverage);
          std::vector<FilterTap> taps(static_cast<size_t>(c.count)), alone_taps(taps);
          kept.SampleRow(image, mapping, c.wrap, -3, y, c.count, colour, coverage, taps);
          ImageResampler fresh(first, Mode(mode));
          fresh.SampleRow(image, mapping, c.wrap, -3, y, c.count, alone, alone_coverage,
                          alone_taps);
          ASSERT_EQ(colour, alone) << mode << " " << k << " " << y;
          ASSERT_EQ(coverage, alone_coverage) << mode << " " << k << " " << y;
        }
      }
    }
  }
}

TEST(ImageResamplerTest, RowsAtOneToOneTakenAsNearestEqualTheFilteredSums) {
  // At 1:1 an interpolating kernel whose phase weighs one pixel is read as the nearest pixel;
  // every mode, at whole-pixel and sub-pixel offsets, must give the window sums' bytes.
  std::vector<uint8_t> data(29 * 17 * 4);
  uint32_t seed = 3;
  for (uint8_t& v : data) v = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
  int32_t as_nearest = 0, filtered = 0;
  for (const int32_t channels : {1, 3, 4}) {
    const ImageSamples image{data, 29 * channels, 29, 17, channels};
    for (int32_t mode = 0; mode <= 9; ++mode) {
      for (const int32_t variant : {0, 2, 5}) {
        for (const double offset : {0.0, 3.0, -2.0, 1.0 / 65536, 0.5, 0.25}) {
          for (const ImageWrap wrap : {ImageWrap{}, ImageWrap{29, 17}}) {
            const FixedMatrix m{F(29), 0, 0, F(17), F(offset), F(-offset)};
            ImageMapping mapping;
            ASSERT_TRUE(MapImageToDevice(m, 29, 17, mapping));
            ImageResampler resampler(mapping, ImageFilter{false, mode, variant});
            const int32_t count = 35;
            for (int32_t y = -3; y < 20; y += 2) {
              std::vector<uint8_t> sampled(static_cast<size_t>(count * channels)), direct(sampled);
              std::vector<uint8_t> coverage(static_cast<size_t>(count));
              std::vector<FilterTap> taps(static_cast<size_t>(count));
              const bool nearest = resampler.SamplesAsNearest(mapping, -3, y, count);
              resampler.SampleRow(image, mapping, wrap, -3, y, count, sampled, coverage, taps);
              ImageRowStepper stepper(mapping, -3, y, count);
              for (FilterTap& tap : taps) {
                int64_t u = 0, v = 0;
                stepper.Next(u, v);
                tap = resampler.TapAt(u, v);
              }
              FilterImageRow(image, wrap, resampler.Table(), taps, direct);
              ASSERT_EQ(sampled, direct) << channels << " " << mode << " " << variant << " "
                                         << offset << " " << y;
              ++(nearest ? as_nearest : filtered);
            }
          }
        }
      }
    }
  }
  EXPECT_GT(as_nearest, 100);
  EXPECT_GT(filtered, 100);
}

TEST(ImageResamplerTest, LobesOvershootIntoTheClampNotAround) {
  // A hard edge 0 | 255 under a windowed sinc at 3x: the ringing goes below 0 and above 255
  // before it is clamped; the bright side stays bright and the dark side dark.
  std::vector<uint8_t> data(16);
  for (size_t i = 8; i < 16; ++i) data[i] = 255;
  const ImageSamples image{data, 16, 16, 1, 1};
  const Row row = Sample(image, {F(48), 0, 0, F(3), 0, 0}, Mode(7), {}, 0, 0, 48);
  // Three source pixels from the edge the window sees one side only.
  for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(row.color[static_cast<size_t>(x)], 0) << x;
  for (int32_t x = 31; x < 48; ++x) EXPECT_EQ(row.color[static_cast<size_t>(x)], 255) << x;
  // Near the edge the lobes overshoot: clamped to 0 and 255, not wrapped around.
  const auto begin = row.color.begin();
  EXPECT_EQ(*std::max_element(begin + 25, begin + 31), 255);
  EXPECT_EQ(*std::min_element(begin + 16, begin + 23), 0);
  EXPECT_LT(row.color[23], row.color[25]);
}

}  // namespace
}  // namespace scryva
