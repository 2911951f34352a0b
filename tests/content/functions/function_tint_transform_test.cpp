// Separation and DeviceN spaces whose tint transforms are real PDF functions, loaded through
// the loader a document registers in its colour context.

#include "content/functions/function_tint_transform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "colour/icc/builtin_profiles.h"
#include "colour/spaces/color_space_factory.h"
#include "colour/spaces/separation_color_space.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "tests/pdf/objects/raw_pdf.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva {
namespace {

constexpr const char kLab[] = "[/Lab << /WhitePoint [0.9505 1 1.089] >>]";

std::string WriteDocument() {
  testing::TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  writer.AddObject(
      5, std::string("<< /ColorSpace <<") +
             " /SepGray [/Separation /Spot /DeviceGray"
             "   << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>]"
             " /SepCmyk [/Separation /Spot /DeviceCMYK 20 0 R]"
             " /SepLab [/Separation /Spot " + kLab +
             "   << /FunctionType 2 /Domain [0 1] /C0 [100 0 0] /C1 [40 60 -50] /N 1"
             "      /Range [0 100 -128 127 -128 127] >>]"
             " /SepSampled [/Separation /Spot /DeviceRGB 21 0 R]"
             " /DevN [/DeviceN [/Cyan /Spot] /DeviceCMYK 22 0 R]"
             " /DevNIdentity [/DeviceN [/A /B /C] /DeviceRGB /Identity]"
             " /SepIdentityShort [/Separation /Spot /DeviceRGB /Identity]"
             " /SepOtherName [/Separation /Spot /DeviceRGB /Linear]"
             " /SepNumber [/Separation /Spot /DeviceRGB 7]"
             " /SepBadFunction [/Separation /Spot /DeviceRGB << /FunctionType 9 >>]"
             " /SepAllBad [/Separation /All /DeviceCMYK << /FunctionType 9 >>]"
             " >> >>");
  writer.AddStream(20, "<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] >>",
                   "{ dup 0.5 mul 0 0 }");
  std::string ramp;
  for (int i = 0; i < 4; ++i) ramp += std::string{static_cast<char>(i * 80), 0, static_cast<char>(255 - i * 80)};
  writer.AddStream(21,
                   "<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [4]"
                   " /BitsPerSample 8 >>",
                   ramp);
  writer.AddStream(22, "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>",
                   "{ exch 0 0 4 -1 roll }");
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

struct Fixture {
  explicit Fixture(EngineContext& ctx, const std::string& bytes)
      : document(testing::OpenBytes(ctx, bytes)),
        resources(document->GetObject(PdfReference{5, 0})),
        loader(ctx) {
    colors.tint_loader = &loader;
  }
  ColorSpaceRef Resolve(EngineContext& ctx, const char* name) {
    const ColorSpaceRequest request{ctx, resources, colors};
    return CreateColorSpace(request, name, std::nullopt, false, true, 0, false);
  }
  AccountedPtr<PdfDocument> document;
  OptionalObject resources;
  FunctionTintTransformLoader loader;
  DocumentColorContext colors;
};

// Errors of the transform: a name other than Identity, an Identity or function with fewer
// outputs than the alternate has components, another type, a malformed function; the
// colorant All never reads its transform.
TEST(FunctionTintTransformTest, LoadsTransformsOrRefusesThem) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::string bytes = WriteDocument();
  testing::RunInEngine(ctx, [&] {
    Fixture fixture(ctx, bytes);
    struct Case {
      const char* name;
      int32_t error;  // -1: resolves
      int32_t components;
    };
    const Case cases[] = {
        {"SepGray", -1, 1},          {"SepCmyk", -1, 1},
        {"SepLab", -1, 1},           {"SepSampled", -1, 1},
        {"DevN", -1, 2},             {"DevNIdentity", -1, 3},
        {"SepIdentityShort", kMalformed, 0}, {"SepOtherName", kMalformed, 0},
        {"SepNumber", kMalformed, 0},        {"SepBadFunction", kMalformed, 0},
        {"SepAllBad", -1, 1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      ColorSpaceRef ref;
      const auto error = testing::CaptureError(ctx, [&] { ref = fixture.Resolve(ctx, c.name); });
      if (c.error >= 0) {
        EXPECT_TRUE(error && error->IsRuntime(c.error)) << (error ? error->code : -1);
        continue;
      }
      ASSERT_FALSE(error) << error->code;
      EXPECT_EQ(ref.component_count, c.components);
      EXPECT_TRUE(ref.space->IsSeparation());
    }
  });
}

// Bytes of the sample converter: through the remembered table or key cache they equal what
// the plain path (the transform's byte form, then the alternate's converter) gives, on the
// first and on every later use; and they agree with the value converter within rounding.
TEST(FunctionTintTransformTest, SamplesMatchThePlainPathAndTheValues) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::string bytes = WriteDocument();
  testing::RunInEngine(ctx, [&] {
    Fixture fixture(ctx, bytes);
    CountedHandle<ColorSpace> srgb = GetDefaultSrgbColorSpace(ctx, fixture.colors.output);
    for (const char* name : {"SepGray", "SepCmyk", "SepLab", "SepSampled", "DevN", "DevNIdentity"}) {
      SCOPED_TRACE(name);
      const ColorSpaceRef ref = fixture.Resolve(ctx, name);
      auto& space = static_cast<SeparationColorSpace&>(*ref.space);
      const int32_t n = space.ComponentCount();
      ColorConverter* samples = space.CreateSampleConverter(*srgb, 0, kConverterForSamples, false);
      ColorConverter* values = space.CreateValueConverter(*srgb, 0, kConverterForValues, false);
      ColorConverter* alternate =
          space.Alternate().CreateSampleConverter(*srgb, 0, kConverterForSamples, false);
      ASSERT_TRUE(samples && values && alternate);
      int worst = 0;
      for (int pass = 0; pass < 2; ++pass) {
        for (int v = 0; v < 256 * 4; v += 3) {
          uint8_t tints[kMaxColorComponents];
          for (int32_t k = 0; k < n; ++k) tints[k] = static_cast<uint8_t>((v * (k + 1) + k * 37) & 255);
          uint8_t got[3];
          samples->ConvertPixel(got, 1, tints, 1);
          uint8_t outputs[kMaxColorComponents] = {};
          uint8_t inputs[kMaxColorComponents] = {};
          for (int32_t k = 0; k < n && k < space.Transform().InputCount(); ++k) inputs[k] = tints[k];
          space.Transform().EvaluateSamples(inputs, outputs);
          uint8_t want[3];
          alternate->ConvertPixel(want, 1, outputs, 1);
          ASSERT_EQ(std::vector<uint8_t>(got, got + 3), std::vector<uint8_t>(want, want + 3))
              << "tints from " << v;
          Fixed fixed_tints[kMaxColorComponents];
          for (int32_t k = 0; k < n; ++k) fixed_tints[k] = tints[k] * 257 + (tints[k] >> 7);
          Fixed value_out[3];
          values->ConvertPixel(reinterpret_cast<uint8_t*>(value_out), 4,
                               reinterpret_cast<const uint8_t*>(fixed_tints), 4);
          for (int k = 0; k < 3; ++k) {
            const int as_byte = static_cast<int>((static_cast<int64_t>(value_out[k]) * 255 + 32768) >> 16);
            worst = std::max(worst, std::abs(as_byte - got[k]));
          }
        }
      }
      EXPECT_LE(worst, 3);
    }
  });
}

// Known colours: a gray ramp inverted, a spot into cyan at half strength, the Lab end points.
TEST(FunctionTintTransformTest, ConvertsKnownTints) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::string bytes = WriteDocument();
  testing::RunInEngine(ctx, [&] {
    Fixture fixture(ctx, bytes);
    CountedHandle<ColorSpace> srgb = GetDefaultSrgbColorSpace(ctx, fixture.colors.output);
    struct Case {
      const char* name;
      uint8_t tint;
      uint8_t rgb[3];
    };
    const Case cases[] = {
        {"SepGray", 0, {255, 255, 255}},
        {"SepGray", 255, {0, 0, 0}},
        {"SepCmyk", 0, {255, 255, 255}},
        {"SepLab", 0, {255, 255, 255}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.tint));
      const ColorSpaceRef ref = fixture.Resolve(ctx, c.name);
      ColorConverter* samples =
          ref.space->CreateSampleConverter(*srgb, 0, kConverterForSamples, false);
      uint8_t got[3];
      samples->ConvertPixel(got, 1, &c.tint, 1);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], c.rgb[k], 3) << k;
    }
    // Full spot: half cyan is a light blue-green, the Lab end point a purple (a > 0, b < 0).
    uint8_t full = 255;
    uint8_t cyan[3];
    fixture.Resolve(ctx, "SepCmyk").space->CreateSampleConverter(*srgb, 0, kConverterForSamples, false)
        ->ConvertPixel(cyan, 1, &full, 1);
    EXPECT_LT(cyan[0], cyan[1]);
    EXPECT_LT(cyan[0], cyan[2]);
    uint8_t purple[3];
    fixture.Resolve(ctx, "SepLab").space->CreateSampleConverter(*srgb, 0, kConverterForSamples, false)
        ->ConvertPixel(purple, 1, &full, 1);
    EXPECT_GT(purple[0], purple[1]);
    EXPECT_GT(purple[2], purple[1]);
  });
}

}  // namespace
}  // namespace scryva
