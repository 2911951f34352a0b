#include "content/resources/color_space_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/content/content_test_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::CaptureError;
using testing::RunInEngine;

// Objects 5.. hold the values; the page's resources name CS0 (an Indexed space).
testing::PageSpec ValuePage() {
  testing::PageSpec spec;
  spec.resources = "<< /ColorSpace << /CS0 [/Indexed /DeviceRGB 1 <000000FFFFFF>] >> >>";
  spec.objects[5] = "/DeviceRGB";
  spec.objects[6] = "[/Indexed /DeviceRGB 1 <000000FFFFFF>]";
  spec.objects[7] = "[/I /DeviceRGB 1 <000000FFFFFF>]";
  spec.objects[8] = "/CS0";
  spec.objects[9] = "/Pattern";
  spec.objects[10] = "12";
  spec.objects[11] = "[/Pattern /DeviceRGB]";
  return spec;
}

TEST(ColorSpaceEntryTest, ImageSpaces) {
  struct Case {
    int object;  // 0: no ColorSpace entry
    int bits;
    bool inline_image;
    const char* expected;  // "components indexed" or "error N"
  };
  static const Case kCases[] = {
      {5, 8, false, "3 0"},
      {5, 16, false, "3 0"},
      {6, 4, false, "1 1"},
      // A resource name that resolves to an Indexed space is not written as Indexed.
      {8, 8, false, "1 0"},
      {7, 8, true, "1 1"},  // inline images abbreviate
      {5, 12, false, "error 2"},
      {9, 8, false, "error 2"},
      {11, 8, false, "error 2"},
      {0, 8, false, "error 2"},
  };
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    testing::ContentTestDocument document(ctx, ValuePage());
    const ContentScopeHandle scope = document.Scope();
    DocumentColorContext colors;
    for (const Case& c : kCases) {
      std::optional<PdfObject> value;
      if (c.object != 0) {
        value = document.Document().GetObject(PdfReference{c.object, 0});
      }
      std::string text;
      const auto error = CaptureError(ctx, [&] {
        const ImageColorInfo info = ResolveImageColorSpace(ctx, value, c.bits, scope->Resources(),
                                                           colors, c.inline_image, nullptr);
        text = std::to_string(info.component_count) + " " + std::to_string(info.indexed);
      });
      if (error) text = "error " + std::to_string(error->code);
      EXPECT_EQ(text, c.expected) << c.object << " " << c.bits;
    }
  });
}

TEST(ColorSpaceEntryTest, ValuesOfShadingsAndGroups) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    testing::ContentTestDocument document(ctx, ValuePage());
    const ContentScopeHandle scope = document.Scope();
    DocumentColorContext colors;
    auto object = [&](int32_t number) { return document.Document().GetObject({number, 0}); };
    CountedHandle<ColorSpace> rgb = ColorSpaceFromValue(object(5), scope->Resources(), colors);
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->ComponentCount(), 3);
    EXPECT_FALSE(ColorSpaceFromValue(object(9), scope->Resources(), colors));
    EXPECT_RUNTIME_ERROR(ctx, ColorSpaceFromValue(object(10), scope->Resources(), colors),
                         kMalformed);
  });
  EXPECT_TRUE(IsIndexedName("Indexed", false));
  EXPECT_FALSE(IsIndexedName("I", false));
  EXPECT_TRUE(IsIndexedName("I", true));
}

}  // namespace
}  // namespace scryva
