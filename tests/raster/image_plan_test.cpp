#include "raster/image_plan.h"

#include <gtest/gtest.h>

#include <cmath>

#include "pdf/filters/image_decoder_info.h"

namespace scryva {
namespace {

constexpr Fixed F(double v) { return static_cast<Fixed>(std::lround(v * 65536.0)); }

// A decoder that grants what it is asked, or keeps the factor it started with.
class ReducerDouble final : public ImageDecoderInfo {
 public:
  explicit ReducerDouble(int started = 0) : started_(started) {}
  int StartDecoding(int factor) override {
    asked = factor;
    return started_ != 0 ? started_ : factor;
  }
  bool HasBitsPerComponent() const override { return false; }
  int BitsPerComponent() const override { return 8; }
  bool HasSoftMaskInData() const override { return false; }
  int asked = 0;

 private:
  int started_;
};

ImageRecord Record(int32_t width, int32_t height, int32_t bits = 8, int32_t components = 3) {
  ImageRecord image;
  image.width = width;
  image.height = height;
  image.bits_per_component = bits;
  image.components = components;
  return image;
}

constexpr IntRect kPage{0, 0, 4000, 4000};

TEST(ImagePlanTest, ReductionFactorsAndLevels) {
  EXPECT_EQ(ImageReductionFactor(0.6), 1);
  EXPECT_EQ(ImageReductionFactor(0.5), 2);
  EXPECT_EQ(ImageReductionFactor(0.3), 3);
  EXPECT_EQ(ImageReductionFactor(0.25), 4);
  EXPECT_EQ(ImageReductionFactor(0.03), 32);
  struct Case {
    const char* name;
    double scale;
    int started;  // 0: the decoder grants; else the factor it is stuck at
    bool reducer;
    int32_t decoder, level, asked;
  };
  const Case cases[] = {
      {"0.3 averages by 2", 0.3, 0, false, 1, 1, 0},
      {"0.03 averages by 32", 0.03, 0, false, 1, 5, 0},
      {"0.03 with a DCT reducer: 8 then 4", 0.03, 0, true, 8, 2, 8},
      {"0.2 with a DCT reducer: 4", 0.2, 0, true, 4, 0, 4},
      {"refused: the decoder already runs at 1", 0.2, 1, true, 1, 2, 4},
      {"refused: the decoder already runs at 2", 0.2, 2, true, 2, 1, 4},
      {"the decoder runs at 8 though 2 is asked", 0.4, 8, true, 8, 0, 2},
      {"no reduction at 1.0", 1.0, 0, true, 1, 0, 1},
  };
  for (const Case& c : cases) {
    ReducerDouble reducer(c.started);
    const ImageRecord image = Record(1000, 800);
    const FixedMatrix m{F(1000 * c.scale), 0, 0, F(800 * c.scale), 0, 0};
    const ImageDrawPlan plan = PlanImageDraw(image, c.reducer ? &reducer : nullptr, kPage, m);
    ASSERT_FALSE(plan.empty) << c.name;
    EXPECT_EQ(plan.decoder_factor, c.decoder) << c.name;
    EXPECT_EQ(plan.level, c.level) << c.name;
    EXPECT_EQ(reducer.asked, c.asked) << c.name;
    const int32_t f = c.decoder;
    EXPECT_EQ(plan.width, (1000 + f - 1) / f) << c.name;
    EXPECT_EQ(plan.height, (800 + f - 1) / f) << c.name;
    EXPECT_EQ(plan.source, (IntRect{0, 0, plan.width, plan.height})) << c.name;
    // One output pixel covers decoder x 2^level image pixels.
    EXPECT_EQ(plan.mapping.width, (plan.width + (1 << c.level) - 1) >> c.level) << c.name;
    const double step = plan.mapping.du_dx / 4294967296.0;
    EXPECT_NEAR(step, 1.0 / (c.scale * f * (1 << c.level)), 1e-6) << c.name;
  }
  // A decoder answering a factor it cannot have plans nothing.
  ReducerDouble odd(3);
  EXPECT_TRUE(PlanImageDraw(Record(1000, 800), &odd, kPage, {F(100), 0, 0, F(80), 0, 0}).empty);
}

TEST(ImagePlanTest, CropFollowsTheClipAlignedToBytesAndBlocks) {
  // 1,000 x 1,000 pixels at 2 device pixels each (row 0 at the top); the clip shows device
  // 800..1000 x 400..600, image columns 400..500 and rows 200..300.
  const FixedMatrix m{F(2000), 0, 0, F(-2000), 0, F(2000)};
  struct Case {
    const char* name;
    int32_t bits, components;
    double scale_down;  // extra minification, for a level
    int32_t step;       // column alignment
  };
  const Case cases[] = {
      {"8-bit RGB", 8, 3, 1, 1},
      {"1-bit gray: whole bytes", 1, 1, 1, 8},
      {"4-bit RGB: whole bytes", 4, 3, 1, 2},
  };
  for (const Case& c : cases) {
    const ImageRecord image = Record(1000, 1000, c.bits, c.components);
    const ImageDrawPlan plan = PlanImageDraw(image, nullptr, {800, 400, 1000, 600}, m);
    ASSERT_FALSE(plan.empty) << c.name;
    const int32_t margin = static_cast<int32_t>(kImageCropMargin);
    EXPECT_LE(plan.source.x0, 400 - margin) << c.name;
    EXPECT_GE(plan.source.x0, 400 - margin - 1 - c.step) << c.name;
    EXPECT_GE(plan.source.x1, 500 + margin) << c.name;
    EXPECT_LE(plan.source.x1, 500 + margin + 1 + c.step) << c.name;
    EXPECT_LE(plan.source.y0, 200 - margin) << c.name;
    EXPECT_GE(plan.source.y0, 200 - margin - 2) << c.name;
    EXPECT_GE(plan.source.y1, 300 + margin) << c.name;
    EXPECT_LE(plan.source.y1, 300 + margin + 2) << c.name;
    EXPECT_EQ(plan.source.x0 * c.bits * c.components % 8, 0) << c.name;
    // The mapping is relative to the crop: device pixel 800's centre lies in crop column
    // 400.25 - x0.
    const double u = (plan.mapping.u0 + 800.0 * plan.mapping.du_dx) / 4294967296.0;
    EXPECT_NEAR(u, 400.25 - plan.source.x0, 1e-6) << c.name;
  }
  // Averaged by 4 (scale 0.2): rows and columns start on whole blocks.
  const ImageDrawPlan reduced =
      PlanImageDraw(Record(1000, 1000, 1, 1), nullptr, {10, 10, 50, 50},
                    {F(200), 0, 0, F(200), 0, 0});
  ASSERT_FALSE(reduced.empty);
  EXPECT_EQ(reduced.level, 2);
  EXPECT_EQ(reduced.source.x0 % 8, 0);
  EXPECT_EQ(reduced.source.y0 % 4, 0);
  EXPECT_EQ(reduced.mapping.width, (reduced.source.x1 - reduced.source.x0 + 3) / 4);
  // Nothing to draw outside the clip or under a singular matrix.
  EXPECT_TRUE(PlanImageDraw(Record(10, 10), nullptr, {100, 100, 200, 200},
                            {F(10), 0, 0, F(10), 0, 0}).empty);
  EXPECT_TRUE(PlanImageDraw(Record(10, 10), nullptr, kPage, {F(10), F(10), F(10), F(10), 0, 0})
                  .empty);
  EXPECT_TRUE(PlanImageDraw(Record(0, 10), nullptr, kPage, {F(10), 0, 0, F(10), 0, 0}).empty);
}

TEST(ImagePlanTest, HugeImagesAreCroppedAndMappedIn64Bits) {
  // 40,000 x 100 at half a device pixel across: the clip needs columns 30,000 to 30,200 only
  // (two image columns a device pixel; the rows are not reduced, so neither is anything).
  const ImageRecord image = Record(40000, 100, 8, 1);
  const FixedMatrix m{F(20000), 0, 0, F(-100), F(-15000), F(100)};
  const ImageDrawPlan plan = PlanImageDraw(image, nullptr, {0, 0, 100, 100}, m);
  ASSERT_FALSE(plan.empty);
  EXPECT_EQ(plan.level, 0);
  EXPECT_EQ(plan.source.x0, 29998 - kImageCropMargin);
  EXPECT_EQ(plan.source.x1, 30202 + kImageCropMargin);
  const double u = (plan.mapping.u0 + 50.0 * plan.mapping.du_dx) / 4294967296.0;
  EXPECT_DOUBLE_EQ(u + plan.source.x0, 30101.0);
  // The matrix from pixels: 10,000 x 100 under the identity maps pixel (0, 0) to (0, 1) and
  // pixel (10000, 100) to (1, 0); 1/10,000 is as near as 16.16 holds it, and the sampling
  // mapping, which steps in 32.32, is exact.
  const FixedMatrix pixels = ImagePixelMatrix({kFixedOne, 0, 0, kFixedOne, 0, 0}, 10000, 100);
  EXPECT_EQ(pixels.tx, 0);
  EXPECT_EQ(pixels.ty, kFixedOne);
  EXPECT_EQ(pixels.a, 7);  // 6.5536 rounded
  EXPECT_NEAR(pixels.ty + 100 * pixels.d, 0, 50);  // -1/100 rounded to -655
  ImageMapping mapping;
  ASSERT_TRUE(MapImageToDevice({kFixedOne, 0, 0, kFixedOne, 0, 0}, 10000, 100, mapping));
  EXPECT_EQ(mapping.du_dx, int64_t{10000} << 32);
  EXPECT_EQ(mapping.dv_dy, -(int64_t{100} << 32));
}

}  // namespace
}  // namespace scryva
