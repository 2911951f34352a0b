// After the bookmark pane was used, a tap on the page gives the page the keys: the tree took
// the focus itself when its bookmark was tapped, so the page must take it back whatever the
// viewer last recorded. On the desktop and the Pocket PC (the Smartphone has no pen).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/app_host_window.h"
#include "tests/app/dialog_support.h"
#include "tests/support/test_pdf_writer.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;
using testing::Entries;
namespace fs = std::filesystem;

// Four pages of different colours, each with its bookmark.
std::u16string WriteMarkedPages(const testing::TempTree& folder) {
  scryva::testing::TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [10 0 R 12 0 R 14 0 R 16 0 R] /Count 4 >>");
  writer.AddObject(3, "<< /Type /Outlines /First 20 0 R /Last 23 0 R /Count 4 >>");
  const char* colours[] = {"0.8 0.2 0.2", "0.2 0.7 0.2", "0.2 0.3 0.8", "0.7 0.6 0.1"};
  for (int page = 0; page < 4; ++page) {
    const int object = 10 + 2 * page;
    writer.AddObject(object, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents " +
                                 std::to_string(object + 1) + " 0 R >>");
    writer.AddStream(object + 1, "<<>>",
                     std::string(colours[page]) + " rg 30 30 240 340 re f");
    std::string item = "<< /Title (Part " + std::to_string(page + 1) + ") /Parent 3 0 R /Dest [" +
                       std::to_string(object) + " 0 R /Fit]";
    if (page > 0) item += " /Prev " + std::to_string(19 + page) + " 0 R";
    if (page < 3) item += " /Next " + std::to_string(21 + page) + " 0 R";
    writer.AddObject(20 + page, item + " >>");
  }
  writer.SetTrailer("/Root 1 0 R");
  const fs::path path = folder.Root() / "parts.pdf";
  writer.WriteTo(path.string());
  return u"\"" + testing::Utf16Path(path) + u"\"";
}

ui::Rect ScreenRect(ShellState& state, ViewerWindowSlot slot) {
  ui::Rect rect;
  auto* window = static_cast<AppHostWindow*>(state.context->Session().Window(slot));
  if (window != nullptr) state.system.GetWindowRect(window->Handle(), rect);
  return rect;
}

void Tap(ShellState& state, ui::Point at) {
  state.system.InjectPen(ui::WindowSystem::PenAction::kDown, at);
  state.system.InjectPen(ui::WindowSystem::PenAction::kUp, at);
}

TEST(FocusAfterBookmarks, ATapOnThePageGivesItTheKeys) {
  // Page Down and the keypad's '6' both turn to the next page; the desktop's keyboard makes
  // the '6' as typed text.
  for (const Device kind : {Device::kDesktop, Device::kPocketPC}) {
    for (const std::string key : {"pagedown", "6"}) {
      const std::string name = DeviceName(kind) + "_" + key;
      const std::string press = key == "pagedown"          ? "key 0x22"
                                : kind == Device::kDesktop ? "key 0x36\ntype 6"
                                                           : "key 0x36";
      testing::TempTree folder("focus-bookmarks-" + name);
      ui::HeadlessWorld world;
      AppDevice device(world, kind, 1, 16, true, Entries::kDocument);
      ui::Rect tree, page;
      int32_t after_bookmark = -1, after_key = -1;
      device.Script("wait 3000\n");
      device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandBookmarks); });
      device.Script("wait 1000\n");
      device.Step([&](ShellState& state) {
        tree = ScreenRect(state, kBookmarkTree);
        page = ScreenRect(state, kDocumentWindow);
        Tap(state, {tree.left + 30, tree.top + 24});  // the second bookmark's row
      });
      device.Script("wait 1500\n");
      device.Step([&](ShellState& state) {
        after_bookmark = state.context->Session().shown_page;
        Tap(state, {(page.left + page.right) / 2, (page.top + page.bottom) / 2});
      });
      device.Script("wait 500\n" + press + "\nwait 1500\nshot focus_after_bookmarks_" +
                    name + "\n");
      device.Step([&](ShellState& state) { after_key = state.context->Session().shown_page; });
      device.Run(WriteMarkedPages(folder));
      ASSERT_GT(tree.Height(), 30) << name << ": no bookmark pane";
      EXPECT_EQ(after_bookmark, 1) << name << ": the bookmark did not show its page";
      EXPECT_EQ(after_key, 2) << name << ": the key did not turn the page";
    }
  }
}

}  // namespace
}  // namespace scryva::app
