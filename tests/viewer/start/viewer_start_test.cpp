// Starting the viewer on the scripted host: the windows in order, the button images (their
// pressed forms looked at pixel by pixel and written as pictures), the splash, the start timer
// and the menu bar.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/viewer/support/viewer_fixture.h"
#include "viewer/menus/menu_tree.h"
#include "viewer/start/viewer_start.h"
#include "viewer/window/window_operations.h"

namespace scryva::testing {
namespace {

class ViewerStartTest : public ViewerFixture {};

TEST_F(ViewerStartTest, StartMakesTheWindowsShowsTheSplashAndArmsTheOpen) {
  Create(15);
  ASSERT_TRUE(ViewerOpenPath(Context(), nullptr));
  ViewerSession& s = Session();
  for (int slot = 0; slot < kViewerWindowCount; ++slot) {
    EXPECT_NE(s.windows[slot], nullptr) << slot;
  }
  EXPECT_EQ(s.Window(kFocusWindow), s.Window(kDocumentWindow));
  EXPECT_EQ(host_.LogLines("Create "),
            (std::vector<std::string>{"Create main", "Create tree", "Create child", "Create button",
                                      "Create document", "Create child", "Create button",
                                      "Create button", "Create button", "Create button",
                                      "Create edit", "Create button", "Create button",
                                      "Create button", "Create button", "Create button"}));
  EXPECT_EQ(host_.LogLines("ShowSplash"), std::vector<std::string>{"ShowSplash 2500 Orvex Scryva Nove"});
  ASSERT_NE(s.start_timer, nullptr);
  EXPECT_EQ(host_.menu_bar_id, kMainMenuBar);
  EXPECT_EQ(host_.title, std::u16string(kProductName));
  // The main window fills the usable screen.
  EXPECT_EQ(host_.Window(s.Window(kMainWindow))->rect, host_.usable_screen);
  // Twelve image records, each with a normal image; the nine buttons and the pane toggle
  // have pressed ones.
  int pressed = 0;
  for (const ButtonImage& image : s.button_images) {
    EXPECT_NE(image.normal, nullptr);
    pressed += image.pressed != nullptr;
  }
  EXPECT_EQ(pressed, 10);
}

TEST_F(ViewerStartTest, WithoutToolbarOrPaneOnlyTheThreeWindowsAreMade) {
  Create(0);
  ASSERT_TRUE(ViewerOpenPath(Context(), nullptr));
  EXPECT_EQ(host_.LogLines("Create "),
            (std::vector<std::string>{"Create main", "Create tree", "Create document"}));
}

TEST_F(ViewerStartTest, AWindowThatCannotBeMadeEndsTheStartAndTheRestGoAtTearDown) {
  Create(15);
  host_.factories_fail = true;
  EXPECT_FALSE(ViewerOpenPath(Context(), nullptr));
  EXPECT_EQ(Session().start_timer, nullptr);
  host_.factories_fail = false;
  Destroy();
  EXPECT_EQ(host_.LiveWindows(), 0);
  EXPECT_EQ(host_.LiveBitmaps(), 0);
}

// The pressed image is the normal one moved one pixel right and down, with a grey top and left
// edge and a white bottom and right edge.
TEST_F(ViewerStartTest, APressedToolbarIconIsTheNormalOneSunken) {
  Create(15);
  ASSERT_TRUE(ViewerOpenPath(Context(), nullptr));
  for (int index = 1; index <= 9; ++index) {
    SCOPED_TRACE(index);
    const ButtonImage& image = Session().button_images[static_cast<size_t>(index)];
    ASSERT_EQ(image.width, 17);
    ASSERT_EQ(image.height, 17);
    const MemoryBitmap& normal = static_cast<ScriptedBitmap*>(image.normal)->Memory();
    const MemoryBitmap& sunk = static_cast<ScriptedBitmap*>(image.pressed)->Memory();
    const auto same = [](RgbColor a, RgbColor b) {
      return a.red == b.red && a.green == b.green && a.blue == b.blue;
    };
    const RgbColor grey{127, 127, 127};
    const RgbColor white{255, 255, 255};
    int differing = 0;
    for (int32_t y = 0; y < 17; ++y) {
      for (int32_t x = 0; x < 17; ++x) {
        const RgbColor got = sunk.ColorAt(x, y);
        if (y == 16 || x == 16) {
          EXPECT_TRUE(same(got, white)) << x << "," << y;
        } else if (y == 0 || x == 0) {
          EXPECT_TRUE(same(got, grey)) << x << "," << y;
        } else {
          EXPECT_TRUE(same(got, normal.ColorAt(x - 1, y - 1))) << x << "," << y;
        }
        differing += !same(normal.ColorAt(x, y), normal.ColorAt(0, 0));
      }
    }
    // Each icon draws something.
    EXPECT_GT(differing, 10);
  }
  // The nine icons differ from one another.
  for (int a = 1; a <= 9; ++a) {
    for (int b = a + 1; b <= 9; ++b) {
      const MemoryBitmap& first =
          static_cast<ScriptedBitmap*>(Session().button_images[static_cast<size_t>(a)].normal)
              ->Memory();
      const MemoryBitmap& second =
          static_cast<ScriptedBitmap*>(Session().button_images[static_cast<size_t>(b)].normal)
              ->Memory();
      bool differ = false;
      for (int32_t y = 0; y < 17 && !differ; ++y) {
        for (int32_t x = 0; x < 17 && !differ; ++x) {
          differ = first.ColorAt(x, y).red != second.ColorAt(x, y).red ||
                   first.ColorAt(x, y).blue != second.ColorAt(x, y).blue;
        }
      }
      EXPECT_TRUE(differ) << a << " and " << b;
    }
  }
}

// Every image window drawn normal and pressed at scale 1 and 2, written for looking at.
TEST_F(ViewerStartTest, EveryButtonImageAtScaleOneAndTwo) {
  std::filesystem::create_directories(ScreenPath(""));
  for (int32_t scale : {1, 2}) {
    host_.dpi = scale == 1 ? 96 : 144;
    Create(15);
    ASSERT_TRUE(ViewerOpenPath(Context(), nullptr));
    const int slots[] = {kToolbarStrip,          kFirstToolbarButton,     kFirstToolbarButton + 1,
                         kFirstToolbarButton + 2, kFirstToolbarButton + 3, kLaterToolbarButton,
                         kLaterToolbarButton + 1, kLaterToolbarButton + 2, kLaterToolbarButton + 3,
                         kLaterToolbarButton + 4, kPaneStrip,              kPaneToggleButton};
    for (int slot : slots) {
      HostWindow* window = Session().windows[static_cast<size_t>(slot)];
      ASSERT_NE(window, nullptr);
      const ButtonImage* image = window->ViewerButtonImage();
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->scale, scale);
      window->SetRect({0, 0, image->width * scale, image->height * scale});
      Session().pane_shown = true;
      for (int32_t state : {0, 1}) {
        if (state == 1 && image->pressed == nullptr) continue;
        ViewerDrawButton(Context(), window, state);
        const std::string name = "start_button_" + std::to_string(slot) + "_" +
                                 (state == 1 ? "pressed" : "normal") + "_x" +
                                 std::to_string(scale) + ".png";
        EXPECT_TRUE(host_.WritePng(window, ScreenPath(name)));
      }
    }
    Destroy();
  }
}

}  // namespace
}  // namespace scryva::testing
