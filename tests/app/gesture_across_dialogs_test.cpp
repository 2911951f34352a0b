// A tap or a Return that chooses a file in one dialog ends there: the password prompt that
// opens next for an encrypted file takes neither the pen's lifting nor the key's repeats and
// release as its own OK. It shows empty and waits; the right password opens the file;
// cancelling it leaves the earlier document, the file needing a password. Likewise the
// message that a page past the end in Go To brings stays up after a held Return.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controls/tree_view.h"
#include "tests/app/dialog_support.h"
#include "tests/support/test_pdf_writer.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/open/open_command.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

// A namespace of its own: the suite is compiled as one unit with the other tests.
namespace scryva::app::gesture_across_dialogs {
namespace {

using testing::ActiveDialog;
using testing::AppDevice;
using testing::Device;
using testing::Entries;
namespace fs = std::filesystem;
using Pen = ui::WindowSystem::PenAction;

// The text fields of the password prompt and of Go To.
constexpr int32_t kPasswordEdit = 1041;
constexpr int32_t kGoToEdit = 1051;

ViewerSession& Session(ShellState& state) { return state.context->Session(); }

void WriteDocument(const fs::path& path, const char* colour) {
  scryva::testing::TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 4 0 R >>");
  writer.AddStream(4, "<<>>", std::string(colour) + " rg 30 30 240 340 re f");
  writer.SetTrailer("/Root 1 0 R");
  writer.WriteTo(path.string());
}

// shown.pdf, the document on the screen before; browse/locked.pdf alone in the browser's
// folder, under the user password "secret".
class Documents {
 public:
  Documents() : folder_("gesture-across-dialogs") {
    WriteDocument(folder_.Root() / "shown.pdf", "0.2 0.4 0.8");
    WriteDocument(folder_.Root() / "plain.pdf", "0.8 0.2 0.2");
    const std::string encrypt = "qpdf --allow-weak-crypto --encrypt secret owner 40 -- '" +
                                (folder_.Root() / "plain.pdf").string() + "' '" +
                                (folder_.Folder("browse") / "locked.pdf").string() + "'";
    locked_ = std::system(encrypt.c_str()) == 0;
  }
  bool HaveLocked() const { return locked_; }
  std::u16string Shown() const { return testing::Utf16Path(folder_.Root() / "shown.pdf"); }
  std::u16string Locked() const {
    return testing::Utf16Path(folder_.Root() / "browse" / "locked.pdf");
  }
  std::u16string BrowseRoot() const { return testing::Utf16Path(folder_.Root() / "browse"); }

