// A page's own transparency group: its content blends in the group's colour space and, for a
// knockout group, knocks out; a group that cannot be used leaves the page drawn plainly.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/content/content_test_document.h"
#include "tests/content/render/rendered_page.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::PageSpec;
using testing::RenderedPage;
using testing::Rgb;

bool Near(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

TEST(PageGroupTest, PageContentBlendsInThePageGroup) {
  struct Case {
    const char* name;
    const char* group;
    bool grey;  // red comes out as a grey
    Rgb overlap;
  };
  const Case cases[] = {
      {"no group", "", false, {128, 64, 192}},
      {"group in the page's own space", "/Group << /S /Transparency /CS /DeviceRGB >>", false,
       {128, 64, 192}},
      {"grey blending space", "/Group << /S /Transparency /CS /DeviceGray /I true >>", true,
       {0, 0, 0}},
      {"knockout page group", "/Group << /S /Transparency /K true >>", false, {128, 128, 255}},
      {"a space that cannot be made", "/Group << /S /Transparency /CS /NoSuchSpace >>", false,
       {128, 64, 192}},
      {"not a transparency group", "/Group << /S /Other /CS /DeviceGray >>", false,
       {128, 64, 192}},
  };
  for (const Case& c : cases) {
    testing::TestEngine engine;
    PageSpec spec;
    spec.page_entries = c.group;
    spec.resources = "<< /ExtGState << /A << /ca 0.5 >> >> >>";
    spec.content = "/A gs 1 0 0 rg 10 10 50 50 re f 0 0 1 rg 40 40 50 50 re f";
    RenderedPage page(engine.Context(), spec);
    ASSERT_FALSE(page.error) << c.name;
    const Rgb red = page.User(20, 20);
    if (c.grey) {
      EXPECT_TRUE(red.r == red.g && red.g == red.b && red.r < 250)
          << c.name << ": " << red.r << " " << red.g << " " << red.b;
    } else {
      EXPECT_TRUE(Near(red, {255, 128, 128})) << c.name << ": " << red.r << " " << red.g;
      const Rgb both = page.User(50, 50);
      EXPECT_TRUE(Near(both, c.overlap))
          << c.name << ": " << both.r << " " << both.g << " " << both.b;
    }
  }
}

}  // namespace
}  // namespace scryva
