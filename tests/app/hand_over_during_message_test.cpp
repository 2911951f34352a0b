// Files handed over by further starts while the running program shows a message box (which
// cannot be cancelled) are not lost: once the box is answered the last one handed over opens,
// and every one of them is in Recent Files. On the desktop, the Pocket PC and the Smartphone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/recent_files.h"
#include "tests/app/dialog_support.h"
#include "tests/document/search/search_fixture.h"
#include "viewer/open/open_command.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;
using testing::Entries;
namespace fs = std::filesystem;

std::u16string RecentFile(ui::Registry& settings, int index) {
  HostString text;
  ReadRecentFile(settings, index, text);
  return std::u16string(text.Characters(), static_cast<size_t>(text.Length()));
}

TEST(HandOverDuringMessage, TheLastFileHandedOverOpensOnceTheBoxIsAnswered) {
  for (const Device kind : {Device::kDesktop, Device::kPocketPC, Device::kSmartphone}) {
    const std::string name = DeviceName(kind);
    SCOPED_TRACE(name);
    testing::TempTree folder("hand-over-message-" + name);
    const auto write = [&](const std::string& file, const std::string& bytes) {
      std::ofstream(folder.Root() / file, std::ios::binary) << bytes;
      return testing::Utf16Path(folder.Root() / file);
    };
    const auto document = [](const char* words) {
      return scryva::testing::WriteSearchDocument({scryva::testing::Line(words)});
    };
    const std::u16string shown = write("shown.pdf", document("the shown document"));
    const std::u16string bad = write("notes.pdf", "these are notes, not a PDF\n");
    const std::u16string earlier = write("earlier.pdf", document("handed over first"));
    const std::u16string later = write("later.pdf", document("handed over last"));

    ui::HeadlessWorld world;
    AppDevice first(world, kind, 1, 16, true, Entries::kDocument);
    AppDevice second(world, kind, 2);
    AppDevice third(world, kind, 3);
    AppOutcome handed_earlier, handed_later;
    std::u16string path_while_box, path_after;
    first.Script("wait 3000\n");
    // The file that does not open shows its message, and the step waits inside the box.
    first.Step([&](ShellState& state) { ViewerReopenDocument(*state.context, bad.c_str()); });
    first.Script("wait 1000\n");
    first.Step([&](ShellState&) { handed_earlier = second.Run(u"\"" + earlier + u"\""); });
    first.Step([&](ShellState&) { handed_later = third.Run(u"\"" + later + u"\""); });
    first.Script("wait 1000\n");
    first.Step([&](ShellState& state) {
      path_while_box = state.context->Session().current_path;
    });
    first.Script("key return\nwait 2000\nshot hand_over_after_message_" + name + "\n");
    first.Step([&](ShellState& state) { path_after = state.context->Session().current_path; });
    first.Run(u"\"" + shown + u"\"");

    EXPECT_TRUE(handed_earlier.handed_over);
    EXPECT_TRUE(handed_later.handed_over);
    EXPECT_EQ(handed_earlier.exit_code, 0);
    EXPECT_EQ(path_while_box, shown) << "nothing opens while the box is up";
    EXPECT_EQ(path_after, later) << "the last file handed over opens after the box";
    EXPECT_EQ(RecentFile(first.Settings(), 0), later);
    EXPECT_EQ(RecentFile(first.Settings(), 1), earlier);
  }
}

}  // namespace
}  // namespace scryva::app
