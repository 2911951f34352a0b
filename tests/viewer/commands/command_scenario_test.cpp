// Scenarios of commands on a five-page document drawn by the program's own page renderer,
// with a picture of the window after each step (in the build tree's screens directory):
// Next Page twice shows "3/5", Last Page "5/5"; four zooms in, then four right turns that
// leave the window as it was.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <utility>
#include <string>

#include "tests/support/test_pdf_writer.h"
#include "tests/viewer/support/command_view_fixture.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/paint/content_page_slot_renderer.h"
#include "viewer/view/view_zoom.h"

namespace scryva::testing {
namespace {

// Five pages of 300 x 400 points: "Page N" in large type, N bars down the left and a corner
// mark at the top right, so that turns, zooms and rotations show.
std::string NumberedPages() {
  TestPdfWriter writer;
  std::string kids;
  for (int page = 1; page <= 5; ++page) {
    const int object = 2 + 2 * page;
    kids += std::to_string(object) + " 0 R ";
    writer.AddObject(object, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents " +
                                 std::to_string(object + 1) +
                                 " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    std::string content = "0.9 0.95 1 rg 0 0 300 400 re f 0.1 0.2 0.6 rg ";
    for (int bar = 0; bar < page; ++bar) {
      content += "20 " + std::to_string(320 - bar * 40) + " 30 24 re f ";
    }
    content += "0.8 0.1 0.1 rg 250 360 40 30 re f ";
    content += "0 0 0 rg BT /F1 48 Tf 80 180 Td (Page " + std::to_string(page) + ") Tj ET";
    writer.AddStream(object + 1, "<< >>", content);
  }
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count 5 >>");
  writer.AddObject(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

class CommandScenarioTest : public CommandViewTest {
 protected:
  void SetUp() override {
    CommandViewTest::SetUp();
    content_ = std::make_unique<ContentPageSlotRenderer>(host_);
    slot_renderer_ = content_.get();
    ShowFile(NumberedPages());
  }
  void Command(uint32_t id, const std::string& shot = "") {
    ViewerCommand(Context(), id);
    Settle();
    if (!shot.empty()) host_.WritePng(Window(), ScreenPath("commands_" + shot + ".png"));
  }
  std::u16string PageField() { return host_.Window(Session().Window(kPageNumberEdit))->text; }
  std::string WindowBytes() {
    const BitmapPixels& pixels = *Screen().Framebuffer().Pixels();
    return std::string(reinterpret_cast<const char*>(pixels.rows),
                       static_cast<size_t>(pixels.stride) * pixels.height);
  }
  // Whether the inside of the window (a border of 20 pixels left out) equals that of an
  // earlier picture moved by one of the shifts of at most a pixel; the shift found, if any.
  std::optional<std::pair<int, int>> SameWithin1Pixel(const std::string& before) {
    const BitmapPixels& pixels = *Screen().Framebuffer().Pixels();
    const std::string now = WindowBytes();
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        bool same = true;
        for (int y = 20; same && y < pixels.height - 20; ++y) {
          const size_t row = static_cast<size_t>(y) * pixels.stride;
          const size_t moved = static_cast<size_t>(y + dy) * pixels.stride;
          same = now.compare(row + 20 * 4, (pixels.width - 40) * 4, before,
                             moved + (20 + dx) * 4, (pixels.width - 40) * 4) == 0;
        }
        if (same) return std::pair{dx, dy};
      }
    }
    return std::nullopt;
  }

  std::unique_ptr<ContentPageSlotRenderer> content_;
};

TEST_F(CommandScenarioTest, NextNextShowsThreeOfFiveAndLastPageFiveOfFive) {
  host_.WritePng(Window(), ScreenPath("commands_start.png"));
  Command(kCommandNextPage);
  Command(kCommandNextPage, "next_next");
  EXPECT_EQ(PageField(), u"3/5");
  EXPECT_EQ(Layout().first_page, 2);
  Command(kCommandLastPage, "last_page");
  EXPECT_EQ(PageField(), u"5/5");
  EXPECT_EQ(view_->swallowed_errors, 0);
}

TEST_F(CommandScenarioTest, FourZoomsInThenFourRightTurnsComeBackToTheSameWindow) {
  const Fixed fit = Layout().scale;
  for (int zoom = 1; zoom <= 4; ++zoom) Command(kCommandZoomIn, "zoom_in_" + std::to_string(zoom));
  Fixed expected = fit;
  for (int zoom = 0; zoom < 4; ++zoom) expected = FixedMul(expected, kZoomStep);
  EXPECT_EQ(Layout().scale, expected);
  const std::string zoomed = WindowBytes();
  for (int turn = 1; turn <= 4; ++turn) {
    Command(kCommandRotateRight, "turn_right_" + std::to_string(turn));
    EXPECT_EQ(State().Table().view_rotation, (turn * 90) % 360);
  }
  // The page point at the centre is kept through each turn to within the rounding of a pixel.
  EXPECT_TRUE(SameWithin1Pixel(zoomed).has_value()) << "four quarter turns changed the window";
  EXPECT_EQ(view_->swallowed_errors, 0);
}

}  // namespace
}  // namespace scryva::testing
