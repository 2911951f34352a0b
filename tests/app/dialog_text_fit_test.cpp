// Every label of every dialog, and the text of every message box, shows its whole text in each
// of the 26 languages, on the desktop, the Pocket PC and the Smartphone: the text is measured with the window system's own text
// measuring in the control's font, wrapped at word ends as a static wraps it (a check box or
// button keeps one line), and must lie inside the control's box, the box inside the dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls/control_support.h"
#include "platform/ui/controls/control_messages.h"
#include "platform/ui/gdi.h"
#include "tests/app/dialog_support.h"
#include "tests/support/test_pdf_writer.h"
#include "tests/support/utf8_text.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/menus/viewer_messages.h"
#include "viewer/open/open_command.h"
#include "viewer/open/open_failure_message.h"
#include "viewer/strings/ui_strings.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using testing::ActiveDialog;
using testing::AppDevice;
using testing::Device;
using testing::Entries;
namespace fs = std::filesystem;

// One language identifier for each column of the string table, in its order.
constexpr uint32_t kLanguageIds[26] = {0x409, 0x411, 0x804, 0xC04, 0x404, 0x40C, 0x407,
                                       0xC0A, 0x410, 0x41D, 0x406, 0x414, 0x40B, 0x816,
                                       0x41F, 0x40E, 0x413, 0x405, 0x41B, 0x415, 0x408,
                                       0x416, 0x418, 0x419, 0x401, 0x412};

// The labels of the active dialog whose text does not fit, one line each.
void MeasureLabels(ShellState& state, const std::string& where, std::vector<std::string>& cut) {
  ui::WindowSystem& system = state.system;
  const ui::Hwnd dialog = ActiveDialog(state);
  const int32_t one = ui::Scaled(system, 1);
  for (const ui::Hwnd control : system.Children(dialog)) {
    if (!system.IsWindowVisible(control)) continue;
    std::u16string class_name;
    system.GetClassName(control, class_name);
    const bool is_static = class_name == ui::kStaticClass;
    const uint32_t type = system.GetStyle(control) & ui::BS_TYPEMASK;
    const bool is_check = class_name == ui::kButtonClass && type == ui::BS_AUTOCHECKBOX;
    const bool is_button = class_name == ui::kButtonClass && !is_check;
    if (!is_static && !is_check && !is_button) continue;
    std::u16string text(static_cast<size_t>(system.GetWindowTextLength(control)) + 1, u'\0');
    text.resize(static_cast<size_t>(
        system.GetWindowText(control, text.data(), static_cast<int>(text.size()))));
    if (text.empty()) continue;
    // What of the control shows: the part inside the dialog. A check box draws its label
    // after the square, a button inside its frame.
    ui::Rect placed, shown_in;
    system.GetWindowRect(control, placed);
    system.GetWindowRect(dialog, shown_in);
    const int32_t inset = is_check ? ui::CheckBoxLabelInset(system) : is_button ? 4 * one : 0;
    const int32_t shown_width = std::min(placed.right, shown_in.right) - placed.left - inset;
    const int32_t shown_height = std::min(placed.bottom, shown_in.bottom) - placed.top;
    // A static or a check box wraps its text at its own width; a button keeps one line.
    ui::Rect needed{0, 0, placed.Width() - inset, 0};
    const ui::Hdc dc = system.GetDC(control);
    {
      ui::ControlFont font(system, control, dc);
      system.Graphics().DrawText(dc, text, needed,
                                 ui::DT_CALCRECT |
                                     (is_button ? ui::DT_SINGLELINE : ui::DT_EDITCONTROL));
    }
    system.ReleaseDC(control, dc);
    if (needed.Width() > shown_width || needed.Height() > shown_height) {
      cut.push_back(where + " " + std::to_string(system.GetId(control)) + " \"" +
                    scryva::testing::Utf8(text) + "\" needs " + std::to_string(needed.Width()) + "x" +
                    std::to_string(needed.Height()) + ", shows " + std::to_string(shown_width) +
                    "x" + std::to_string(shown_height));
    }
  }
}

void WriteInfoDocument(const fs::path& path) {
  scryva::testing::TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>");
  writer.AddObject(4, "<< /Title (A title) /Keywords (words) /ModDate (D:20200420174632Z) >>");
  writer.SetTrailer("/Root 1 0 R /Info 4 0 R");
  writer.WriteTo(path.string());
}

