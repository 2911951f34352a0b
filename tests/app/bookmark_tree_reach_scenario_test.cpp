// The bookmark tree of a deep outline in the running program, on the Pocket PC and on the
// Smartphone: the arrow keys walk down a chain of twenty levels, and at every depth the
// highlighted entry is on the screen, its label whole (while the Pocket PC's page follows it);
// a title of 300 characters is read to its end with the Right key and back to its start with
// Left.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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
namespace fs = std::filesystem;

constexpr int kDeepestLevel = 20;
// The tree's highlight of a selected entry while the tree has the keys.
constexpr ui::ColorRef kHighlight = ui::Rgb(0x30, 0x60, 0xC0);

// A page for each level and one for the long title. Level 1 is a top-level entry, each level
// the open parent of the next; the long title is the top level's second entry.
std::u16string WriteDeepOutline(const testing::TempTree& folder, const std::string& long_title) {
  const int pages = kDeepestLevel + 1;
  scryva::testing::TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(100 + i) + " 0 R ";
  writer.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
                          " >>");
  for (int i = 0; i < pages; ++i) {
    writer.AddObject(100 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>");
  }
  const int long_item = 10 + kDeepestLevel + 1;
  writer.AddObject(3, "<< /Type /Outlines /First 11 0 R /Last " + std::to_string(long_item) +
                          " 0 R /Count " + std::to_string(kDeepestLevel + 1) + " >>");
  for (int level = 1; level <= kDeepestLevel; ++level) {
    const int object = 10 + level;
    std::string item = "<< /Title (Level " + std::to_string(level) + ") /Parent " +
                       (level == 1 ? std::string("3") : std::to_string(object - 1)) +
                       " 0 R /Dest [" + std::to_string(100 + level - 1) + " 0 R /Fit]";
    if (level < kDeepestLevel) {
      item += " /First " + std::to_string(object + 1) + " 0 R /Last " +
              std::to_string(object + 1) + " 0 R /Count " +
              std::to_string(kDeepestLevel - level);
    }
    if (level == 1) item += " /Next " + std::to_string(long_item) + " 0 R";
    writer.AddObject(object, item + " >>");
  }
  writer.AddObject(long_item, "<< /Title (" + long_title + ") /Parent 3 0 R /Prev 11 0 R /Dest [" +
                                  std::to_string(100 + kDeepestLevel) + " 0 R /Fit] >>");
  writer.SetTrailer("/Root 1 0 R");
  const fs::path path = folder.Root() / "deep.pdf";
  writer.WriteTo(path.string());
  return u"\"" + testing::Utf16Path(path) + u"\"";
}

// What the screen shows of the highlight inside the tree's client area.
struct HighlightSeen {
  int pixels = 0;
  int32_t left = -1;   // its leftmost and rightmost columns, from the tree's client left
  int32_t right = -1;
  int32_t width = 0;   // of the tree's client area
  int32_t page = -1;   // the page shown
};

HighlightSeen ReadHighlight(ShellState& state) {
  HighlightSeen seen;
  seen.page = state.context->Session().shown_page;
  auto* tree = static_cast<AppHostWindow*>(state.context->Session().Window(kBookmarkTree));
  if (tree == nullptr) return seen;
  ui::Rect client;
  state.system.GetClientRect(tree->Handle(), client);
  const ui::Point origin = state.system.ClientToScreen(tree->Handle(), {0, 0});
  seen.width = client.Width();
  const ui::Dib& screen = state.system.Screen();
  for (int32_t y = 0; y < client.Height(); ++y) {
    for (int32_t x = 0; x < client.Width(); ++x) {
      const int32_t sx = origin.x + x, sy = origin.y + y;
      if (sx < 0 || sy < 0 || sx >= screen.Width() || sy >= screen.Height()) continue;
      if (screen.GetPixel(sx, sy) != kHighlight) continue;
      ++seen.pixels;
      if (seen.left < 0 || x < seen.left) seen.left = x;
      seen.right = std::max(seen.right, x);
    }
  }
  return seen;
}

void FocusTree(ShellState& state) {
  if (HostWindow* tree = state.context->Session().Window(kBookmarkTree)) tree->Focus();
}

TEST(BookmarkTreeReachScenario, TheHighlightedEntryIsAlwaysInSight) {
  std::string long_title;
  while (long_title.size() < 300) long_title += "Chapter title words ";
  long_title.resize(300);
  for (const Device kind : {Device::kPocketPC, Device::kSmartphone}) {
    const std::string name = DeviceName(kind);
    testing::TempTree folder("bookmark-reach-" + name);
    ui::HeadlessWorld world;
    // 32 bits a pixel: the highlight's colour reads back exactly.
    AppDevice device(world, kind, 1, 32, true, Entries::kDocument);
    std::vector<HighlightSeen> levels(kDeepestLevel + 1);
    HighlightSeen title_start, title_end, title_back;
    device.Script("wait 3000\n");
    device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandBookmarks); });
    device.Script("wait 1500\n");
    device.Step(FocusTree);
    // The first Down selects the first entry, each further one the next level.
    for (int level = 1; level <= kDeepestLevel; ++level) {
      device.Script("key down\nwait 700\n");
      if (level == 8 || level == 14 || level == kDeepestLevel) {
        device.Script("shot bookmark_reach_" + name + "_level" + std::to_string(level) + "\n");
      }
      device.Step([&levels, level](ShellState& state) { levels[level] = ReadHighlight(state); });
    }
    device.Script("key down\nwait 700\nshot bookmark_reach_" + name + "_title\n");
    device.Step([&](ShellState& state) { title_start = ReadHighlight(state); });
    device.Script("key right repeat 30\nwait 500\nshot bookmark_reach_" + name + "_title_end\n");
    device.Step([&](ShellState& state) { title_end = ReadHighlight(state); });
    device.Script("key left repeat 30\nwait 500\n");
    device.Step([&](ShellState& state) { title_back = ReadHighlight(state); });
    device.Run(WriteDeepOutline(folder, long_title));

    for (int level = 1; level <= kDeepestLevel; ++level) {
      const HighlightSeen& seen = levels[level];
      // "Level N" fits any of these screens: the whole highlight shows, its end before the
      // tree's right edge.
      EXPECT_GT(seen.pixels, 0) << name << " level " << level << ": the highlight is out of sight";
      EXPECT_LT(seen.right, seen.width - 1) << name << " level " << level << ": the label is cut";
      // The Pocket PC shows the page beside the tree (the Smartphone's tree hides it).
      if (kind == Device::kPocketPC) {
        EXPECT_EQ(seen.page, level - 1) << name << " level " << level;
      }
    }
    // The long title shows its start, then its end, then its start again, highlighted all
    // the while; Left read back without leaving the entry.
    EXPECT_GT(title_start.pixels, 0) << name;
    EXPECT_EQ(title_start.right, title_start.width - 1) << name;
    EXPECT_GT(title_end.pixels, 0) << name;
    EXPECT_LT(title_end.right, title_end.width - 1) << name << ": the title's end is out of reach";
    EXPECT_EQ(title_back.left, title_start.left) << name;
    if (kind == Device::kPocketPC) {
      EXPECT_EQ(title_back.page, kDeepestLevel) << name;
    }
  }
}

}  // namespace
}  // namespace scryva::app
