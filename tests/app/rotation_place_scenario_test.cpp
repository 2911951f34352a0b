// Quarter turns in continuous mode keep the reader's place, in the whole program on the
// desktop's screen (573 x 764) and on the Pocket PC: a book gone to a page in its middle and
// scrolled down a little, then Rotate Right ('9') four times and Rotate Left ('8') four times.
// After each turn the page field names the same page and the page point that was at the
// window's centre is still there (across too, where the view can scroll so far); four turns
// bring back what the document window showed at the start. So too in a file whose pages have
// different sizes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/dialog_support.h"
#include "tests/support/test_pdf_writer.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/view/rendered_document_view.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;
using testing::Entries;
using testing::NamedScreen;
namespace fs = std::filesystem;

const NamedScreen kTurnScreens[] = {{"desktop", Device::kDesktop, {573, 764}},
                                    {"ppc", Device::kPocketPC, {}}};

// Each page a heading and numbered lines down its height inside a frame, so that every band
// of every page looks different.
std::string PageContent(int page, int width, int height) {
  std::string content = "0.2 0.3 0.8 RG 4 w 6 6 " + std::to_string(width - 12) + " " +
                        std::to_string(height - 12) + " re S\n";
  content += "BT /F1 30 Tf 40 " + std::to_string(height - 60) + " Td (Page " +
             std::to_string(page + 1) + ") Tj ET\n";
  for (int y = height - 100, line = 1; y > 30; y -= 24, ++line) {
    content += "BT /F1 14 Tf " + std::to_string(40 + line % 5 * 12) + " " + std::to_string(y) +
               " Td (page " + std::to_string(page + 1) + " line " + std::to_string(line) +
               ") Tj ET\n";
  }
  return content;
}

struct PageSize {
  int width = 0;
  int height = 0;
};

std::u16string WriteBook(const testing::TempTree& folder, const std::string& name,
                         const std::vector<PageSize>& sizes) {
  std::vector<testing::BookPage> pages;
  for (size_t i = 0; i < sizes.size(); ++i) {
    const PageSize& size = sizes[i];
    pages.push_back({size.width, size.height, 0,
                     PageContent(static_cast<int>(i), size.width, size.height)});
  }
  return testing::WriteHelveticaBook(folder, name, pages);
}

// What the reader sees: the page the field names, the page and page point under the document
// window's centre, where the point first read shows now, and the document window's pixels
// (less its scroll bar, whose thumb tells the range of the pages laid out so far).
struct TurnSeen {
  int32_t field = -2;
  int32_t page = -1;
  FixedPoint point;
  PixelPoint centre;
  PixelPoint first_point_at;
  // The pages are no wider than the window: the view cannot scroll across to bring a point
  // to the centre.
  bool fixed_across = false;
  std::vector<uint32_t> shown;
};

TurnSeen ReadTurn(ShellState& state, const TurnSeen* first) {
  TurnSeen seen;
  seen.field = state.context->Session().shown_page;
  seen.shown = testing::PixelsIn(state.system.Screen(), testing::DocumentArea(state));
  auto* view =
      dynamic_cast<RenderedDocumentView*>(state.context->Session().document_view.Get());
  if (view == nullptr) return seen;
  const PageLayout& layout = view->State().Layout();
  const PixelSize extent = layout.PixelExtent();
  seen.centre = {extent.width / 2, extent.height / 2};
  seen.fixed_across = layout.extent.x1 - layout.extent.x0 <= layout.view_rect.x1 - layout.view_rect.x0;
  layout.ClampPointToSlots(layout.WindowPointToLayout(seen.centre), seen.page, seen.point);
  if (first != nullptr && layout.IsPageVisible(first->page)) {
    seen.first_point_at =
        layout.LayoutPointToWindow(layout.PagePointToLayout(first->page, first->point));
  }
  return seen;
}

struct Turns {
  std::string key;  // '9' turns right, '8' left
  std::string name;
};

// Go to `page`, Continuous, four steps down, then four turns each way; what was seen at the
// start and after every turn.
std::vector<TurnSeen> TurnAround(const NamedScreen& screen, const std::string& file,
                             const std::vector<PageSize>& sizes, int page) {
  const std::string name = file + "_" + screen.name;
  testing::TempTree folder("rotation-place-" + name);
  ui::HeadlessWorld world;
  AppDevice device(world, screen.device, 1, 16, true, Entries::kDocument, screen.size);
  std::vector<TurnSeen> seen;
  device.Script("wait 3000\n");
  device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandGoToPage); });
  device.Script("type " + std::to_string(page) + "\nkey return\nwait 1500\n");
  device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandContinuous); });
  device.Script("wait 1500\nkey down\nkey down\nkey down\nkey down\nwait 1500\n");
  device.Script("shot rotation_place_" + name + "_start\n");
  device.Step([&](ShellState& state) { seen.push_back(ReadTurn(state, nullptr)); });
  const Turns turns[] = {{"9", "right"}, {"8", "left"}};
  // The desktop's keyboard types the keypad's characters as text; the handheld's keypad
  // sends them as keys.
  const std::string press = screen.device == Device::kDesktop ? "type " : "key ";
  for (const Turns& turn : turns) {
    for (int i = 1; i <= 4; ++i) {
      device.Script(press + turn.key + "\nwait 1500\nshot rotation_place_" + name + "_" +
                    turn.name + std::to_string(i) + "\n");
      device.Step([&](ShellState& state) { seen.push_back(ReadTurn(state, &seen.front())); });
    }
  }
  device.Run(WriteBook(folder, file + ".pdf", sizes));
  return seen;
}

void ExpectPlaceKept(const std::vector<TurnSeen>& seen, const std::string& where) {
  ASSERT_EQ(seen.size(), 9u) << where;
  const TurnSeen& start = seen.front();
  ASSERT_FALSE(start.shown.empty()) << where;
  // The field names the page at the centre.
  EXPECT_EQ(start.field, start.page) << where;
  for (size_t i = 1; i < seen.size(); ++i) {
    const TurnSeen& after = seen[i];
    const std::string turn = where + ", turn " + std::to_string(i);
    EXPECT_EQ(after.field, start.field) << turn;
    EXPECT_EQ(after.page, start.page) << turn << ": another page at the centre";
    if (!after.fixed_across) {
      EXPECT_LE(std::abs(after.first_point_at.x - after.centre.x), 1) << turn;
    }
    EXPECT_LE(std::abs(after.first_point_at.y - after.centre.y), 1) << turn;
    // Four turns either way bring the pages upright again.
    if (i % 4 == 0) {
      EXPECT_TRUE(after.shown == start.shown) << turn << ": the window shows something else";
    }
  }
}

TEST(RotationPlaceScenario, FourTurnsEachWayKeepTheCentreOfABook) {
  const std::vector<PageSize> sizes(40, PageSize{612, 792});
  for (const NamedScreen& screen : kTurnScreens) {
    ExpectPlaceKept(TurnAround(screen, "book", sizes, 21), "book, " + screen.name);
  }
}

TEST(RotationPlaceScenario, FourTurnsEachWayKeepTheCentreOfPagesOfMixedSizes) {
  const PageSize kinds[] = {{612, 792}, {400, 300}, {842, 595}, {300, 500}};
  std::vector<PageSize> sizes;
  for (int i = 0; i < 12; ++i) sizes.push_back(kinds[i % 4]);
  for (const NamedScreen& screen : kTurnScreens) {
    ExpectPlaceKept(TurnAround(screen, "mixed", sizes, 5), "mixed, " + screen.name);
  }
}

}  // namespace
}  // namespace scryva::app
