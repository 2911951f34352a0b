// The toolbar's page-number field in the running program, on a desktop-sized window and on a
// Pocket PC: a tap gives it the focus with its whole text selected, so that a typed number
// replaces the text; Back erases; Return goes to that page, and a number that names no page
// brings the message and leaves the page and the field as they were.
#include <gtest/gtest.h>

#include <string>

#include "app/app_host_window.h"
#include "tests/app/dialog_support.h"
#include "tests/support/test_pdf_writer.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;
using testing::Entries;

constexpr int kPages = 12;

void WriteTwelvePages(const std::filesystem::path& path) {
  scryva::testing::TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < kPages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  writer.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) +
                          " >>");
  for (int i = 0; i < kPages; ++i) {
    writer.AddObject(3 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents " +
                                std::to_string(3 + kPages) + " 0 R >>");
  }
  writer.AddStream(3 + kPages, "<<>>", "0.2 0.4 0.8 rg 30 30 240 340 re f");
  writer.SetTrailer("/Root 1 0 R");
  writer.WriteTo(path.string());
}

ui::Hwnd PageField(ShellState& state) {
  auto* field = static_cast<AppHostWindow*>(state.context->Session().Window(kPageNumberEdit));
  return field != nullptr ? field->Handle() : ui::Hwnd{};
}

// A message over the main window: the top-level window that has the activation is another.
bool MessageUp(ShellState& state) {
  auto* main = static_cast<AppHostWindow*>(state.context->Session().Window(kMainWindow));
  return main != nullptr && testing::ActiveDialog(state) != main->Handle();
}

struct FieldCase {
  const char* name;
  const char* keys;     // script lines after the tap
  int32_t page;         // the page shown afterwards, from 0
  const char16_t* field;  // the field's text afterwards
  bool message;         // a message said that the number names no page
};

TEST(PageNumberFieldTest, ATapSelectsTheNumberSoThatTypingReplacesIt) {
  testing::TempTree folder("page-field");
  WriteTwelvePages(folder.Root() / "twelve.pdf");
  const std::u16string doc = testing::Utf16Path(folder.Root() / "twelve.pdf");
  const FieldCase cases[] = {
      // 12, Back erases the 2, then 1: page 11.
      {"back", "type 12\nkey back\ntype 1\n", 10, u"11/12", false},
      {"last", "type 12\n", 11, u"12/12", false},
      // Letters are refused: the selected number stays and names the page shown.
      {"letters", "type ab\n", 0, u"1/12", false},
      {"zero", "type 0\n", 0, u"1/12", true},
      {"past_last", "type 13\n", 0, u"1/12", true},
  };
  const struct {
    const char* name;
    ui::Size screen;
  } screens[] = {{"desktop", {573, 764}}, {"ppc", {240, 320}}};
  for (const auto& screen : screens) {
    for (const FieldCase& c : cases) {
      const std::string name = std::string(screen.name) + "_" + c.name;
      ui::HeadlessWorld world;
      AppDevice device(world, Device::kPocketPC, 1, 16, true, Entries::kDocument, screen.screen);
      uint32_t selection_start = 1, selection_end = 0;
      bool message_shown = false;
      int32_t page = -1;
      std::u16string field_text;
      device.Step([&](ShellState& state) {
        ui::Rect box;
        ASSERT_TRUE(state.system.GetWindowRect(PageField(state), box));
        // Right of the middle, where a caret would go between the digits.
        const ui::Point at{box.left + box.Width() * 2 / 3, (box.top + box.bottom) / 2};
        state.system.InjectPen(ui::WindowSystem::PenAction::kDown, at);
        state.system.InjectPen(ui::WindowSystem::PenAction::kUp, at);
      }, 3500);
      device.Step([&](ShellState& state) {
        state.system.SendMessage(PageField(state), ui::EM_GETSEL,
                                 reinterpret_cast<uintptr_t>(&selection_start),
                                 reinterpret_cast<intptr_t>(&selection_end));
      });
      device.Script("shot page_field_tapped_" + name + "\n" + c.keys +
                    "key return\nwait 1000\nshot page_field_" + name + "\n");
      device.Step([&](ShellState& state) {
        message_shown = MessageUp(state);
        if (message_shown)
          state.system.SendMessage(testing::ActiveDialog(state), ui::WM_COMMAND, ui::IDOK);
      });
      device.Step([&](ShellState& state) {
        page = state.context->Session().shown_page;
        field_text = testing::WindowText(state, PageField(state));
      }, 1000);
      device.Run(u"\"" + doc + u"\"");
      EXPECT_EQ(selection_start, 0u) << name;
      EXPECT_EQ(selection_end, 4u) << name;  // "1/12", all of it
      EXPECT_EQ(message_shown, c.message) << name;
      EXPECT_EQ(page, c.page) << name;
      EXPECT_EQ(field_text, c.field) << name;
    }
  }
}

}  // namespace
}  // namespace scryva::app
