// Images drawn through the whole image path beside cairo painting the same pixels under the
// same matrix: mode 0 is cairo's NEAREST, mode 2 its BILINEAR, and modes 3 and 7 are within a
// stated mean of GOOD and BEST under minification. PNGs of each pair go to the test's
// temporary directory; the goldens of every mode, scale, angle and tiling are compared too.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/raster/image_draw_helpers.h"
#include "scryva_build_paths.h"
#include "tests/support/device_color_doubles.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::DrawCairo;
using testing::DrawOurs;
using testing::ImageDraw;
using testing::RgbImage;
using testing::SquareMatrix;
using testing::TestImage;

constexpr int32_t kPage = 200;
constexpr int32_t kSource = 64;

struct Difference {
  int32_t compared = 0;
  int32_t max = 0;
  double mean = 0;
  int32_t differing = 0;  // pixels with any channel apart
  int32_t untied = 0;     // differing pixels whose centre is not at a half-pixel tie
};

// Compares the pixels whose centres lie at least `border` image pixels inside the image.
Difference Compare(const RgbImage& ours, const RgbImage& cairo, const FixedMatrix& m,
                   double border) {
  Difference d;
  double total = 0;
  for (int32_t y = 0; y < ours.height; ++y) {
    for (int32_t x = 0; x < ours.width; ++x) {
      double u = 0, v = 0;
      testing::ImagePositionOf(m, kSource, kSource, x, y, u, v);
      if (u < border || v < border || u > kSource - border || v > kSource - border) continue;
      ++d.compared;
      int32_t worst = 0;
      for (int k = 0; k < 3; ++k) {
        const size_t i = static_cast<size_t>((y * ours.width + x) * 3 + k);
        const int32_t diff = std::abs(ours.pixels[i] - cairo.pixels[i]);
        worst = std::max(worst, diff);
        total += diff;
      }
      d.max = std::max(d.max, worst);
      if (worst > 0) {
        ++d.differing;
        const double fu = u - std::floor(u), fv = v - std::floor(v);
        const bool tie = std::fabs(fu) < 2e-3 || std::fabs(fu - 1) < 2e-3 ||
                         std::fabs(fv) < 2e-3 || std::fabs(fv - 1) < 2e-3;
        if (!tie) ++d.untied;
      }
    }
  }
  d.mean = d.compared > 0 ? total / (3.0 * d.compared) : 0;
  return d;
}

class ImageCairoTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }

  std::vector<TestImage> Images() {
    return {testing::PhotoImage(kSource, rgb.Get()), testing::BitonalImage(kSource, gray.Get())};
  }

  Difference Pair(const TestImage& image, const char* name, double scale, double degrees,
                  int32_t mode, cairo_filter_t filter, double border) {
    const double side = kSource * scale;
    const FixedMatrix m = SquareMatrix(side, degrees, kPage / 2 - side * 0.4, 20.25);
    const RgbImage ours = DrawOurs(ctx(), *rgb, image, {{m, {false, mode, 2}}}, kPage, kPage);
    const RgbImage theirs = DrawCairo(image, m, filter, kPage, kPage);
    const std::string stem = ::testing::TempDir() + "image_" + name + "_" +
                             std::to_string(mode) + "_" + std::to_string(int(scale * 100)) +
                             "_" + std::to_string(int(degrees));
    testing::WriteRgbPng(stem + "_ours.png", ours);
    testing::WriteRgbPng(stem + "_cairo.png", theirs);
    return Compare(ours, theirs, m, border);
  }

  testing::TestEngine engine;
  CountedHandle<testing::DeviceColorSpaceDouble> rgb =
      MakeCounted<testing::DeviceColorSpaceDouble>(engine.Context(), engine.Context(),
                                                   testing::DeviceFamily::kRgb);
  CountedHandle<testing::DeviceColorSpaceDouble> gray =
      MakeCounted<testing::DeviceColorSpaceDouble>(engine.Context(), engine.Context(),
                                                   testing::DeviceFamily::kGray);
};

TEST_F(ImageCairoTest, BoxModeIsNearestExceptAtTies) {
  const std::vector<TestImage> images = Images();
  const char* names[] = {"photo", "bitonal"};
  for (size_t i = 0; i < images.size(); ++i) {
    for (const double scale : {1.0, 2.5}) {
      for (const double degrees : {0.0, 30.0}) {
        const Difference d =
            Pair(images[i], names[i], scale, degrees, 0, CAIRO_FILTER_NEAREST, 0.01);
        EXPECT_GT(d.compared, 1000);
        EXPECT_EQ(d.untied, 0) << names[i] << " " << scale << " " << degrees << ": "
                               << d.differing << " differ";
      }
    }
  }
}

