// A file name longer than the Recent Files list is wide is not cut off for good: its column is
// the widest name + 20, and the list scrolls sideways (its bar, or Right) until the column's
// end, the name's last letters, shows. Checked on the screen of the desktop, the Pocket PC and
// the Smartphone.
#include <gtest/gtest.h>

#include <string>

#include "app/recent_files_dialog.h"
#include "platform/ui/controls/control_support.h"
#include "platform/ui/controls/list_view.h"
#include "tests/app/dialog_support.h"

namespace scryva::app {
namespace {

using testing::ActiveDialog;
using testing::AppDevice;
using testing::Device;

// Where the header shows the line that ends the name column, on the screen row `y`: the
// first frame-coloured pixel right of the heading and inside the list's border, or -1.
int32_t NameColumnEnd(ShellState& state, const ui::Rect& list, int32_t y, int32_t from) {
  for (int32_t x = from; x < list.right - 1; ++x) {
    if (state.system.Screen().GetPixel(x, y) == ui::kFrameColor) return x;
  }
  return -1;
}

TEST(RecentFilesWidth, ALongNameScrollsIntoViewToItsEnd) {
  testing::TempTree folder("recent-width");
  const std::u16string long_name =
      testing::Utf16Path(folder.File("minutes-of-the-quarterly-meeting-of-the-board-2026.pdf"));
  const std::u16string short_name = testing::Utf16Path(folder.File("short.pdf"));
  for (const Device kind : {Device::kDesktop, Device::kPocketPC, Device::kSmartphone}) {
    const std::string name = DeviceName(kind);
    ui::HeadlessWorld world;
    AppDevice device(world, kind, 1, 32);
    intptr_t column = 0, widest = 0;
    ui::Rect list, client;
    int32_t end_before = -1, end_after = -1, presses = 0;
    device.Step([&](ShellState& state) {
      AppRecentFilesDialog dialog(state, kind != Device::kSmartphone);
      dialog.SetTitle(u"Orvex Scryva Nove");
      for (const auto& [key, text] : {std::pair{1201, u"Name"}, {1202, u"Folder"},
                                      {1203, u"Date"}, {1204, u"Browse"},
                                      {1205, u"Click Browse to find other files."},
                                      {1206, u"Please choose a recently opened file."},
                                      {1207, u"Recent Files"}})
        dialog.SetString(key, text);
      dialog.AddPath(short_name.c_str());
      dialog.AddPath(long_name.c_str());
      dialog.Run();
    });
    device.Step([&](ShellState& state) {
      const ui::Hwnd hwnd = ui::GetDlgItem(state.system, ActiveDialog(state), 1010);
      state.system.GetWindowRect(hwnd, list);
      state.system.GetClientRect(hwnd, client);
      column = state.system.SendMessage(hwnd, ui::LVM_GETCOLUMNWIDTH, 0);
      const std::u16string text = long_name.substr(long_name.rfind(u'/') + 1);
      widest = state.system.SendMessage(hwnd, ui::LVM_GETSTRINGWIDTH, 0,
                                        reinterpret_cast<intptr_t>(text.c_str()));
      end_before = NameColumnEnd(state, list, list.top + 6, list.left + 40);
      // Right, a few pixels a press, until the name column's end is a little inside.
      presses = static_cast<int32_t>((column - client.Width()) / 8 + 2);
      for (int32_t i = 0; i < presses; ++i) {
        state.system.InjectKey(ui::VK_RIGHT, true, false);
        state.system.InjectKey(ui::VK_RIGHT, false, false);
      }
    });
    device.Script("wait 100\nshot recent_files_width_" + name + "\n");
    device.Step([&](ShellState& state) {
      end_after = NameColumnEnd(state, list, list.top + 6, list.left + 2);
    });
    device.Script("key escape\n");
    device.Run();
    // The column is the name's width as the list draws it, + 20.
    EXPECT_EQ(column, widest + 20) << name;
    ASSERT_GT(column, client.Width()) << name << ": the name fits; no test of scrolling";
    // Its end is out of sight at first, and comes into view where the scrolled column ends.
    EXPECT_LT(end_before, 0) << name;
    // (A press moves 8 pixels; the folder and date columns leave room to move that far.)
    EXPECT_EQ(end_after, list.left + 1 + static_cast<int32_t>(column) - 8 * presses - 1)
        << name << ": the list does not scroll to the name's end";
  }
}

}  // namespace
}  // namespace scryva::app