TEST(DialogTextFit, EveryLabelShowsItsWholeTextInEveryLanguage) {
  testing::TempTree folder("dialog-text-fit");
  WriteInfoDocument(folder.Root() / "doc.pdf");
  const std::u16string doc = testing::Utf16Path(folder.Root() / "doc.pdf");
  const fs::path locked = folder.Root() / "locked.pdf";
  const std::string encrypt = "qpdf --allow-weak-crypto --encrypt secret owner 40 -- '" +
                              (folder.Root() / "doc.pdf").string() + "' '" + locked.string() +
                              "' 2>/dev/null";
  const bool have_locked = std::system(encrypt.c_str()) == 0;
  const std::u16string locked_path = testing::Utf16Path(locked);
  // The dialogs with labels, and the commands that bring them up.
  const struct {
    const char* name;
    uint32_t command;  // 0: the password prompt of a handed-over encrypted file
  } dialogs[] = {{"find", kCommandFindText},   {"go_to", kCommandGoToPage},
                 {"zoom", kCommandZoomTo},     {"details", kCommandDetails},
                 {"recent", kCommandOpen},     {"password", 0}};
  std::vector<std::string> cut;
  for (const Device kind : {Device::kDesktop, Device::kPocketPC, Device::kSmartphone}) {
    for (int32_t language = 0; language < 26; ++language) {
      ui::HeadlessWorld world;
      AppDevice device(world, kind, 1, 16, true, Entries::kDocument);
      testing::SetLanguage(device.Settings(), kLanguageIds[language]);
      device.Script("wait 3000\n");
      for (const auto& d : dialogs) {
        if (d.command == 0 && !have_locked) continue;
        const std::string where = DeviceName(kind) + " " + std::to_string(language) + " " +
                                  d.name;
        device.Step([&, d](ShellState& state) {
          if (d.command == 0) {
            ViewerReopenDocument(*state.context, locked_path.c_str());
          } else {
            ViewerCommand(*state.context, d.command);
          }
        });
        device.Script("wait 500\n");
        // German, Greek and Russian, whose words are long, are written for a look.
        if (language == 6 || language == 20 || language == 23) {
          device.Script("shot dialog_fit_" + DeviceName(kind) + "_" + std::to_string(language) +
                        "_" + d.name + "\n");
        }
        device.Step([&, where](ShellState& state) {
          MeasureLabels(state, where, cut);
          state.system.SendMessage(ActiveDialog(state), ui::WM_COMMAND, ui::IDCANCEL);
        });
        device.Script("wait 300\n");
      }
      // The messages, each measured in its box and answered.
      const std::vector<std::pair<std::string, std::function<void(ViewerSession&)>>> messages = {
          {"too_large", [](ViewerSession& s) { ShowLocalizedMessage(s, kStrPageNumberTooLarge); }},
          {"not_positive",
           [](ViewerSession& s) { ShowLocalizedMessage(s, kStrPageNumberNotPositive); }},
          {"not_decrypted", [](ViewerSession& s) { ShowLocalizedMessage(s, kStrCouldNotDecrypt); }},
          {"security", [](ViewerSession& s) { ShowLocalizedMessage(s, kStrUnsupportedSecurity); }},
          {"search_failed", [](ViewerSession& s) { ReportSearchFailure(s); }},
          {"matches", [](ViewerSession& s) { ReportSearchMatchCount(s, 12345); }},
          {"from_beginning", [](ViewerSession& s) { AskResumeSearchFromBeginning(s); }},
          {"from_end", [](ViewerSession& s) { AskResumeSearchFromEnd(s); }},
      };
      std::vector<std::pair<std::string, std::function<void(ViewerSession&)>>> all = messages;
      for (const OpenFailure failure :
           {OpenFailure::kNotFound, OpenFailure::kPermissionDenied, OpenFailure::kNotPdf,
            OpenFailure::kDamaged, OpenFailure::kUnsupportedEncryption,
            OpenFailure::kWrongPassword, OpenFailure::kNeedsPassword,
            OpenFailure::kOutOfMemory}) {
        all.emplace_back("open_failure_" + std::string(OpenFailureText(failure)),
                         [failure](ViewerSession& s) {
                           ShowOpenFailure(s, u"/home/reader/Annual report 2020.pdf", failure);
                         });
      }
      for (const auto& [name, show] : all) {
        const std::string where = DeviceName(kind) + " " + std::to_string(language) + " " + name;
        device.Step([open = show](ShellState& state) { open(state.context->Session()); });
        device.Script("wait 300\n");
        if ((language == 9 || language == 23) && name == "security") {
          device.Script("shot message_fit_" + DeviceName(kind) + "_" + std::to_string(language) +
                        "_" + name + "\n");
        }
        device.Step([&, where](ShellState& state) {
          MeasureLabels(state, where, cut);
          state.system.SendMessage(ActiveDialog(state), ui::WM_COMMAND, ui::IDCANCEL);
        });
        device.Script("wait 300\n");
      }
      device.Run(u"\"" + doc + u"\"");
    }
  }
  std::string report;
  for (const std::string& line : cut) report += line + "\n";
  EXPECT_TRUE(cut.empty()) << cut.size() << " labels cut:\n" << report;
}

}  // namespace
}  // namespace scryva::app
