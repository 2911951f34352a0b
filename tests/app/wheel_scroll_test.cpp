// The wheel over the document on a desktop-sized window: a notch steps as Down (Up) does in
// every layout, so that where the page fits the view it turns the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/dialog_support.h"
#include "tests/support/test_pdf_writer.h"
#include "viewer/host/host_window.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;
using testing::Entries;

// Three pages, each with a block of its own colour, so that every page looks different.
void WriteThreeColouredPages(const std::filesystem::path& path) {
  scryva::testing::TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>");
  const char* colours[] = {"0.2 0.4 0.8", "0.8 0.2 0.2", "0.2 0.7 0.3"};
  for (int i = 0; i < 3; ++i) {
    writer.AddObject(3 + 2 * i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents " +
                                    std::to_string(4 + 2 * i) + " 0 R >>");
    writer.AddStream(4 + 2 * i, "<<>>", std::string(colours[i]) + " rg 30 30 240 340 re f");
  }
  writer.SetTrailer("/Root 1 0 R");
  writer.WriteTo(path.string());
}

struct Seen {
  int32_t page = -1;  // the page the page-number field names, from 0
  std::vector<uint8_t> screen;
};

// The document shown in `layout` (commands run in turn), then the wheel turned by each of
// `notches` in turn over it, or with `keys` the arrow keys pressed as many times instead (as
// the viewer hears them from the focused document).
Seen ShowAndStep(const std::string& doc, const std::vector<uint32_t>& layout,
                 const std::vector<int>& notches, bool keys, const std::string& shot) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC, 1, 16, true, Entries::kDocument, {573, 764});
  for (const uint32_t command : layout) {
    device.Step([command](ShellState& state) { ViewerCommand(*state.context, command); }, 3500);
  }
  device.Script("wait 1500\n");
  for (const int turn : notches) {
    if (!keys) {
      // The pointer over the document, away from the toolbar.
      device.Script("wheel 286 300 " + std::to_string(turn) + "\n");
      continue;
    }
    device.Step([turn](ShellState& state) {
      HostWindow* document = state.context->Session().Window(kDocumentWindow);
      for (int i = 0; i < (turn < 0 ? -turn : turn); ++i)
        state.viewer.Key(*state.context, document, turn < 0 ? ViewerKey::kDown : ViewerKey::kUp);
    });
  }
  device.Script("wait 1500\nshot " + shot + "\n");
  Seen seen;
  device.Step([&](ShellState& state) {
    seen.page = state.context->Session().shown_page;
    const ui::Dib& screen = state.system.Screen();
    seen.screen.assign(screen.Bits(), screen.Bits() + screen.ByteSize());
  });
  device.Run(u"\"" + std::u16string(doc.begin(), doc.end()) + u"\"");
  return seen;
}

TEST(WheelScrollTest, ANotchStepsAsTheLineKeysDoInEveryLayout) {
  testing::TempTree folder("wheel-scroll");
  WriteThreeColouredPages(folder.Root() / "three.pdf");
  const std::string doc = (folder.Root() / "three.pdf").string();
  const struct {
    const char* name;
    std::vector<uint32_t> layout;
    int32_t page_after_two_down;  // -1: not checked
  } cases[] = {
      {"single_fit_screen", {kCommandSinglePage, kCommandFitScreen}, 2},
      {"single_fit_width", {kCommandSinglePage, kCommandFitWidth}, -1},
      {"continuous_fit_width", {kCommandContinuous, kCommandFitWidth}, -1},
  };
  for (const auto& c : cases) {
    const std::string name = c.name;
    const Seen wheel = ShowAndStep(doc, c.layout, {-1, -1}, false, "wheel_down_" + name);
    const Seen keys = ShowAndStep(doc, c.layout, {-1, -1}, true, "wheel_keys_" + name);
    EXPECT_EQ(wheel.page, keys.page) << name;
    EXPECT_TRUE(wheel.screen == keys.screen) << name;
    if (c.page_after_two_down >= 0) {
      EXPECT_EQ(wheel.page, c.page_after_two_down) << name;
    }
    // Two notches down in one turn, then one away from the user: back a step, as Up goes.
    const Seen back = ShowAndStep(doc, c.layout, {-2, 1}, false, "wheel_back_" + name);
    const Seen one = ShowAndStep(doc, c.layout, {-2, 1}, true, "wheel_back_keys_" + name);
    EXPECT_EQ(back.page, one.page) << name;
    EXPECT_TRUE(back.screen == one.screen) << name;
    if (c.page_after_two_down >= 0) {
      EXPECT_EQ(back.page, c.page_after_two_down - 1) << name;
    }
  }
}

}  // namespace
}  // namespace scryva::app
