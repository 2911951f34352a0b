// The desktop window shows the main window's title, the product's name, to the window
// manager (its frame, the task bar), as the main window bears it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/dialog_support.h"
#include "tests/document/search/search_fixture.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;
using testing::Entries;

TEST(WindowTitle, TheDesktopWindowShowsTheProductName) {
  testing::TempTree folder("window-title");
  const std::filesystem::path path = folder.Root() / "titled.pdf";
  std::ofstream(path, std::ios::binary)
      << scryva::testing::WriteSearchDocument({scryva::testing::Line("a page")});
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kDesktop, 1, 16, true, Entries::kDocument);
  std::u16string main_title;
  device.Step([&](ShellState& state) {
    main_title = state.context->Session().Window(kMainWindow)->GetText();
  }, 3000);
  device.Run(u"\"" + testing::Utf16Path(path) + u"\"");
  EXPECT_EQ(main_title, u"Orvex Scryva Nove");
  EXPECT_EQ(device.Backend().ShownTitle(), u"Orvex Scryva Nove");
}

}  // namespace
}  // namespace scryva::app