 private:
  testing::TempTree folder_;
  bool locked_ = false;
};

enum class Chooser { kRecentFiles, kFileBrowser };
enum class Gesture { kTap, kReturn, kHeldReturn };
enum class Answer { kRightPassword, kCancel };

// A tap at the middle of `item`'s row of the tree (its rows lie in the client area).
ui::Point TreeRowPoint(ui::WindowSystem& system, ui::Hwnd tree, intptr_t item) {
  ui::Rect client;
  system.GetClientRect(tree, client);
  int32_t top = -1, bottom = -1;
  for (int32_t y = client.top; y < client.bottom; ++y) {
    ui::TvHitTestInfo hit;
    hit.pt = {client.left + 40, y};
    if (system.SendMessage(tree, ui::TVM_HITTEST, 0, reinterpret_cast<intptr_t>(&hit)) != item)
      continue;
    if (top < 0) top = y;
    bottom = y;
  }
  return system.ClientToScreen(tree, {client.left + 40, (top + bottom) / 2});
}

// Return goes down and comes up a moment later, as a hand presses it; held a little longer,
// it repeats once before it comes up.
void PressReturn(AppDevice& device, bool held) {
  device.Step([held](ShellState& state) {
    state.system.InjectKey(ui::VK_RETURN, true, false);
    if (held) state.system.InjectKey(ui::VK_RETURN, true, true);
  });
  device.Step([](ShellState& state) { state.system.InjectKey(ui::VK_RETURN, false, false); },
              150);
}

// The chosen file's item: the selection of the browser's tree, or the first row of the list.
// A tap lifts the pen a moment after it touched.
void ChooseByGesture(AppDevice& device, Chooser chooser, Gesture gesture) {
  if (gesture != Gesture::kTap) {
    PressReturn(device, gesture == Gesture::kHeldReturn);
    return;
  }
  auto at = std::make_shared<ui::Point>();
  device.Step([chooser, at](ShellState& state) {
    ui::WindowSystem& system = state.system;
    if (chooser == Chooser::kFileBrowser) {
      const ui::Hwnd tree = ui::GetDlgItem(system, ActiveDialog(state), 1000);
      const intptr_t selected = system.SendMessage(tree, ui::TVM_GETNEXTITEM, ui::TVGN_CARET);
      *at = TreeRowPoint(system, tree, selected);
    } else {
      ui::Rect list;
      system.GetWindowRect(ui::GetDlgItem(system, ActiveDialog(state), 1010), list);
      // The first row, below the list's header.
      *at = {list.left + 40, list.top + 28};
    }
    system.InjectPen(Pen::kDown, *at);
  });
  device.Step([at](ShellState& state) { state.system.InjectPen(Pen::kUp, *at); }, 150);
}

struct Outcome {
  bool prompt_up = false;
  std::u16string prompt_text = u"?";
  std::u16string path;
  std::optional<OpenFailure> failure;
};

// Menu > Open over shown.pdf, locked.pdf chosen by `gesture` in the recent files or (by
// Browse) in the file browser; the prompt is looked at and answered.
Outcome RunChoice(const Documents& docs, Device device, Chooser chooser, Gesture gesture,
                  Answer answer, const std::string& shot) {
  ui::HeadlessWorld world;
  AppDevice program(world, device, 1, 16, true, Entries::kDocument);
  program.SetBrowserRoot(docs.BrowseRoot());
  program.Script("wait 3000\n");
  program.Step([&](ShellState& state) {
    testing::Host(state).AddRecentFile(docs.Locked().c_str());
    // Menu > Open: the recent files; their loop runs the steps below.
    state.viewer.Command(*state.context, kCommandOpen);
  });
  if (chooser == Chooser::kFileBrowser) {
    program.Step([](ShellState& state) {
      state.system.SendMessage(ActiveDialog(state), ui::WM_COMMAND, kBrowseCommand);
    });
    // The root opened; its only file selected.
    program.Script("key return\nkey down\n");
  }
  ChooseByGesture(program, chooser, gesture);
  program.Script("wait 500\nshot " + shot + "\n");
  Outcome outcome;
  program.Step([&](ShellState& state) {
    outcome.prompt_up = static_cast<bool>(
        ui::GetDlgItem(state.system, ActiveDialog(state), kPasswordEdit));
    outcome.prompt_text = testing::ItemText(state, kPasswordEdit);
  });
  if (answer == Answer::kRightPassword) {
    program.Script("type secret\nkey return\nwait 1000\n");
  } else {
    program.Step([](ShellState& state) {
      state.system.SendMessage(ActiveDialog(state), ui::WM_COMMAND, ui::IDCANCEL);
    });
    program.Script("wait 1000\n");
  }
  program.Step([&](ShellState& state) {
    outcome.path = Session(state).current_path;
    outcome.failure = Session(state).open_failure;
  });
  program.Run(u"\"" + docs.Shown() + u"\"");
  return outcome;
}

std::string GestureName(Gesture gesture) {
  switch (gesture) {
    case Gesture::kTap: return "tap";
    case Gesture::kReturn: return "return";
    case Gesture::kHeldReturn: return "held_return";
  }
  return "";
}

// Each way of choosing, on each device (the Smartphone has no pen): the prompt is up and
// empty; cancelled, the file needs a password and the earlier document stays; the right
// password opens the file.
TEST(GestureAcrossDialogs, TheGestureThatChoosesAnEncryptedFileLeavesItsPromptWaiting) {
  const Documents docs;
  if (!docs.HaveLocked()) GTEST_SKIP() << "no qpdf";
  for (const Device device : {Device::kDesktop, Device::kPocketPC, Device::kSmartphone}) {
    for (const Chooser chooser : {Chooser::kFileBrowser, Chooser::kRecentFiles}) {
      for (const Gesture gesture : {Gesture::kTap, Gesture::kReturn, Gesture::kHeldReturn}) {
        if (device == Device::kSmartphone && gesture == Gesture::kTap) continue;
        const std::string row = testing::DeviceName(device) +
                                (chooser == Chooser::kFileBrowser ? "_browser_" : "_recent_") +
                                GestureName(gesture);
        SCOPED_TRACE(row);
        const Outcome cancelled =
            RunChoice(docs, device, chooser, gesture, Answer::kCancel, "gesture_prompt_" + row);
        EXPECT_TRUE(cancelled.prompt_up);
        EXPECT_EQ(cancelled.prompt_text, u"");
        EXPECT_EQ(cancelled.path, docs.Shown());
        EXPECT_EQ(cancelled.failure, OpenFailure::kNeedsPassword);
        const Outcome opened = RunChoice(docs, device, chooser, gesture, Answer::kRightPassword,
                                         "gesture_opened_" + row);
        EXPECT_TRUE(opened.prompt_up);
        EXPECT_EQ(opened.path, docs.Locked());
        EXPECT_EQ(opened.failure, std::nullopt);
      }
    }
  }
}

// A page past the end in Go To, entered with a Return held until it repeats: the message box
// that says so stays up for the user to read, and Go To comes back once it is dismissed.
TEST(GestureAcrossDialogs, AHeldReturnLeavesTheMessageAfterGoToUp) {
  const Documents docs;
  for (const Device device : {Device::kDesktop, Device::kPocketPC, Device::kSmartphone}) {
    SCOPED_TRACE(testing::DeviceName(device));
    ui::HeadlessWorld world;
    AppDevice program(world, device, 1, 16, true, Entries::kDocument);
    bool message_up = false, go_to_again = false;
    program.Script("wait 3000\n");
    program.Step([](ShellState& state) {
      state.viewer.Command(*state.context, kCommandGoToPage);
    });
    // Inside Go To's loop: the document has one page.
    program.Script("type 9\n");
    PressReturn(program, true);
    program.Script("wait 300\nshot gesture_go_to_message_" + testing::DeviceName(device) + "\n");
    program.Step([&](ShellState& state) {
      const ui::Hwnd box = ActiveDialog(state);
      message_up = static_cast<bool>(ui::GetDlgItem(state.system, box, ui::IDOK)) &&
                   !ui::GetDlgItem(state.system, box, kGoToEdit);
      state.system.SendMessage(box, ui::WM_COMMAND, ui::IDOK);
    });
    program.Step([&](ShellState& state) {
      const ui::Hwnd dialog = ActiveDialog(state);
      go_to_again = static_cast<bool>(ui::GetDlgItem(state.system, dialog, kGoToEdit));
      state.system.SendMessage(dialog, ui::WM_COMMAND, ui::IDCANCEL);
    });
    program.Run(u"\"" + docs.Shown() + u"\"");
    EXPECT_TRUE(message_up);
    EXPECT_TRUE(go_to_again);
  }
}

}  // namespace
}  // namespace scryva::app::gesture_across_dialogs
