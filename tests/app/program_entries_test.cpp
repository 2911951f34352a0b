// The program on the viewer's own entries: every window paints as the viewer paints it (the
// toolbar strip and the bookmark-pane strip show their images, not a flat fill), and Exit
// takes the viewer's windows down before the program quits.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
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

// A page with one bookmark, so that the Pocket PC's bookmark-pane strip has its place.
std::u16string WriteBookmarkedDocument(const testing::TempTree& folder) {
  scryva::testing::TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 4 0 R >>");
  writer.AddStream(4, "<<>>", "0.2 0.4 0.8 rg 30 30 240 340 re f");
  writer.AddObject(5, "<< /Type /Outlines /First 6 0 R /Last 6 0 R /Count 1 >>");
  writer.AddObject(6, "<< /Title (Start) /Parent 5 0 R /Dest [3 0 R /Fit] >>");
  writer.SetTrailer("/Root 1 0 R");
  const fs::path path = folder.Root() / "marked.pdf";
  writer.WriteTo(path.string());
  return testing::Utf16Path(path);
}

ViewerSession& Session(ShellState& state) { return state.context->Session(); }

// The colours down the window's column x, in screen pixels.
std::set<ui::ColorRef> ColumnColours(AppDevice& device, HostWindow* window, int32_t x) {
  std::set<ui::ColorRef> colours;
  auto* shell_window = static_cast<AppHostWindow*>(window);
  ui::Rect client;
  if (!device.System().GetClientRect(shell_window->Handle(), client)) return colours;
  const ui::Point corner = device.System().ClientToScreen(shell_window->Handle(), {0, 0});
  for (int32_t y = 0; y < client.Height(); ++y) {
    colours.insert(device.System().Screen().GetPixel(corner.x + x, corner.y + y));
  }
  return colours;
}

TEST(ProgramEntries, TheToolbarAndThePaneStripShowTheirImages) {
  testing::TempTree folder("program-strips");
  const std::u16string doc = WriteBookmarkedDocument(folder);
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC, 1, 32, true, Entries::kDocument);
  size_t toolbar = 0, pane = 0;
  int32_t pane_height = 0;
  device.Step([&](ShellState& state) {
    ViewerSession& session = Session(state);
    ASSERT_NE(session.Window(kToolbarStrip), nullptr);
    ASSERT_NE(session.Window(kPaneStrip), nullptr);
    // Column 1: left of the first button, the strip's own background.
    toolbar = ColumnColours(device, session.Window(kToolbarStrip), 1).size();
    pane = ColumnColours(device, session.Window(kPaneStrip), 1).size();
    const IntRect strip = session.Window(kPaneStrip)->GetRect();
    pane_height = strip.y1 - strip.y0;
  }, 3000);
  device.Script("shot program_strips\n");
  device.Run(u"\"" + doc + u"\"");
  // The images are gradients from top to bottom; a flat fill has one colour (two with a line).
  EXPECT_GE(toolbar, 6u);
  ASSERT_GT(pane_height, 3);
  EXPECT_GE(pane, 3u);
}

TEST(ProgramEntries, ExitTakesTheViewersWindowsDown) {
  testing::TempTree folder("program-exit");
  const std::u16string doc = WriteBookmarkedDocument(folder);
  for (const Device kind : {Device::kPocketPC, Device::kSmartphone}) {
    ui::HeadlessWorld world;
    AppDevice device(world, kind, 1, 16, true, Entries::kDocument);
    bool shown = false;
    int left = -1;
    device.Step([&](ShellState& state) {
      shown = Session(state).Window(kMainWindow) != nullptr;
      // As the main window's close box and the Exit menu item send it.
      state.viewer.Command(*state.context, kCommandExit);
      left = 0;
      for (HostWindow* window : Session(state).windows) left += window != nullptr ? 1 : 0;
    }, 3000);
    const AppOutcome outcome = device.Run(u"\"" + doc + u"\"");
    EXPECT_TRUE(shown);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(outcome.exit_code, 0);
  }
}

}  // namespace
}  // namespace scryva::app
