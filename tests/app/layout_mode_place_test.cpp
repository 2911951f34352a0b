// Changing the layout mode keeps the reader's place: the page point at the document window's
// centre stays where it was on the screen. A paper of 23 pages at Fit Width, page 5 gone to,
// then moved by Page Down or by a pen drag, then View > Continuous and back to Single Page:
// the screen above the centre shows the same text before and after, on the desktop's screen,
// the Pocket PC and the Smartphone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_host_window.h"
#include "tests/app/dialog_support.h"
#include "tests/document/search/search_fixture.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;
using testing::Entries;
using testing::NamedScreen;
namespace fs = std::filesystem;

const NamedScreen kPlaceScreens[] = {{"desktop", Device::kDesktop, {573, 764}},
                                     {"ppc", Device::kPocketPC, {}},
                                     {"sp", Device::kSmartphone, {}}};

constexpr int kPaperPages = 23;

// A paper: each page a heading and forty numbered lines, so that any band of the page shows
// text of its own.
std::u16string WritePaper(const testing::TempTree& folder) {
  std::vector<std::string> contents;
  for (int page = 1; page <= kPaperPages; ++page) {
    std::string content =
        "BT /F1 24 Tf 72 740 Td (Section " + std::to_string(page) + ") Tj ET\n";
    for (int line = 1; line <= 40; ++line) {
      content += scryva::testing::Line(
          "page " + std::to_string(page) + " line " + std::to_string(line) +
              std::string(line % 7, '='),
          716 - 17 * line);
    }
    contents.push_back(content);
  }
  const fs::path path = folder.Root() / "paper.pdf";
  std::ofstream(path, std::ios::binary) << scryva::testing::WriteSearchDocument(contents);
  return u"\"" + testing::Utf16Path(path) + u"\"";
}

// The document window's upper half down to a little past its centre, without its scroll bar
// (whose thumb tells the mode's range, not the place): the pixels, row by row.
std::vector<uint32_t> UpperHalf(ShellState& state) {
  ui::Rect area = testing::DocumentArea(state);
  if (area.right <= area.left) return {};
  area.bottom = (area.top + area.bottom) / 2 + 8;
  return testing::PixelsIn(state.system.Screen(), area);
}

void Command(AppDevice& device, uint32_t command) {
  device.Step([command](ShellState& state) { ViewerCommand(*state.context, command); });
  device.Script("wait 1500\n");
}

struct Move {
  std::string name;
  // The script that moves the view from page 5's top; {x}, {from} and {to} stand for the
  // window's middle column and a drag up over a third of its height.
  std::string script;
};

std::string Sized(std::string script, ui::Size size) {
  for (const auto& [key, value] : {std::pair{std::string("{x}"), size.cx / 2},
                                   std::pair{std::string("{from}"), size.cy * 3 / 5},
                                   std::pair{std::string("{to}"), size.cy / 3}}) {
    for (size_t at = script.find(key); at != std::string::npos; at = script.find(key))
      script.replace(at, key.size(), std::to_string(value));
  }
  return script;
}

TEST(LayoutModePlace, ContinuousAndBackKeepThePagePointAtTheCentre) {
  const Move moves[] = {{"pagedown", "key 0x22\n"}, {"drag", "drag {x} {from} {x} {to}\n"}};
  for (const NamedScreen& screen : kPlaceScreens) {
    for (const Move& move : moves) {
      if (screen.device == Device::kSmartphone && move.name == "drag") continue;  // no pen
      const std::string name = screen.name + "_" + move.name;
      testing::TempTree folder("layout-place-" + name);
      ui::HeadlessWorld world;
      AppDevice device(world, screen.device, 1, 16, true, Entries::kDocument, screen.size);
      const ui::Size size = screen.size.cx > 0 ? screen.size
                            : screen.device == Device::kSmartphone ? ui::Size{176, 220}
                                                                   : ui::Size{240, 320};
      std::vector<uint32_t> moved, continuous, back;
      int32_t field_moved = -1, field_continuous = -1;
      device.Script("wait 3000\n");
      Command(device, kCommandFitWidth);
      device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandGoToPage); });
      device.Script("type 5\nkey return\nwait 1500\n");
      device.Script(Sized(move.script, size) + "wait 1500\nshot layout_place_" + name + "\n");
      device.Step([&](ShellState& state) {
        moved = UpperHalf(state);
        field_moved = state.context->Session().shown_page;
      });
      Command(device, kCommandContinuous);
      device.Script("shot layout_place_" + name + "_continuous\n");
      device.Step([&](ShellState& state) {
        continuous = UpperHalf(state);
        field_continuous = state.context->Session().shown_page;
      });
      Command(device, kCommandSinglePage);
      device.Script("shot layout_place_" + name + "_single\n");
      device.Step([&](ShellState& state) { back = UpperHalf(state); });
      device.Run(WritePaper(folder));
      ASSERT_FALSE(moved.empty()) << name;
      EXPECT_EQ(field_moved, 4) << name;
      EXPECT_EQ(field_continuous, 4) << name;
      EXPECT_TRUE(continuous == moved) << name << ": Continuous moved the place";
      EXPECT_TRUE(back == moved) << name << ": Single Page moved the place";
    }
  }
}

}  // namespace
}  // namespace scryva::app
