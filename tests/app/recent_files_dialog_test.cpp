// The recent files dialog: items from the places given, their folder and day, the columns'
// widths, a tap or Enter with a selection ends it with the path, Browse and Exit, commands
// ignored under the splash, and its layout by width.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "app/recent_files_dialog.h"
#include "platform/ui/controls/list_view.h"
#include "platform/ui/file_search.h"
#include "tests/app/dialog_support.h"

namespace scryva::app {
namespace {

using testing::ActiveDialog;
using testing::AppDevice;
using testing::Device;

ui::Hwnd List(ShellState& state) { return ui::GetDlgItem(state.system, ActiveDialog(state), 1010); }

std::u16string Cell(ShellState& state, int item, int column) {
  char16_t buffer[512] = {};
  ui::LvItem query;
  query.iSubItem = column;
  query.pszText = buffer;
  query.cchTextMax = 512;
  state.system.SendMessage(List(state), ui::LVM_GETITEMTEXT, static_cast<uintptr_t>(item),
                           reinterpret_cast<intptr_t>(&query));
  return buffer;
}

void SetRecentStrings(RecentFilesDialog& dialog) {
  dialog.SetTitle(u"Orvex Scryva Nove");
  dialog.SetString(1201, u"Name");
  dialog.SetString(1202, u"Folder");
  dialog.SetString(1203, u"Date");
  dialog.SetString(1204, u"Browse");
  dialog.SetString(1205, u"Click Browse to find other files.");
  dialog.SetString(1206, u"Please choose a recently opened file.");
  dialog.SetString(1207, u"Recent Files");
}

TEST(RecentFilesDialogTest, PlacesBecomeItemsWithNameFolderAndDay) {
  testing::TempTree folder("recent-items");
  const std::u16string first = testing::Utf16Path(folder.File("first.pdf"));
  const std::u16string third = testing::Utf16Path(folder.File("third.pdf"));
  const std::u16string dir = folder.Root16() + u"/";
  for (const bool pocket_pc : {true, false}) {
    ui::HeadlessWorld world;
    AppDevice device(world, pocket_pc ? Device::kPocketPC : Device::kSmartphone);
    int32_t result = 0;
    std::u16string chosen;
    intptr_t count = 0;
    std::u16string cells[2][3];
    device.Step([&](ShellState& state) {
      AppRecentFilesDialog dialog(state, pocket_pc);
      SetRecentStrings(dialog);
      dialog.AddPath(first.c_str());
      dialog.AddPath(u"");
      dialog.AddPath(third.c_str());
      result = dialog.Run();
      chosen = dialog.SelectedPath();
    });
    device.Step([&](ShellState& state) {
      count = state.system.SendMessage(List(state), ui::LVM_GETITEMCOUNT);
      for (int item = 0; item < 2; ++item) {
        for (int column = 0; column < 3; ++column) cells[item][column] = Cell(state, item, column);
      }
    });
    device.Script(pocket_pc ? "shot dialog_recent_files_ppc\nkey down\nkey return\n"
                            : "shot dialog_recent_files_sp\nkey down\nkey return\n");
    device.Run();
    EXPECT_EQ(count, 2);
    EXPECT_EQ(cells[0][0], u"first.pdf");
    EXPECT_EQ(cells[0][1], dir);
    EXPECT_EQ(cells[1][0], u"third.pdf");
    const auto data = ui::GetFileAttributes(third);
    ASSERT_TRUE(data.has_value());
    const HostString day = FormatFileDate(data->accessed_seconds);
    EXPECT_EQ(cells[1][2], std::u16string(day.Characters()));
    EXPECT_EQ(result, kDialogOk);
    EXPECT_EQ(chosen, third);
  }
}

TEST(RecentFilesDialogTest, DaysShowDayMonthAndTheWholeYear) {
  const char* old_zone = std::getenv("TZ");
  const std::string kept = old_zone != nullptr ? old_zone : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  const struct {
    int64_t seconds;
    const char16_t* text;
  } cases[] = {{1141560000, u"05/03/2006"}, {0, u"01/01/1970"}, {253402300799, u"31/12/9999"},
               {253402300800, u"01/01/10000"}};
  for (const auto& c : cases) {
    EXPECT_EQ(std::u16string(FormatFileDate(c.seconds).Characters()), c.text) << c.seconds;
  }
  if (old_zone != nullptr) {
    ::setenv("TZ", kept.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST(RecentFilesDialogTest, WithoutPathsTheColumnsAreNarrowAndBrowseHasTheFocus) {
  ui::HeadlessWorld world;
  AppDevice device(world);
  int widths[3] = {};
  bool browse_focused = false;
  int32_t result = 0;
  device.Step([&](ShellState& state) {
    AppRecentFilesDialog dialog(state, true);
    SetRecentStrings(dialog);
    result = dialog.Run();
  });
  device.Step([&](ShellState& state) {
    for (int column = 0; column < 3; ++column) {
      widths[column] = static_cast<int>(
          state.system.SendMessage(List(state), ui::LVM_GETCOLUMNWIDTH, static_cast<uintptr_t>(column)));
    }
    browse_focused = state.system.GetFocus() == ui::GetDlgItem(state.system, ActiveDialog(state), 1011);
  });
  device.Script("shot dialog_recent_files_empty_ppc\nkey return\n");
  device.Run();
  EXPECT_EQ(widths[0], 19);
  EXPECT_EQ(widths[1], 29);
  EXPECT_EQ(widths[2], 24);
  EXPECT_TRUE(browse_focused);
  EXPECT_EQ(result, kDialogBrowse);
}

TEST(RecentFilesDialogTest, EnterOrOpenWithoutASelectionChoosesNothing) {
  testing::TempTree folder("recent-nothing");
  const std::u16string path = testing::Utf16Path(folder.File("only.pdf"));
  ui::HeadlessWorld world;
  AppDevice device(world);
  int32_t result = 0;
  std::u16string chosen;
  bool still_up = false;
  device.Step([&](ShellState& state) {
    AppRecentFilesDialog dialog(state, true);
    SetRecentStrings(dialog);
    dialog.AddPath(path.c_str());
    result = dialog.Run();
    chosen = dialog.SelectedPath();
  });
  device.Step([&](ShellState& state) {
    ui::LvItem none;
    none.stateMask = ui::LVIS_SELECTED;
    state.system.SendMessage(List(state), ui::LVM_SETITEMSTATE, static_cast<uintptr_t>(-1),
                             reinterpret_cast<intptr_t>(&none));
    state.system.SetFocus(List(state));
  });
  device.Script("key return\n");
  device.Step([&](ShellState& state) {
    state.system.SendMessage(ActiveDialog(state), ui::WM_COMMAND, 137);
    state.system.SendMessage(ActiveDialog(state), ui::WM_COMMAND, 134);
    still_up = state.system.IsWindow(ActiveDialog(state)) &&
               ui::IsDialogWindow(state.shell, ActiveDialog(state));
  });
  device.Script("key down\nkey return\n");
  device.Run();
  EXPECT_TRUE(still_up);
  EXPECT_EQ(result, kDialogOk);
  EXPECT_EQ(chosen, path);
}

TEST(RecentFilesDialogTest, CommandsUnderTheSplashAreIgnoredThenBrowseAndExitEndIt) {
  const struct {
    uint32_t command;
    int32_t result;
  } cases[] = {{1011, kDialogBrowse}, {136, kDialogBrowse}, {135, kDialogCancel},
               {102, kDialogOtherChoice}};
  for (const auto& c : cases) {
    ui::HeadlessWorld world;
    AppDevice device(world);
    int32_t result = 0;
    bool up_under_splash = false;
    device.Step([&](ShellState& state) {
      AppRecentFilesDialog dialog(state, true);
      SetRecentStrings(dialog);
      result = dialog.Run();
    });
    device.Step([&](ShellState& state) {
      state.splash_pending = true;
      for (const uint32_t command : {102u, 135u, 136u, 1011u}) {
        state.system.SendMessage(ActiveDialog(state), ui::WM_COMMAND, command);
      }
      up_under_splash = ui::IsDialogWindow(state.shell, ActiveDialog(state));
      state.splash_pending = false;
      state.system.SendMessage(ActiveDialog(state), ui::WM_COMMAND, c.command);
    });
    device.Run();
    EXPECT_TRUE(up_under_splash);
    EXPECT_EQ(result, c.result) << c.command;
  }
}

TEST(RecentFilesDialogTest, ANarrowWindowGivesThePromptTwoLinesAndAWideOneOne) {
  ui::HeadlessWorld world;
  AppDevice device(world);
  int32_t narrow_prompt = 0, wide_prompt = 0, list_top_narrow = 0, list_top_wide = 0;
  int32_t narrow_line = 0, wide_line = 0;
  const auto measure = [](ShellState& state, int32_t& prompt, int32_t& list_top, int32_t& line) {
    ui::Rect at;
    const ui::Hwnd dialog = ActiveDialog(state);
    const ui::Hwnd label = ui::GetDlgItem(state.system, dialog, 1012);
    state.system.GetWindowRect(label, at);
    prompt = at.Height();
    platform::LogFont font;
    state.system.Graphics().GetFont(
        ui::Hgdi{static_cast<uint64_t>(state.system.SendMessage(label, ui::WM_GETFONT))}, font);
    line = std::abs(font.height) + 2;
    state.system.GetWindowRect(List(state), at);
    list_top = state.system.ScreenToClient(dialog, {at.left, at.top}).y;
  };
  device.Step([&](ShellState& state) {
    AppRecentFilesDialog dialog(state, true);
    SetRecentStrings(dialog);
    dialog.Run();
  });
  device.Step([&](ShellState& state) { measure(state, narrow_prompt, list_top_narrow, narrow_line); });
  device.Script("resize 640 480\nshot dialog_recent_files_wide\n");
  device.Step([&](ShellState& state) {
    measure(state, wide_prompt, list_top_wide, wide_line);
    state.system.SendMessage(ActiveDialog(state), ui::WM_COMMAND, 135);
  });
  device.Run();
  // Two lines and three pixels, then one line and three; the list below.
  EXPECT_EQ(narrow_prompt, 2 * narrow_line + 3);
  EXPECT_EQ(wide_prompt, wide_line + 3);
  EXPECT_EQ(list_top_narrow, 2 * narrow_line + 10);
  EXPECT_EQ(list_top_wide, wide_line + 10);
}

}  // namespace
}  // namespace scryva::app
