// One row of swatches per colour family, converted into sRGB through the spaces a document's
// resources name, written as colour_swatches.png in the test's working directory to be
// looked at: each row ramps its space across 16 steps (the DeviceN row from full black to
// full cyan).

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "colour/icc/builtin_profiles.h"
#include "colour/spaces/color_space_factory.h"
#include "content/functions/function_tint_transform.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/stream_data.h"
#include "tests/pdf/objects/raw_pdf.h"
#include "tests/support/engine_scope.h"
#include "tests/support/png_image.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva {
namespace {

constexpr int kSteps = 16;
constexpr int kPatch = 24;

std::string WriteDocument() {
  const std::span<const uint8_t> srgb = BuiltInSrgbProfile();
  testing::TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  writer.AddObject(
      5,
      "<< /ColorSpace << /Gray /DeviceGray /Rgb /DeviceRGB /Cmyk /DeviceCMYK"
      " /CalGraySpace [/CalGray << /WhitePoint [0.9505 1 1.089] /Gamma 2.2 >>]"
      " /CalRgb [/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [1.8 1.8 1.8]"
      "   /Matrix [0.4497 0.2446 0.0252 0.3163 0.6720 0.1412 0.1845 0.0833 0.9227] >>]"
      " /LabSpace [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-100 100 -100 100] >>]"
      " /Icc [/ICCBased 10 0 R]"
      " /Palette [/Indexed /DeviceRGB 3 <ff0000 ffff00 00ff00 0000ff>]"
      " /Sep [/Separation /Orange /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0]"
      "   /C1 [0 0.6 1 0] /N 1 >>]"
      " /DevN [/DeviceN [/Cyan /Spot] /DeviceCMYK 11 0 R]"
      " /PatternRgb [/Pattern /DeviceRGB] >> >>");
  writer.AddStream(10, "<< /N 3 >>", std::string(reinterpret_cast<const char*>(srgb.data()), srgb.size()));
  writer.AddStream(11, "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>",
                   "{ exch 0 0 4 -1 roll }");
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

struct Row {
  const char* name;
  // The sample bytes of step s of 0 .. kSteps - 1.
  std::function<std::vector<uint8_t>(int)> samples;
  // sRGB at the first and last step, for the ends that are certain.
  uint8_t first[3];
  uint8_t last[3];
  bool check_last;
};

uint8_t Level(int step) { return static_cast<uint8_t>(step * 255 / (kSteps - 1)); }

TEST(ColourSwatchTest, WritesOneRowPerFamily) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::string bytes = WriteDocument();
  const std::vector<Row> rows = {
      {"Gray", [](int s) { return std::vector<uint8_t>{Level(s)}; }, {0, 0, 0}, {255, 255, 255}, true},
      {"Rgb", [](int s) { return std::vector<uint8_t>{Level(s), Level(kSteps - 1 - s), 128}; },
       {0, 255, 128}, {255, 0, 128}, false},
      {"Cmyk", [](int s) { return std::vector<uint8_t>{Level(s), 0, Level(s / 2), 0}; }, {255, 255, 255}, {0, 0, 0}, false},
      {"CalGraySpace", [](int s) { return std::vector<uint8_t>{Level(s)}; }, {0, 0, 0}, {255, 255, 255}, true},
      {"CalRgb", [](int s) { return std::vector<uint8_t>{Level(s), 64, Level(kSteps - 1 - s)}; }, {0, 0, 0}, {0, 0, 0}, false},
      {"LabSpace", [](int s) { return std::vector<uint8_t>{180, Level(s), Level(kSteps - 1 - s)}; }, {0, 0, 0}, {0, 0, 0}, false},
      {"Icc", [](int s) { return std::vector<uint8_t>{Level(kSteps - 1 - s), Level(s), 200}; }, {255, 0, 200}, {0, 255, 200}, true},
      {"Palette", [](int s) { return std::vector<uint8_t>{static_cast<uint8_t>(s / 4)}; }, {255, 0, 0}, {0, 0, 255}, false},
      {"Sep", [](int s) { return std::vector<uint8_t>{Level(s)}; }, {255, 255, 255}, {0, 0, 0}, false},
      {"DevN", [](int s) { return std::vector<uint8_t>{Level(s), Level(kSteps - 1 - s)}; }, {0, 0, 0}, {0, 0, 0}, false},
      {"PatternRgb", [](int s) { return std::vector<uint8_t>{Level(s), Level(s), 0}; }, {0, 0, 0}, {255, 255, 0}, false},
  };
  const int width = kSteps * kPatch;
  const int height = static_cast<int>(rows.size()) * kPatch;
  std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 3), 255);
  testing::RunInEngine(ctx, [&] {
    AccountedPtr<PdfDocument> document = testing::OpenBytes(ctx, bytes);
    const OptionalObject resources(document->GetObject(PdfReference{5, 0}));
    FunctionTintTransformLoader loader(ctx);
    DocumentColorContext colors;
    colors.tint_loader = &loader;
    CountedHandle<ColorSpace> srgb = GetDefaultSrgbColorSpace(ctx, colors.output);
    const ColorSpaceRequest request{ctx, resources, colors};
    for (size_t r = 0; r < rows.size(); ++r) {
      const Row& row = rows[r];
      SCOPED_TRACE(row.name);
      const ColorSpaceRef ref = CreateColorSpace(request, row.name, std::nullopt, false, true, 0, false);
      ASSERT_TRUE(ref.space);
      ColorConverter* converter = ref.space->CreateSampleConverter(*srgb, 0, kConverterForSamples, false);
      ASSERT_NE(converter, nullptr);
      for (int s = 0; s < kSteps; ++s) {
        const std::vector<uint8_t> in = row.samples(s);
        ASSERT_EQ(in.size(), static_cast<size_t>(ref.space->ComponentCount()));
        uint8_t rgb[3];
        converter->ConvertPixel(rgb, 1, in.data(), 1);
        if (s == 0 && row.first[0] + row.first[1] + row.first[2] > 0) {
          for (int k = 0; k < 3; ++k) EXPECT_NEAR(rgb[k], row.first[k], 3) << "first " << k;
        }
        if (s == kSteps - 1 && row.check_last) {
          for (int k = 0; k < 3; ++k) EXPECT_NEAR(rgb[k], row.last[k], 3) << "last " << k;
        }
        for (int y = 0; y < kPatch - 2; ++y) {
          for (int x = 0; x < kPatch - 2; ++x) {
            uint8_t* at = &pixels[static_cast<size_t>(((static_cast<int>(r) * kPatch + y) * width + s * kPatch + x) * 3)];
            at[0] = rgb[0];
            at[1] = rgb[1];
            at[2] = rgb[2];
          }
        }
      }
    }
  });
  EXPECT_TRUE(testing::WriteRgbPng("colour_swatches.png", width, height, pixels));
}

}  // namespace
}  // namespace scryva
