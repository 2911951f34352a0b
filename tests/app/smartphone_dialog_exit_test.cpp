// On a Smartphone every dialog and message box can be left by its keys alone (Back, or the
// Cancel soft key), without a choice: Back in an empty text field leaves its dialog as Back
// does elsewhere, and Go To offers Cancel. The document stays where it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/app/dialog_support.h"
#include "tests/support/test_pdf_writer.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/open/open_command.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using testing::ActiveDialog;
using testing::AppDevice;
using testing::Device;
using testing::Entries;
namespace fs = std::filesystem;

void WriteTwoPages(const fs::path& path) {
  scryva::testing::TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>");
  writer.AddObject(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>");
  writer.SetTrailer("/Root 1 0 R");
  writer.WriteTo(path.string());
}

// The password prompt's case: a file encrypted with a user password is handed over.
constexpr uint32_t kHandOverLocked = 0;

struct LeaveCase {
  std::string name;
  // What brings the dialog up over the shown document: a menu command or kHandOverLocked.
  uint32_t command;
  // The keys (and typing) between the dialog's showing and the check.
  std::string keys;
};

TEST(SmartphoneDialogExit, EveryDialogAndMessageIsLeftByKeysAlone) {
  const LeaveCase cases[] = {
      // The page number comes selected: the first Back erases it, the second leaves.
      {"go_to_back", kCommandGoToPage, "key back\nkey back\n"},
      {"go_to_cancel_key", kCommandGoToPage, "key f2\n"},
      {"go_to_typed_then_back", kCommandGoToPage, "type 12\nkey back\nkey back\nkey back\n"},
      // A page number out of range: the message, then Go To again, each left with Back.
      {"go_to_message", kCommandGoToPage, "type 0\nkey return\nwait 300\nkey back\nwait 300\n"
                                          "key back\nkey back\n"},
      {"find_back", kCommandFindText, "key back\n"},
      {"find_typed_then_back", kCommandFindText, "type ab\nkey back\nkey back\nkey back\n"},
      {"find_cancel_key", kCommandFindText, "key f2\n"},
      {"zoom_back", kCommandZoomTo, "key back\n"},
      {"details_back", kCommandDetails, "key back\n"},
      {"about_back", kCommandAbout, "key back\n"},
      {"recent_files_back", kCommandOpen, "key back\n"},
      {"recent_files_cancel_key", kCommandOpen, "key f2\n"},
      // Browse leads to the file browser; leaving it goes back to the recent files.
      {"file_browser_back", kCommandOpen, "key f1\nwait 300\nkey back\nwait 300\nkey back\n"},
      {"password_back", kHandOverLocked, "key back\n"},
      {"password_typed_then_back", kHandOverLocked, "type ab\nkey back\nkey back\nkey back\n"},
      {"password_cancel_key", kHandOverLocked, "key f2\n"},
  };
  const bool have_qpdf = std::system("qpdf --version > /dev/null 2>&1") == 0;
  for (const LeaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.command == kHandOverLocked && !have_qpdf) continue;
    testing::TempTree folder("smartphone-leave-" + c.name);
    WriteTwoPages(folder.Root() / "doc.pdf");
    const std::u16string doc = testing::Utf16Path(folder.Root() / "doc.pdf");
    const fs::path locked = folder.Root() / "locked.pdf";
    if (c.command == kHandOverLocked) {
      const std::string encrypt = "qpdf --allow-weak-crypto --encrypt secret owner 40 -- '" +
                                  (folder.Root() / "doc.pdf").string() + "' '" + locked.string() +
                                  "'";
      ASSERT_EQ(std::system(encrypt.c_str()), 0);
    }
    const std::u16string locked_path = testing::Utf16Path(locked);
    ui::HeadlessWorld world;
    AppDevice device(world, Device::kSmartphone, 1, 16, true, Entries::kDocument);
    ui::Hwnd main;
    ui::Hwnd dialog;
    ui::Hwnd after;
    int32_t page_after = -1;
    std::u16string path_after;
    device.Script("wait 3000\n");
    device.Step([&](ShellState& state) { main = ActiveDialog(state); });
    device.Step([&](ShellState& state) {
      if (c.command == kHandOverLocked) {
        ViewerReopenDocument(*state.context, locked_path.c_str());
      } else {
        ViewerCommand(*state.context, c.command);
      }
    });
    device.Script("wait 500\n");
    device.Step([&](ShellState& state) { dialog = ActiveDialog(state); });
    device.Script("shot smartphone_leave_" + c.name + "_up\n" + c.keys + "wait 500\nshot smartphone_leave_" + c.name + "\n");
    device.Step([&](ShellState& state) {
      after = ActiveDialog(state);
      page_after = state.context->Session().shown_page;
      path_after = state.context->Session().current_path;
    });
    device.Run(u"\"" + doc + u"\"");
    EXPECT_NE(dialog, main) << "no dialog came up";
    EXPECT_EQ(after, main) << "the dialog is still up";
    EXPECT_EQ(page_after, 0);
    EXPECT_EQ(path_after, doc);
  }
}

}  // namespace
}  // namespace scryva::app