TEST_F(ImageCairoTest, TentModeIsBilinearOffTheBorder) {
  const std::vector<TestImage> images = Images();
  const char* names[] = {"photo", "bitonal"};
  for (size_t i = 0; i < images.size(); ++i) {
    for (const double degrees : {0.0, 30.0}) {
      const Difference d =
          Pair(images[i], names[i], 2.5, degrees, 2, CAIRO_FILTER_BILINEAR, 1.0);
      EXPECT_GT(d.compared, 1000);
      EXPECT_LE(d.max, 8) << names[i] << " " << degrees << " mean " << d.mean;
    }
  }
}

TEST_F(ImageCairoTest, CubicAndSincModesNearGoodAndBestWhenReduced) {
  // At 0.3 the image is averaged by 2 and filtered at 0.6; cairo filters the whole image.
  // Measured means: the photo within 2.3 levels of GOOD and 3.6 of BEST; the strokes (a period
  // of 2.7 device pixels, where every filter aliases in its own way) within 15 and 20. The
  // bounds leave a little room; neither draw is shifted against the other (signed means
  // below 1 level).
  const std::vector<TestImage> images = Images();
  const char* names[] = {"photo", "bitonal"};
  const double bounds[2][2] = {{3.0, 4.5}, {17.0, 22.0}};
  for (size_t i = 0; i < images.size(); ++i) {
    for (const double degrees : {0.0, 30.0}) {
      for (const auto& [mode, filter, which] :
           {std::tuple{3, CAIRO_FILTER_GOOD, 0}, std::tuple{7, CAIRO_FILTER_BEST, 1}}) {
        const Difference d = Pair(images[i], names[i], 0.3, degrees, mode, filter, 4.0);
        EXPECT_GT(d.compared, 100);
        EXPECT_LE(d.mean, bounds[i][which]) << names[i] << " mode " << mode << " " << degrees;
        std::printf("%s mode %d at 0.3, %2.0f deg: mean %.2f, max %d over %d pixels\n",
                    names[i], mode, degrees, d.mean, d.max, d.compared);
      }
    }
  }
}

std::string GoldenPath(const std::string& name) {
  return std::string(SCRYVA_SOURCE_DIR) + "/tests/raster/goldens/" + name + ".png";
}

TEST_F(ImageCairoTest, ModesScalesAndTilingMatchTheirGoldens) {
  // One row per mode (0, 2, 3, 7); columns: 0.03 and 0.2 of a 256-pixel photo, 0.6 turned 30
  // degrees, 2.5 clipped to its cell, and tiled at 0.35 turned 15 degrees.
  const TestImage photo = testing::PhotoImage(256, rgb.Get());
  constexpr int32_t kCell = 160;
  std::vector<ImageDraw> draws;
  const int32_t modes[] = {0, 2, 3, 7};
  for (int32_t row = 0; row < 4; ++row) {
    const ImageFilter filter{false, modes[row], 2};
    const double y = row * kCell;
    auto cell = [&](int32_t column) {
      return IntRect{column * kCell + 2, row * kCell + 2, column * kCell + kCell - 2,
                     row * kCell + kCell - 2};
    };
    draws.push_back({SquareMatrix(256 * 0.03, 0, 70, y + 70), filter, false, cell(0)});
    draws.push_back({SquareMatrix(256 * 0.2, 0, kCell + 50, y + 50), filter, false, cell(1)});
    draws.push_back({SquareMatrix(256 * 0.6, 30, 2 * kCell + 80, y + 2), filter, false, cell(2)});
    draws.push_back({SquareMatrix(256 * 2.5, 0, 3 * kCell - 260, y - 300), filter, false, cell(3)});
    draws.push_back({SquareMatrix(256 * 0.35, 15, 4 * kCell + 30, y + 10), filter, true, cell(4)});
  }
  const RgbImage image = DrawOurs(ctx(), *rgb, photo, draws, 5 * kCell, 4 * kCell);
  testing::WriteRgbPng(::testing::TempDir() + "image_modes.png", image);
  if (std::getenv("SCRYVA_WRITE_GOLDENS") != nullptr) {
    ASSERT_TRUE(testing::WriteRgbPng(GoldenPath("image_modes"), image));
  }
  const std::optional<RgbImage> golden = testing::ReadRgbPng(GoldenPath("image_modes"));
  ASSERT_TRUE(golden.has_value());
  EXPECT_EQ(golden->width, image.width);
  EXPECT_TRUE(golden->pixels == image.pixels);
}

}  // namespace
}  // namespace scryva
