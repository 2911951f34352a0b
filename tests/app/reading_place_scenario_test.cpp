// Reflow and back keep the reader's place, in the whole program on the desktop's screen (573 x
// 764), the Pocket PC and the Smartphone: after Go To a page, Reflow shows that page at the
// window's top with the page field naming the page that fills most of the window, and Single
// Page gives back the very screen it had, also on a page without text, on the last page and in
// a file of one page. In reflow, '6' and '4' bring the next and the previous page to the top
// and the field follows.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/dialog_support.h"
#include "tests/document/search/search_fixture.h"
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

const NamedScreen kReadingScreens[] = {{"desktop", Device::kPocketPC, {573, 764}},
                                       {"ppc", Device::kPocketPC, {}},
                                       {"sp", Device::kSmartphone, {}}};

constexpr int kBookPages = 24;
// The page of the book that has a picture and no text.
constexpr int kPictureOnlyPage = 9;

// A book whose pages are a heading and a few to a score of lines: reflowed, several of them
// share the window, of different heights.
std::string BookPages(int pages) {
  std::vector<std::string> contents;
  for (int page = 1; page <= pages; ++page) {
    if (page == kPictureOnlyPage) {
      contents.push_back("0.3 0.5 0.7 rg 72 200 468 500 re f\n");
      continue;
    }
    std::string content = "BT /F1 24 Tf 72 740 Td (Page " + std::to_string(page) + ") Tj ET\n";
    const int lines = 3 + page * 7 % 19;
    for (int line = 1; line <= lines; ++line) {
      content += scryva::testing::Line("page " + std::to_string(page) + " line " +
                                           std::to_string(line) +
                                           " of a text that runs on for a while",
                                       700 - 18 * line);
    }
    contents.push_back(content);
  }
  return scryva::testing::WriteSearchDocument(contents);
}

std::u16string WriteBook(const testing::TempTree& folder, const std::string& name, int pages) {
  const fs::path path = folder.Root() / name;
  std::ofstream(path, std::ios::binary) << BookPages(pages);
  return u"\"" + testing::Utf16Path(path) + u"\"";
}

PageLayout const* ShownLayout(ShellState& state) {
  auto* view =
      dynamic_cast<RenderedDocumentView*>(state.context->Session().document_view.Get());
  return view != nullptr ? &view->State().Layout() : nullptr;
}

// What the reader sees: the page whose top edge stands in the window's first rows (its
// margin) with nothing of the page before it shown, or -1; the page that fills most of the
// window (the first of equals); and the page the field names.
struct Place {
  int32_t top = -2;
  int32_t fullest = -2;
  int32_t field = -2;
};

Place ReadPlace(ShellState& state) {
  Place place;
  place.field = state.context->Session().shown_page;
  const PageLayout* layout = ShownLayout(state);
  if (layout == nullptr) return place;
  const int32_t page = layout->first_visible_page;
  const WideRect shown = layout->LayoutRectToWindow(layout->PageRect(page));
  place.top = shown.y0 >= 0 && shown.y0 <= 8 ? page : -1;
  int64_t most = -1;
  for (int32_t p = page; p <= layout->last_visible_page; ++p) {
    const WideRect in_view = IntersectRect64(layout->PageRect(p), layout->view_rect);
    if (IsEmptyRect64(in_view)) continue;
    const int64_t area = (in_view.x1 - in_view.x0) * (in_view.y1 - in_view.y0);
    if (area > most) {
      most = area;
      place.fullest = p;
    }
  }
  return place;
}

std::vector<uint8_t> ScreenBytes(AppDevice& device) {
  const ui::Dib& screen = device.System().Screen();
  return {screen.Bits(), screen.Bits() + screen.ByteSize()};
}

// One round trip: the place and the screen on the page gone to, in reflow and back.
struct RoundTrip {
  int page = 0;
  Place before, reflowed, after;
  std::vector<uint8_t> screen_before, screen_after;
};

void GoToPage(AppDevice& device, int page) {
  device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandGoToPage); });
  device.Script("type " + std::to_string(page) + "\nkey return\nwait 1500\n");
}

void Command(AppDevice& device, uint32_t command) {
  device.Step([command](ShellState& state) { ViewerCommand(*state.context, command); });
  device.Script("wait 1500\n");
}

