// Zoom To %'s slider under the pen in the running program, on a desktop-sized window and on a
// Pocket PC: the thumb goes as far as the pen, a drag past an end stops there, a tap beside
// the thumb steps a page and a tap on it changes nothing; the chosen step is the new zoom.
#include <gtest/gtest.h>

#include <string>

#include "app/text_dialogs.h"
#include "tests/app/dialog_support.h"
#include "tests/support/test_pdf_writer.h"
#include "viewer/commands/navigation_dialogs.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using testing::ActiveDialog;
using testing::AppDevice;
using testing::Device;
using testing::Entries;

constexpr int32_t kLastStep = static_cast<int32_t>(kZoomPresets.size()) - 1;

void WriteOnePage(const std::filesystem::path& path) {
  scryva::testing::WriteOnePagePdf(path.string(), "[0 0 300 400]",
                                   "0.2 0.4 0.8 rg 30 30 240 340 re f");
}

// Where the slider's thumb may go on the screen: its centre for the lowest step and the
// channel's length (the control keeps 8 pixels at 96 dpi free at each end).
struct Channel {
  ui::Point start;
  int32_t length = 0;
};

Channel SliderChannel(ShellState& state) {
  const ui::Hwnd slider = ui::GetDlgItem(state.system, ActiveDialog(state), 1031);
  ui::Rect box;
  state.system.GetWindowRect(slider, box);
  const int32_t margin = 8 * state.system.GetBackend().Screen().dpi / 96;
  return {{box.left + margin, (box.top + box.bottom) / 2}, box.Width() - 2 * margin};
}

int32_t SliderPosition(ShellState& state) {
  const ui::Hwnd slider = ui::GetDlgItem(state.system, ActiveDialog(state), 1031);
  return static_cast<int32_t>(state.system.SendMessage(slider, ui::TBM_GETPOS));
}

ui::Point ThumbAt(const Channel& channel, int32_t position) {
  return {channel.start.x + channel.length * position / kLastStep, channel.start.y};
}

enum class Gesture { kDragTenth, kDragPastRight, kDragPastLeft, kTapRight, kTapLeft, kTapThumb };

struct GestureCase {
  const char* name;
  Gesture gesture;
};

// Runs Zoom To % over a page at Fit Screen, makes the gesture and accepts: the slider's step
// and the zoom before and after.
struct Outcome {
  int32_t start_step = -1;
  int32_t start_percent = 0;
  int32_t step = -1;
  int32_t percent = 0;
};

Outcome RunGesture(const std::string& suffix, ui::Size screen, const GestureCase& c) {
  testing::TempTree folder("zoom-slider-" + suffix);
  WriteOnePage(folder.Root() / "doc.pdf");
  const std::u16string doc = testing::Utf16Path(folder.Root() / "doc.pdf");
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC, 1, 16, true, Entries::kDocument, screen);
  Outcome outcome;
  device.Step([&](ShellState& state) {
    outcome.start_percent = ZoomPercent(state.context->Session().current_zoom);
    ViewerCommand(*state.context, kCommandZoomTo);
  }, 3500);
  device.Script("shot zoom_slider_before_" + suffix + "\n");
  device.Step([&](ShellState& state) {
    const Channel channel = SliderChannel(state);
    outcome.start_step = SliderPosition(state);
    const ui::Point thumb = ThumbAt(channel, SliderPosition(state));
    const int32_t screen_width = state.system.GetBackend().Screen().width;
    ui::Point to = thumb;
    bool tap = false;
    switch (c.gesture) {
      case Gesture::kDragTenth: to.x += channel.length / 10; break;
      case Gesture::kDragPastRight: to.x = screen_width - 1; break;
      case Gesture::kDragPastLeft: to.x = 0; break;
      case Gesture::kTapRight: to = ThumbAt(channel, kLastStep - 1), tap = true; break;
      case Gesture::kTapLeft: to = ThumbAt(channel, 1), tap = true; break;
      case Gesture::kTapThumb: tap = true; break;
    }
    using Pen = ui::WindowSystem::PenAction;
    state.system.InjectPen(Pen::kDown, tap ? to : thumb);
    if (!tap) {
      for (int i = 1; i <= 4; ++i)
        state.system.InjectPen(Pen::kMove, {thumb.x + (to.x - thumb.x) * i / 4, thumb.y});
    }
    state.system.InjectPen(Pen::kUp, to);
  });
  device.Script("shot zoom_slider_after_" + suffix + "\n");
  device.Step([&](ShellState& state) {
    outcome.step = SliderPosition(state);
    state.system.SendMessage(ActiveDialog(state), ui::WM_COMMAND, kAcceptCommand, 0);
  });
  device.Step([&](ShellState& state) {
    outcome.percent = ZoomPercent(state.context->Session().current_zoom);
  }, 1500);
  device.Run(u"\"" + doc + u"\"");
  return outcome;
}

TEST(ZoomSliderTest, ThePenMovesTheThumbAsFarAsItGoesAndATapStepsAPage) {
  const GestureCase cases[] = {
      {"tenth", Gesture::kDragTenth},      {"past_right", Gesture::kDragPastRight},
      {"past_left", Gesture::kDragPastLeft}, {"tap_right", Gesture::kTapRight},
      {"tap_left", Gesture::kTapLeft},     {"tap_thumb", Gesture::kTapThumb},
  };
  const struct {
    const char* name;
    ui::Size screen;
  } screens[] = {{"desktop", {573, 764}}, {"ppc", {240, 320}}};
  for (const auto& screen : screens) {
    for (const GestureCase& c : cases) {
      const std::string suffix = std::string(screen.name) + "_" + c.name;
      const Outcome o = RunGesture(suffix, screen.screen, c);
      // Fit Screen lies a page or more away from both ends, so that a page step is whole.
      ASSERT_GE(o.start_step, 3) << suffix;
      ASSERT_LE(o.start_step, kLastStep - 3) << suffix;
      // A tenth of the channel is a tenth of the 19 steps, rounded; a page is a fifth of them.
      int32_t expected = o.start_step;
      switch (c.gesture) {
        case Gesture::kDragTenth: expected += 2; break;
        case Gesture::kDragPastRight: expected = kLastStep; break;
        case Gesture::kDragPastLeft: expected = 0; break;
        case Gesture::kTapRight: expected += kLastStep / 5; break;
        case Gesture::kTapLeft: expected -= kLastStep / 5; break;
        case Gesture::kTapThumb: break;
      }
      EXPECT_EQ(o.step, expected) << suffix;
      // The thumb let go where it was keeps the zoom, which lies between two steps.
      const int32_t percent = c.gesture == Gesture::kTapThumb
                                  ? o.start_percent
                                  : kZoomPresets[static_cast<size_t>(expected)];
      EXPECT_EQ(o.percent, percent) << suffix;
    }
  }
}

}  // namespace
}  // namespace scryva::app
