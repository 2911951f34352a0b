// The help says what the program shows: its Details entry names each field the Details dialog
// shows, and its description of the soft-key menu offers nothing the menus lack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/shell/dialog.h"
#include "scryva_build_paths.h"
#include "tests/app/dialog_support.h"
#include "tests/document/search/search_fixture.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/session/menu_node.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;
using testing::Entries;
namespace fs = std::filesystem;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (const char16_t c : text) out.push_back(c < 128 ? static_cast<char>(c) : '?');
  return out;
}

std::string EnglishHelp() {
  std::ifstream in(fs::path(SCRYVA_SOURCE_DIR) / "data" / "help" / "OSNV0409.htm");
  std::stringstream text;
  text << in.rdbuf();
  // Line breaks inside a paragraph are spaces to the reader.
  std::string help = text.str();
  std::replace(help.begin(), help.end(), '\n', ' ');
  return help;
}

// The text between `from` and the next `to` after it, empty when `from` is not there.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t start = text.find(from);
  if (start == std::string::npos) return {};
  const size_t end = text.find(to, start + from.size());
  return text.substr(start + from.size(), end - start - from.size());
}

std::u16string WriteDocument(const testing::TempTree& folder) {
  const fs::path path = folder.Root() / "details.pdf";
  std::ofstream(path, std::ios::binary) << scryva::testing::WriteSearchDocument(
      {scryva::testing::Line("a page", 700), scryva::testing::Line("another", 700)});
  return u"\"" + testing::Utf16Path(path) + u"\"";
}

TEST(HelpText, TheDetailsEntryNamesEveryFieldDetailsShows) {
  testing::TempTree folder("help-details");
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC, 1, 16, true, Entries::kDocument);
  std::vector<std::string> labels;
  device.Script("wait 3000\n");
  device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandDetails); });
  device.Script("wait 500\nshot help_text_details\n");
  device.Step([&](ShellState& state) {
    const ui::Hwnd dialog = state.system.GetActiveWindow();
    for (int id = 1065; id < 1070; ++id) {
      char16_t text[64] = {};
      state.system.GetWindowText(ui::GetDlgItem(state.system, dialog, id), text, 64);
      labels.push_back(Lower(Narrow(text)));
    }
  });
  device.Script("key return\n");
  device.Run(WriteDocument(folder));
  const std::string entry = Lower(Between(EnglishHelp(), "<dt>Details</dt>", "</dd>"));
  ASSERT_FALSE(entry.empty());
  ASSERT_EQ(labels.size(), 5u);
  for (const std::string& label : labels) {
    ASSERT_FALSE(label.empty());
    EXPECT_NE(entry.find(label), std::string::npos) << "the help's Details omit " << label;
  }
  // What Details does not show.
  for (const char* absent : {"size", "pages", "file name"})
    EXPECT_EQ(entry.find(absent), std::string::npos) << absent;
}

// Every label of the menu tree, in the interface's language.
void CollectLabels(const MenuNode* node, std::vector<std::string>& labels) {
  for (; node != nullptr; node = node->next_sibling) {
    if (node->text != nullptr) labels.push_back(Lower(Narrow(node->text)));
    CollectLabels(node->first_child, labels);
  }
}

TEST(HelpText, TheMenuDescriptionOffersHelpOnlyWhereAMenuHasIt) {
  for (const Device kind : {Device::kPocketPC, Device::kSmartphone}) {
    testing::TempTree folder("help-menus-" + DeviceName(kind));
    ui::HeadlessWorld world;
    AppDevice device(world, kind, 1, 16, true, Entries::kDocument);
    std::vector<std::string> labels;
    device.Script("wait 3000\n");
    device.Step([&](ShellState& state) {
      CollectLabels(state.context->Session().menu_root, labels);
    });
    device.Run(WriteDocument(folder));
    ASSERT_FALSE(labels.empty());
    const bool menu_has_help = std::any_of(labels.begin(), labels.end(), [](const std::string& l) {
      return l.find("help") != std::string::npos;
    });
    const std::string menus =
        Lower(Between(EnglishHelp(), "<h2>Soft keys and menus</h2>", "</p>"));
    ASSERT_FALSE(menus.empty());
    EXPECT_EQ(menus.find("help") != std::string::npos, menu_has_help) << menus;
  }
}

}  // namespace
}  // namespace scryva::app
