// A JPEG drawn small: the decoder's own reduction, granted or refused, against averaging.

#include <gtest/gtest.h>

#include <string>

#include "pdf/filters/dct_filter.h"
#include "pdf/io/block_provider.h"
#include "tests/raster/image_draw_helpers.h"
#include "tests/support/device_color_doubles.h"
#include "tests/support/external_tools.h"
#include "tests/support/memory_provider.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

// The rows of a decoder, one block each.
class DecoderRowReader final : public PackedRowReader {
 public:
  explicit DecoderRowReader(ProviderHandle provider) : provider_(std::move(provider)) {}
  std::span<const uint8_t> NextRow() override {
    row_ = provider_->NextBlock();
    return {row_->Data(), row_->Length()};
  }

 private:
  ProviderHandle provider_;
  BlockHandle row_;
};

class ImageDctTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::ToolAvailable("cjpeg")) GTEST_SKIP() << "cjpeg (libjpeg-turbo-progs) missing";
  }
  EngineContext& ctx() { return engine.Context(); }

  // Draws the JPEG of `image` at 0.2; `started` starts the decoder at full size before the
  // plan asks, so that it refuses; `reduce` offers the decoder to the plan at all.
  testing::RgbImage Draw(const testing::TestImage& image, const std::vector<uint8_t>& jpeg,
                         bool reduce, bool started) {
    const FixedMatrix m = testing::SquareMatrix(240 * 0.2, 0, 6, 6);
    std::optional<DecoderRowReader> reader;
    return testing::DrawOurs(
        ctx(), *rgb, image, {{m, {false, 2, 2}}}, 60, 60, [&]() {
          ProviderHandle provider = testing::MakeMemoryProvider(ctx(), jpeg, {4096});
          ImageDecoderInfo* info = nullptr;
          CreateDctFilter(ctx(), provider, &info);
          if (started) {
            EXPECT_EQ(info->StartDecoding(1), 1);
          }
          reader.emplace(provider);
          return testing::RowSupply{&*reader, reduce ? info : nullptr};
        });
  }

  testing::TestEngine engine;
  CountedHandle<testing::DeviceColorSpaceDouble> rgb =
      MakeCounted<testing::DeviceColorSpaceDouble>(engine.Context(), engine.Context(),
                                                   testing::DeviceFamily::kRgb);
};

TEST_F(ImageDctTest, DecoderReductionRefusedOrGranted) {
  const testing::TestImage image = testing::PhotoImage(240, rgb.Get());
  std::string ppm = "P6\n240 240\n255\n";
  ppm.append(image.rgb.begin(), image.rgb.end());
  const std::optional<std::vector<uint8_t>> jpeg =
      testing::RunWithInput("cjpeg -quality 90", std::vector<uint8_t>(ppm.begin(), ppm.end()));
  ASSERT_TRUE(jpeg.has_value());
  const testing::RgbImage full = Draw(image, *jpeg, false, false);
  // A decoder that has started keeps its factor: the plan averages instead, pixel for pixel
  // the draw without a decoder.
  const testing::RgbImage refused = Draw(image, *jpeg, true, true);
  EXPECT_TRUE(refused.pixels == full.pixels);
  // Granted, the decoder delivers 1/4 and nothing is averaged: close to the averaged draw.
  const testing::RgbImage granted = Draw(image, *jpeg, true, false);
  double total = 0;
  for (size_t i = 0; i < full.pixels.size(); ++i) total += std::abs(full.pixels[i] - granted.pixels[i]);
  const double mean = total / static_cast<double>(full.pixels.size());
  EXPECT_LE(mean, 3.0);
  std::printf("decoder reduction by 4 against averaging: mean %.2f levels\n", mean);
  testing::WriteRgbPng(::testing::TempDir() + "image_dct_averaged.png", full);
  testing::WriteRgbPng(::testing::TempDir() + "image_dct_decoder.png", granted);
}

}  // namespace
}  // namespace scryva
