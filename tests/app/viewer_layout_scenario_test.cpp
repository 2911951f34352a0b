// The viewer's windows in the whole program, with screens written for a look: a 1,024 x 768
// Pocket PC screen (mode flags 15) showing a document, shrunk to 100 x 80 and grown back. No
// window may get a negative size on the way, and afterwards the toolbar lies along the bottom
// again with the document window above it. The Smartphone's first screen is already laid out
// for the room its soft-key bar leaves.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/app_host_window.h"
#include "platform/ui/shell/menu_bar.h"
#include "tests/app/dialog_support.h"
#include "tests/support/test_pdf_writer.h"
#include "viewer/host/host_window.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;
using testing::Entries;
using testing::ScreenPixels;

struct Rects {
  IntRect main, document, toolbar;
};

Rects Read(ShellState& state) {
  ViewerSession& session = state.context->Session();
  auto rect = [&](ViewerWindowSlot slot) {
    HostWindow* window = session.Window(slot);
    return window != nullptr ? window->GetRect() : IntRect{};
  };
  return {rect(kMainWindow), rect(kDocumentWindow), rect(kToolbarStrip)};
}

bool NonNegative(const IntRect& r) { return r.x1 >= r.x0 && r.y1 >= r.y0; }

// Where the document window's client area ends on the screen, and where the soft-key bar begins.
struct Bottoms {
  int32_t document = 0;
  int32_t bar = 0;
};

Bottoms ReadBottoms(ShellState& state) {
  Bottoms b;
  auto* document = static_cast<AppHostWindow*>(state.context->Session().Window(kDocumentWindow));
  auto* main = static_cast<AppHostWindow*>(state.context->Session().Window(kMainWindow));
  ui::Rect rect;
  if (document != nullptr && state.system.GetClientRect(document->Handle(), rect))
    b.document = state.system.ClientToScreen(document->Handle(), {0, rect.bottom}).y;
  if (main != nullptr &&
      state.system.GetWindowRect(ui::SHFindMenuBar(state.shell, main->Handle()), rect))
    b.bar = rect.top;
  return b;
}

TEST(ViewerLayoutScenario, ALargeScreenShrunkToAlmostNothingAndBack) {
  testing::TempTree folder("layout-scenario");
  scryva::testing::WriteOnePagePdf((folder.Root() / "wide.pdf").string(), "[0 0 400 300]",
                                   "0.1 0.5 0.3 rg 20 20 360 260 re f 1 g 60 60 100 100 re f");

  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC, 1, 16, true, Entries::kDocument, {1024, 768});
  uint32_t flags = 0;
  Rects large, small, again;
  device.Script("wait 3000\nshot layout_1024x768\n");
  device.Step([&](ShellState& state) {
    flags = state.mode_flags;
    large = Read(state);
  });
  device.Script("resize 100 80\nwait 500\nshot layout_100x80\n");
  device.Step([&](ShellState& state) { small = Read(state); });
  device.Script("resize 1024 768\nwait 500\nshot layout_1024x768_again\n");
  device.Step([&](ShellState& state) { again = Read(state); });
  device.Run(u"\"" + testing::Utf16Path(folder.Root() / "wide.pdf") + u"\"");

  EXPECT_EQ(flags, 15u);
  for (const Rects* r : {&large, &small, &again}) {
    EXPECT_TRUE(NonNegative(r->document));
    EXPECT_TRUE(NonNegative(r->toolbar));
  }
  // Back at the large size the windows are where they were.
  EXPECT_EQ(again.document, large.document);
  EXPECT_EQ(again.toolbar, large.toolbar);
  const int32_t main_height = large.main.y1 - large.main.y0;
  EXPECT_EQ(large.toolbar.y1, main_height);
  EXPECT_EQ(large.document.y1, large.toolbar.y0);
  EXPECT_GT(large.document.y1 - large.document.y0, 600);
}

// With no tap or key first, a tall page at Fit Screen shows whole above the soft-key bar, as
// it does once the screen is laid out again for the same size.
TEST(ViewerLayoutScenario, TheSmartphonesFirstScreenIsItsScreenAfterAResizeToTheSameSize) {
  testing::TempTree folder("smartphone-first-screen");
  // A frame along the page's edges, so that a bottom hidden behind the bar shows.
  scryva::testing::WriteOnePagePdf((folder.Root() / "tall.pdf").string(), "[0 0 300 600]",
                                   "0.8 0.1 0.1 rg 0 0 300 600 re f 1 g 12 12 276 576 re f");

  ui::HeadlessWorld world;
  AppDevice device(world, Device::kSmartphone, 1, 16, true, Entries::kDocument, {240, 320});
  std::vector<ui::ColorRef> first, again;
  Bottoms first_bottoms, again_bottoms;
  device.Script("wait 4000\nshot smartphone_first_screen\n");
  device.Step([&](ShellState& state) {
    first = ScreenPixels(state.system);
    first_bottoms = ReadBottoms(state);
  });
  device.Script("resize 240 320\nwait 1500\nshot smartphone_after_resize\n");
  device.Step([&](ShellState& state) {
    again = ScreenPixels(state.system);
    again_bottoms = ReadBottoms(state);
  });
  device.Run(u"\"" + testing::Utf16Path(folder.Root() / "tall.pdf") + u"\"");

  ASSERT_GT(first_bottoms.bar, 0);
  EXPECT_EQ(first_bottoms.document, first_bottoms.bar);
  EXPECT_EQ(again_bottoms.document, again_bottoms.bar);
  ASSERT_EQ(first.size(), again.size());
  EXPECT_TRUE(first == again);
}

}  // namespace
}  // namespace scryva::app
