#include "raster/image_paint_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/arena.h"
#include "runtime/task.h"
#include "raster/blend_formulas.h"
#include "raster/device_output.h"
#include "raster/group_painter.h"
#include "raster/memory_bitmap.h"
#include "tests/support/device_color_doubles.h"
#include "tests/support/engine_scope.h"
#include "tests/support/png_image.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }

class ImagePaintSourceTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  Arena& arena() { return ctx().CurrentTask().TransientArena(); }

  // The image drawn over a white page of width x height into a 32-bit bitmap.
  testing::RgbImage Draw(const ImageSamples& image, const FixedMatrix& m, ImageWrap wrap,
                         int32_t width, int32_t height) {
    MemoryBitmap bitmap(kRasterBgrx32, width, height);
    testing::RunInEngine(ctx(), [&] {
      ArenaCheckpoint checkpoint(arena());
      const PaintExtent extent = MakePaintExtent({0, 0, width, height});
      GroupPainter* page = CreatePageGroupPainter(ctx(), extent, *rgb);
      if (ImagePaintSource* source = CreateImagePaintSource(ctx(), extent, image, m, wrap)) {
        CompositePaintInto(ctx(), *page, extent, *source, kBlendNormal);
      }
      DrawBufferToTarget(bitmap.Target(), ctx(), {}, extent, nullptr, {},
                         *page->ResultSource(extent), 0);
    });
    testing::RgbImage out{width, height, std::vector<uint8_t>(size_t(width * height * 3))};
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const RgbColor c = bitmap.ColorAt(x, y);
        uint8_t* p = &out.pixels[static_cast<size_t>((y * width + x) * 3)];
        p[0] = c.red;
        p[1] = c.green;
        p[2] = c.blue;
      }
    }
    return out;
  }

  static std::vector<uint8_t> At(const testing::RgbImage& image, int32_t x, int32_t y) {
    const uint8_t* p = &image.pixels[static_cast<size_t>((y * image.width + x) * 3)];
    return {p[0], p[1], p[2]};
  }

  testing::TestEngine engine;
  CountedHandle<testing::DeviceColorSpaceDouble> rgb =
      MakeCounted<testing::DeviceColorSpaceDouble>(engine.Context(), engine.Context(),
                                                   testing::DeviceFamily::kRgb);
};

const std::vector<uint8_t> kQuad{255, 0, 0, 0, 255, 0, 0, 0, 255, 40, 40, 40};

TEST_F(ImagePaintSourceTest, ImageCompositesOverThePage) {
  // 2 x 2 drawn as an 8 x 8 square at (4, 4); row 0 at the top.
  const ImageSamples image{kQuad, 6, 2, 2, 3};
  const testing::RgbImage out = Draw(image, {F(8), 0, 0, F(-8), F(4), F(12)}, {}, 16, 16);
  const std::vector<uint8_t> white{255, 255, 255};
  struct Probe {
    int32_t x, y;
    std::vector<uint8_t> colour;
  };
  const Probe probes[] = {{4, 4, {255, 0, 0}},    {11, 4, {0, 255, 0}}, {4, 11, {0, 0, 255}},
                          {11, 11, {40, 40, 40}}, {3, 4, white},        {12, 12, white},
                          {7, 7, {255, 0, 0}},    {8, 7, {0, 255, 0}}};
  for (const Probe& p : probes) EXPECT_EQ(At(out, p.x, p.y), p.colour) << p.x << "," << p.y;
  // Tiled with a period of the image: the whole page repeats the pattern.
  const testing::RgbImage tiled = Draw(image, {F(8), 0, 0, F(-8), F(4), F(12)}, {2, 2}, 16, 16);
  EXPECT_EQ(At(tiled, 0, 0), (std::vector<uint8_t>{40, 40, 40}));
  EXPECT_EQ(At(tiled, 12, 12), (std::vector<uint8_t>{255, 0, 0}));
}

TEST_F(ImagePaintSourceTest, UnusableImagesDrawNothing) {
  const ImageSamples image{kQuad, 6, 2, 2, 3};
  const std::vector<uint8_t> white{255, 255, 255};
  const ImageSamples short_rows{std::span(kQuad).first(8), 6, 2, 2, 3};
  for (const auto& [samples, m] : {std::pair{image, FixedMatrix{0, 0, 0, 0, 0, 0}},
                                   std::pair{short_rows, FixedMatrix{F(8), 0, 0, F(8), 0, 0}}}) {
    const testing::RgbImage out = Draw(samples, m, {}, 8, 8);
    EXPECT_EQ(At(out, 2, 2), white);
  }
}

