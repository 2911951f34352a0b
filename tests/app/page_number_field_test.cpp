// The toolbar's page-number field in the running program, on a desktop-sized window and on a
// Pocket PC: a tap gives it the focus with its whole text selected, so that a typed number
// replaces the text; Back erases; Return goes to that page, and a number that names no page
// brings the message and leaves the page and the field as they were. The last page of a long
// document shows its whole "current/total" in the field, on one line.
#include <gtest/gtest.h>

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

// `count` pages of one content stream, a hundred to a node of the page tree.
void WriteManyPages(const std::filesystem::path& path, int count) {
  scryva::testing::TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddStream(3, "<<>>", "0.2 0.4 0.8 rg 30 30 240 340 re f");
  const int nodes = (count + 99) / 100;
  constexpr int kFirstNode = 10;
  const int first_page = kFirstNode + nodes;
  std::string node_refs;
  for (int node = 0; node < nodes; ++node) {
    const int first = node * 100;
    const int last = std::min(count, first + 100);
    std::string kids;
    for (int page = first; page < last; ++page) {
      kids += std::to_string(first_page + page) + " 0 R ";
      writer.AddObject(first_page + page, "<< /Type /Page /Parent " +
                                              std::to_string(kFirstNode + node) +
                                              " 0 R /MediaBox [0 0 300 400] /Contents 3 0 R >>");
    }
    writer.AddObject(kFirstNode + node, "<< /Type /Pages /Parent 2 0 R /Kids [" + kids +
                                            "] /Count " + std::to_string(last - first) + " >>");
    node_refs += std::to_string(kFirstNode + node) + " 0 R ";
  }
  writer.AddObject(2, "<< /Type /Pages /Kids [" + node_refs + "] /Count " +
                          std::to_string(count) + " >>");
  writer.SetTrailer("/Root 1 0 R");
  writer.WriteTo(path.string());
}

// How the field shows its text: in lines, the text's width in the field's font against the
// room inside its margins, and the columns of the screen that its ink spans.
struct FieldShown {
  std::u16string text;
  intptr_t lines = 0;
  int32_t text_width = 0;
  int32_t room = 0;
  int32_t ink_width = 0;
};

FieldShown ReadField(ShellState& state) {
  FieldShown shown;
  const ui::Hwnd field = PageField(state);
  shown.text = testing::WindowText(state, field);
  shown.lines = state.system.SendMessage(field, ui::EM_GETLINECOUNT);
  ui::Rect area;
  state.system.SendMessage(field, ui::EM_GETRECT, 0, reinterpret_cast<intptr_t>(&area));
  shown.room = area.Width();
  ui::Gdi& gdi = state.system.Graphics();
  const ui::Hdc dc = state.system.GetDC(field);
  const ui::Hgdi font{static_cast<uint64_t>(state.system.SendMessage(field, ui::WM_GETFONT))};
  const ui::Hgdi previous = gdi.SelectObject(dc, font);
  ui::Size size;
  gdi.GetTextExtentPoint(dc, shown.text, size);
  if (previous) gdi.SelectObject(dc, previous);
  state.system.ReleaseDC(field, dc);
  shown.text_width = size.cx;
  // The ink: whatever is darker than the field's white.
  ui::Rect box;
  state.system.GetWindowRect(field, box);
  const ui::Dib& screen = state.system.Screen();
  int32_t left = INT32_MAX, right = INT32_MIN;
  for (int32_t y = box.top; y < box.bottom; ++y) {
    for (int32_t x = box.left + 1; x < box.right - 1; ++x) {
      const ui::ColorRef c = screen.GetPixel(x, y);
      if (ui::RedOf(c) + ui::GreenOf(c) + ui::BlueOf(c) > 3 * 160) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  shown.ink_width = right >= left ? right - left + 1 : 0;
  return shown;
}

TEST(PageNumberFieldTest, TheLastPageOfALongDocumentShowsItsWholeNumberOnOneLine) {
  testing::TempTree folder("page-field-long");
  const struct {
    int pages;
    const char16_t* text;
  } documents[] = {{12, u"12/12"}, {3000, u"3000/3000"}, {50000, u"50000/50000"}};
  for (const auto& document : documents) {
    const std::string name = "pages_" + std::to_string(document.pages);
    const std::filesystem::path path = folder.Root() / (name + ".pdf");
    WriteManyPages(path, document.pages);
    ui::HeadlessWorld world;
    AppDevice device(world, Device::kPocketPC, 1, 32, true, Entries::kDocument);
    FieldShown shown;
    device.Script("wait 3000\n");
    device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandLastPage); });
    device.Script("wait 1500\nshot page_field_last_" + name + "\n");
    device.Step([&](ShellState& state) { shown = ReadField(state); });
    device.Run(u"\"" + testing::Utf16Path(path) + u"\"");
    EXPECT_EQ(shown.text, document.text) << name;
    EXPECT_EQ(shown.lines, 1) << name << ": the number wraps";
    EXPECT_LE(shown.text_width, shown.room) << name << ": the number is wider than the field";
    // Every character's ink is on the screen: nothing is cut at the field's edges.
    EXPECT_GE(shown.ink_width, shown.text_width - 3) << name;
  }
}

}  // namespace
}  // namespace scryva::app
