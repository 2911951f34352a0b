// A file that does not open, whichever way it came (a second start's hand-over or Recent
// Files), shows a message that names the file and says why, and the document shown stays.
// The box on the screen is compared with a box that shows the expected words, on the desktop,
// the Pocket PC and the Smartphone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/shell/message_box.h"
#include "platform/ui/shell/shell_messages.h"
#include "tests/app/dialog_support.h"
#include "tests/document/search/search_fixture.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/open/open_command.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;
using testing::Entries;
namespace fs = std::filesystem;

// The active window's pixels, where a message box shows.
struct MessageBoxPixels {
  ui::Rect rect;
  std::vector<ui::ColorRef> pixels;
};

MessageBoxPixels ActiveBox(ShellState& state) {
  MessageBoxPixels box;
  if (!state.system.GetWindowRect(state.system.GetActiveWindow(), box.rect)) return box;
  for (int32_t y = box.rect.top; y < box.rect.bottom; ++y) {
    for (int32_t x = box.rect.left; x < box.rect.right; ++x)
      box.pixels.push_back(state.system.Screen().GetPixel(x, y));
  }
  return box;
}

struct Failing {
  std::string file;
  std::string bytes;  // empty: the file is not there
  std::u16string expected;
};

// How the file came: handed over by a second start, or chosen from Recent Files (where the
// hand-over's failure put it first, the choice the list starts on).
enum class Way { kHandOver, kRecentFiles };

TEST(OpenFailureMessage, AFileThatDoesNotOpenIsNamedWithItsReason) {
  const Failing failing[] = {
      {"missing.pdf", "", u"Could not open missing.pdf.\nThe file was not found."},
      {"notes.pdf", "these are notes, not a PDF\n",
       u"Could not open notes.pdf.\nThe file is not a PDF document."},
  };
  for (const Device kind : {Device::kDesktop, Device::kPocketPC, Device::kSmartphone}) {
    for (const Failing& f : failing) {
      for (const Way way : {Way::kHandOver, Way::kRecentFiles}) {
        // Recent Files lists only the files that are there.
        if (way == Way::kRecentFiles && f.bytes.empty()) continue;
        const std::string name = DeviceName(kind) + "_" + f.file.substr(0, f.file.find('.')) +
                                 (way == Way::kHandOver ? "_handed" : "_recent");
        testing::TempTree folder("open-failure-" + name);
        const fs::path shown = folder.Root() / "shown.pdf";
        std::ofstream(shown, std::ios::binary)
            << scryva::testing::WriteSearchDocument({scryva::testing::Line("the shown document")});
        const fs::path bad = folder.Root() / f.file;
        if (!f.bytes.empty()) std::ofstream(bad, std::ios::binary) << f.bytes;
        const std::u16string bad_path = testing::Utf16Path(bad);
        ui::HeadlessWorld world;
        AppDevice device(world, kind, 1, 16, true, Entries::kDocument);
        MessageBoxPixels failed, expected;
        std::u16string path_before, path_after;
        std::vector<uint8_t> screen_before, screen_after;
        const auto screen = [&](std::vector<uint8_t>& into) {
          const ui::Dib& dib = device.System().Screen();
          into.assign(dib.Bits(), dib.Bits() + dib.ByteSize());
        };
        device.Script("wait 3000\n");
        device.Step([&](ShellState& state) {
          path_before = state.context->Session().current_path;
          screen(screen_before);
          ViewerReopenDocument(*state.context, bad_path.c_str());
        });
        if (way == Way::kRecentFiles) {
          device.Script("wait 1000\nkey return\nwait 500\n");
          device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandOpen); });
          device.Script("wait 1000\nkey return\n");
        }
        // The message shows while the open waits for it.
        device.Script("wait 1000\nshot open_failure_" + name + "\n");
        device.Step([&](ShellState& state) { failed = ActiveBox(state); });
        device.Script("key return\nwait 1000\n");
        device.Step([&](ShellState& state) {
          path_after = state.context->Session().current_path;
          screen(screen_after);
          ui::MessageBox(state.shell, state.system.GetActiveWindow(), f.expected,
                         u"Orvex Scryva Nove", ui::MB_OK | ui::MB_ICONEXCLAMATION);
        });
        device.Script("wait 500\n");
        device.Step([&](ShellState& state) { expected = ActiveBox(state); });
        device.Script("key return\n");
        device.Run(u"\"" + testing::Utf16Path(shown) + u"\"");
        ASSERT_FALSE(failed.pixels.empty()) << name << ": no message";
        EXPECT_EQ(failed.rect, expected.rect) << name;
        EXPECT_TRUE(failed.pixels == expected.pixels) << name << ": the message differs";
        EXPECT_EQ(path_after, path_before) << name;
        EXPECT_TRUE(screen_after == screen_before) << name << ": the shown document changed";
      }
    }
  }
}

}  // namespace
}  // namespace scryva::app