TEST_F(ImagePaintSourceTest, MaskImagesPaintTheirSamplesAsShapeAndAlpha) {
  // A one-channel mask of 0 and 255 (a colour-key result), filtered at twice its size: shape
  // and alpha carry the samples inside the image and 0 outside; there is no colour plane.
  const std::vector<uint8_t> mask{0, 255, 255, 0};
  const ImageSamples image{mask, 4, 4, 1, 1};
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    ImageMapping mapping;
    ASSERT_TRUE(MapImageToDevice({F(8), 0, 0, F(2), 0, 0}, 4, 1, mapping));
    const PaintExtent extent = MakePaintExtent({0, 0, 10, 2});
    for (const bool nearest : {true, false}) {
      ImagePaintSource* source = CreateImagePaintSource(
          ctx(), extent, image, mapping, {}, ImageFilter{nearest, 2, 2}, ImagePaintKind::kMask);
      ASSERT_NE(source, nullptr);
      ASSERT_EQ(source->entry_count, 1);
      const PlaneTriple& entry = source->entries[0];
      EXPECT_EQ(entry.color, nullptr);
      source->SetRow(0);
      const uint8_t* shape = entry.shape->row;
      const std::vector<uint8_t> row(shape, shape + 10);
      if (nearest) {
        EXPECT_EQ(row, (std::vector<uint8_t>{0, 0, 255, 255, 255, 255, 0, 0, 0, 0}));
      } else {
        EXPECT_EQ(row, (std::vector<uint8_t>{0, 64, 191, 255, 255, 191, 64, 0, 0, 0}));
      }
      EXPECT_EQ(entry.alpha->row, entry.shape->row);
    }
    // A colour image cannot be a mask.
    const ImageSamples rgb_image{kQuad, 6, 2, 2, 3};
    EXPECT_EQ(CreateImagePaintSource(ctx(), extent, rgb_image, mapping, {}, ImageFilter{},
                                     ImagePaintKind::kMask),
              nullptr);
  });
}

TEST_F(ImagePaintSourceTest, RotatedPhotoPng) {
  const int32_t size = 48;
  std::vector<uint8_t> data(static_cast<size_t>(size * size * 3));
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      uint8_t* p = &data[static_cast<size_t>((y * size + x) * 3)];
      p[0] = static_cast<uint8_t>(x * 5);
      p[1] = static_cast<uint8_t>(y * 5);
      p[2] = ((x / 6 + y / 6) & 1) ? 230 : 30;
    }
  }
  const ImageSamples image{data, size * 3, size, size, 3};
  const double angle = 30 * 3.14159265358979 / 180, side = 80;
  const FixedMatrix m{F(side * std::cos(angle)), F(side * std::sin(angle)),
                      F(side * std::sin(angle)), F(-side * std::cos(angle)), F(50),
                      F(10 + side * std::cos(angle))};
  const testing::RgbImage out = Draw(image, m, {}, 140, 130);
  EXPECT_EQ(At(out, 2, 2), (std::vector<uint8_t>{255, 255, 255}));
  // Every pixel whose centre lies clearly inside one image pixel shows that pixel.
  const double a = m.a / 65536.0, b = m.b / 65536.0, c = m.c / 65536.0, d = m.d / 65536.0;
  const double tx = m.tx / 65536.0, ty = m.ty / 65536.0, det = a * d - b * c;
  int32_t checked = 0;
  for (int32_t y = 0; y < out.height; ++y) {
    for (int32_t x = 0; x < out.width; ++x) {
      const double px = x + 0.5 - tx, py = y + 0.5 - ty;
      const double u = (d * px - c * py) / det * size, v = (1 - (a * py - b * px) / det) * size;
      const double fu = u - std::floor(u), fv = v - std::floor(v);
      if (fu < 0.05 || fu > 0.95 || fv < 0.05 || fv > 0.95) continue;
      const uint8_t* expected = &data[0];
      if (u >= 0 && u < size && v >= 0 && v < size) {
        expected = &data[static_cast<size_t>((int(v) * size + int(u)) * 3)];
        EXPECT_EQ(At(out, x, y), (std::vector<uint8_t>{expected[0], expected[1], expected[2]}))
            << x << "," << y;
        ++checked;
      } else {
        EXPECT_EQ(At(out, x, y), (std::vector<uint8_t>{255, 255, 255})) << x << "," << y;
      }
    }
  }
  EXPECT_GT(checked, 3000);
  EXPECT_TRUE(testing::WriteRgbPng(::testing::TempDir() + "image_paint_rotated.png", out));
}

}  // namespace
}  // namespace scryva

