// The size the desktop window opens at without --screen: 3:4, 85% of the usable height, at
// least the handheld's 240 x 320, within the usable area, none on an area too small.

#include "platform/ui/backends/desktop/desktop_window_size.h"

#include <gtest/gtest.h>

namespace scryva::ui {
namespace {

TEST(DesktopWindowSizeTest, TakesMostOfTheUsableHeightInThePortraitProportions) {
  struct Case {
    const char* name;
    int32_t usable_width, usable_height;
    std::optional<WindowSize> expected;
  } cases[] = {
      {"1280 x 900", 1280, 900, WindowSize{573, 764}},
      {"1920 x 1080", 1920, 1080, WindowSize{687, 916}},
      {"1920 x 1050 under a panel", 1920, 1050, WindowSize{669, 892}},
      {"3840 x 2160", 3840, 2160, WindowSize{1377, 1836}},
      // A display taller than wide: the width bounds the window.
      {"600 x 1600 portrait", 600, 1600, WindowSize{600, 800}},
      // 85% would be below the handheld's size; the display holds that.
      {"300 x 360", 300, 360, WindowSize{240, 320}},
      {"240 x 320 exactly", 240, 320, WindowSize{240, 320}},
      // Smaller than the handheld: the largest 3:4 window that fits.
      {"200 x 320", 200, 320, WindowSize{198, 264}},
      {"320 x 200", 320, 200, WindowSize{150, 200}},
      {"12 x 16", 12, 16, WindowSize{12, 16}},
      {"11 x 16", 11, 16, std::nullopt},
      {"100 x 15", 100, 15, std::nullopt},
      {"no area", 0, 0, std::nullopt},
      {"a negative area", -5, 900, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<WindowSize> size = DesktopWindowSize(c.usable_width, c.usable_height);
    ASSERT_EQ(size.has_value(), c.expected.has_value()) << c.name;
    if (!size) continue;
    EXPECT_EQ(size->width, c.expected->width) << c.name;
    EXPECT_EQ(size->height, c.expected->height) << c.name;
    EXPECT_EQ(size->width * 4, size->height * 3) << c.name;
    EXPECT_LE(size->width, c.usable_width) << c.name;
    EXPECT_LE(size->height, c.usable_height) << c.name;
  }
}

}  // namespace
}  // namespace scryva::ui