void ScriptRoundTrip(AppDevice& device, RoundTrip& trip, const std::string& shots) {
  GoToPage(device, trip.page);
  device.Step([&](ShellState& state) {
    trip.before = ReadPlace(state);
    trip.screen_before = ScreenBytes(device);
  });
  Command(device, kCommandReflow);
  device.Script("shot " + shots + "_reflow\n");
  device.Step([&](ShellState& state) { trip.reflowed = ReadPlace(state); });
  Command(device, kCommandSinglePage);
  device.Step([&](ShellState& state) {
    trip.after = ReadPlace(state);
    trip.screen_after = ScreenBytes(device);
  });
}

void ExpectRoundTrip(const RoundTrip& trip, const std::string& where) {
  const int32_t index = trip.page - 1;
  EXPECT_EQ(trip.before.field, index) << where;
  EXPECT_EQ(trip.reflowed.top, index) << where;
  EXPECT_EQ(trip.reflowed.field, trip.reflowed.fullest) << where;
  EXPECT_EQ(trip.after.field, index) << where;
  EXPECT_FALSE(trip.screen_before.empty()) << where;
  EXPECT_TRUE(trip.screen_after == trip.screen_before) << where << ": the screen changed";
}

TEST(ReadingPlaceScenario, ReflowAndBackKeepThePageGoneTo) {
  for (const NamedScreen& screen : kReadingScreens) {
    testing::TempTree folder("reading-place-" + screen.name);
    ui::HeadlessWorld world;
    AppDevice device(world, screen.device, 1, 16, true, Entries::kDocument, screen.size);
    // A page in the middle, the page without text and the last page.
    RoundTrip trips[3];
    trips[0].page = 15;
    trips[1].page = kPictureOnlyPage;
    trips[2].page = kBookPages;
    device.Script("wait 3000\n");
    for (RoundTrip& trip : trips) {
      ScriptRoundTrip(device, trip,
                      "reading_place_" + screen.name + "_" + std::to_string(trip.page));
    }
    device.Run(WriteBook(folder, "book.pdf", kBookPages));
    for (const RoundTrip& trip : trips) {
      ExpectRoundTrip(trip, screen.name + ", page " + std::to_string(trip.page));
    }
  }
}

TEST(ReadingPlaceScenario, ReflowAndBackOnAFileOfOnePage) {
  for (const NamedScreen& screen : kReadingScreens) {
    testing::TempTree folder("reading-place-one-" + screen.name);
    ui::HeadlessWorld world;
    AppDevice device(world, screen.device, 1, 16, true, Entries::kDocument, screen.size);
    RoundTrip trip;
    trip.page = 1;
    device.Script("wait 3000\n");
    ScriptRoundTrip(device, trip, "reading_place_one_page_" + screen.name);
    device.Run(WriteBook(folder, "page.pdf", 1));
    ExpectRoundTrip(trip, screen.name);
  }
}

TEST(ReadingPlaceScenario, InReflowTheKeysTurnToThePageAtTheTop) {
  for (const NamedScreen& screen : kReadingScreens) {
    testing::TempTree folder("reading-keys-" + screen.name);
    ui::HeadlessWorld world;
    AppDevice device(world, screen.device, 1, 16, true, Entries::kDocument, screen.size);
    std::vector<Place> places;
    const auto read = [&](const std::string& shot) {
      device.Script("wait 1500\nshot reading_keys_" + screen.name + "_" + shot + "\n");
      device.Step([&](ShellState& state) { places.push_back(ReadPlace(state)); });
    };
    device.Script("wait 3000\n");
    GoToPage(device, 12);
    Command(device, kCommandReflow);
    read("12");
    device.Script("key 0x36\n");
    read("next");
    device.Script("key 0x34\n");
    read("previous");
    device.Script("key 0x34\n");
    read("previous_again");
    device.Run(WriteBook(folder, "book.pdf", kBookPages));
    // Pages 12, 13, 12 and 11, counted from 0.
    const int32_t expected[] = {11, 12, 11, 10};
    ASSERT_EQ(places.size(), 4u) << screen.name;
    for (size_t i = 0; i < places.size(); ++i) {
      EXPECT_EQ(places[i].top, expected[i]) << screen.name << ", step " << i;
      EXPECT_EQ(places[i].field, places[i].fullest) << screen.name << ", step " << i;
    }
  }
}

}  // namespace
}  // namespace scryva::app