namespace scryva {
namespace {

// An upright image at 1:1 hands out its own rows where a whole row of columns reads
// consecutive covered pixels; every row the paint hands out, in place or sampled, equals
// the plain nearest (or filtered) row with the colour cleared outside the coverage. Rows
// above and below the image and extents wider than it interleave the two roads.
TEST_F(ImagePaintSourceTest, RowsReadInPlaceEqualTheSampledRows) {
  constexpr int32_t kWidth = 9, kHeight = 5;
  struct Case {
    const char* name;
    double x;  // the image's device left and top
    double y;
    IntRect extent;
    ImageWrap wrap;
    bool nearest;
    int32_t mode;
    int32_t in_place;  // whether some row is handed out in place; -1: either
    double scale = 1;  // device pixels per image pixel
    ImagePaintKind kind = ImagePaintKind::kColour;
  };
  const Case cases[] = {
      {"the image's own rect", 3, 2, {3, 0, 12, 9}, {}, true, 2, 1},
      {"inside the image", 3, 2, {5, 1, 10, 8}, {}, true, 2, 1},
      {"wider than the image", 3, 2, {1, 0, 14, 9}, {}, true, 2, 0},
      {"one column past the right", 3, 2, {4, 0, 13, 9}, {}, true, 2, 0},
      {"a quarter pixel off", 3.25, 2, {4, 0, 11, 9}, {}, true, 2, 1},
      {"tiled", 3, 2, {3, 0, 12, 9}, {kWidth, kHeight}, true, 2, 0},
      {"bilinear on pixel centres", 3, 2, {3, 0, 12, 9}, {}, false, 2, 1},
      {"bilinear a quarter pixel off", 3.25, 2.25, {4, 0, 11, 9}, {}, false, 2, 0},
      {"higher-order on pixel centres", 3, 2, {4, 0, 11, 9}, {}, false, 7, -1},
      // Enlarged: device rows over one image row repeat it, and rows above and below the
      // image, or past a tile, change it.
      {"enlarged twice", 3, 2, {1, 0, 24, 15}, {}, true, 2, 0, 2},
      {"enlarged 2.5 times, tiled down", 3, 2.3, {2, 0, 20, 30}, {0, kHeight}, true, 2, 0, 2.5},
      {"enlarged 3 times, bilinear", 3, 2, {3, 0, 30, 18}, {}, false, 2, 0, 3},
      {"a mask enlarged twice", 3, 2, {1, 0, 24, 15}, {}, true, 2, 0, 2, ImagePaintKind::kMask},
      {"a mask at 1:1", 3, 2, {3, 0, 12, 9}, {}, true, 2, 0, 1, ImagePaintKind::kMask},
  };
  for (const int32_t channels : {1, 3, 4}) {
    std::vector<uint8_t> pixels(static_cast<size_t>((kWidth * channels + 2) * kHeight));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 23 + 5);
    const ImageSamples image{pixels, kWidth * channels + 2, kWidth, kHeight, channels};
    for (const Case& c : cases) {
      if (c.kind == ImagePaintKind::kMask && channels != 1) continue;
      SCOPED_TRACE(::testing::Message() << c.name << ", channels " << channels);
      testing::RunInEngine(ctx(), [&] {
        ArenaCheckpoint checkpoint(arena());
        const FixedMatrix m{F(kWidth * c.scale), 0, 0, -F(kHeight * c.scale), F(c.x),
                            F(c.y + kHeight * c.scale)};
        ImageMapping mapping;
        ASSERT_TRUE(MapImageToDevice(m, kWidth, kHeight, mapping));
        const ImageFilter filter{c.nearest, c.mode, 2};
        const PaintExtent extent = MakePaintExtent(c.extent);
        ImagePaintSource* source =
            CreateImagePaintSource(ctx(), extent, image, mapping, c.wrap, filter, c.kind);
        ASSERT_NE(source, nullptr);
        ImageResampler plain(mapping, filter);
        const int32_t count = c.extent.x1 - c.extent.x0;
        std::vector<FilterTap> taps(static_cast<size_t>(count));
        bool read_in_place = false;
        for (int32_t y = c.extent.y0; y < c.extent.y1; ++y) {
          if (y == c.extent.y0) {
            source->SetRow(y);
          } else {
            source->NextRow();
          }
          std::vector<uint8_t> colour(static_cast<size_t>(count * channels));
          std::vector<uint8_t> coverage(static_cast<size_t>(count));
          if (c.nearest) {
            SampleNearestRow(image, mapping, c.wrap, c.extent.x0, y, count, colour, coverage);
          } else {
            plain.SampleRow(image, mapping, c.wrap, c.extent.x0, y, count, colour, coverage,
                            taps);
          }
          const PlaneTriple& entry = source->entries[0];
          if (c.kind == ImagePaintKind::kMask) {
            // The samples are the coverage inside the image, and there is no colour.
            ASSERT_EQ(entry.color, nullptr);
            for (int32_t i = 0; i < count; ++i) {
              const size_t at = static_cast<size_t>(i);
              const uint8_t want = coverage[at] == 0 ? 0 : colour[at];
              ASSERT_EQ(*CursorColumnAddress(*entry.alpha, c.extent.x0 + i), want)
                  << i << "," << y;
            }
            continue;
          }
          read_in_place = read_in_place || (entry.color->row >= pixels.data() &&
                                            entry.color->row < pixels.data() + pixels.size());
          for (int32_t i = 0; i < count; ++i) {
            const int32_t x = c.extent.x0 + i;
            const uint8_t cover = coverage[static_cast<size_t>(i)];
            ASSERT_EQ(*CursorColumnAddress(*entry.alpha, x), cover) << x << "," << y;
            const uint8_t* got = CursorColumnAddress(*entry.color, x);
            for (int32_t k = 0; k < channels; ++k) {
              const uint8_t want = cover == 0 ? 0 : colour[static_cast<size_t>(i * channels + k)];
              ASSERT_EQ(got[k], want) << x << "," << y << " component " << k;
            }
          }
        }
        if (c.in_place >= 0) {
          EXPECT_EQ(read_in_place, c.in_place == 1);
        }
      });
    }
  }
}

}  // namespace
}  // namespace scryva
