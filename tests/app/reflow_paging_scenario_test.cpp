// Reading whole documents in reflow, in the whole program on the desktop's screen (573 x 764)
// and on the Pocket PC: Next Page and Previous Page, Page Down and Page Up go through every
// page to the end and back, past pages that cannot be reflowed (shown as drawn) and through
// short pages turned every way; every step shows a new screen until the last page, the
// reflowed text reads upright, and the page field names the page that fills most of the
// window. Each page's text has its own colour (seven hues in turn), so the screen tells which
// page fills which rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/dialog_support.h"
#include "tests/support/test_pdf_writer.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app::reflow_paging {
namespace {

using testing::AppDevice;
using testing::Device;
using testing::Entries;
using testing::NamedScreen;
namespace fs = std::filesystem;

const NamedScreen kScreens[] = {{"desktop", Device::kPocketPC, {573, 764}},
                                {"ppc", Device::kPocketPC, {}}};

// The colour of page n's text: seven hues (in degrees) far enough apart that the smoothed
// edges of one (its shades towards white, of the same hue) never pass for another, and away
// from the window's own blues (about 215 degrees).
constexpr int kColours = 7;
const char* const kColourOperators[kColours] = {
    "0.8 0 0 rg",   "0.8 0.6 0 rg",   "0.4 0.8 0 rg", "0 0.8 0.2 rg",
    "0 0.8 0.67 rg", "0.13 0 0.8 rg", "0.8 0 0.8 rg"};
constexpr double kHues[kColours] = {0, 45, 90, 135, 170, 250, 300};

using TestPage = testing::BookPage;

// The book of `pages`, each page's text in its own colour.
std::u16string WriteFile(const testing::TempTree& folder, const std::string& name,
                         std::vector<TestPage> pages) {
  for (size_t i = 0; i < pages.size(); ++i) {
    pages[i].content = std::string(kColourOperators[i % kColours]) + "\n" + pages[i].content;
  }
  return testing::WriteHelveticaBook(folder, name, pages);
}

std::string TextAt(int size, int x, int y, const std::string& text) {
  return "BT /F1 " + std::to_string(size) + " Tf " + std::to_string(x) + " " +
         std::to_string(y) + " Td (" + text + ") Tj ET\n";
}

// A page of a two-column paper: sixty lines of running text that reflow into one column.
std::string PaperPage(int page) {
  std::string content;
  for (int column = 0; column < 2; ++column) {
    for (int line = 0; line < 30; ++line) {
      content += TextAt(9, 72 + 250 * column, 720 - 12 * line,
                        "Page " + std::to_string(page) + " column " + std::to_string(column + 1) +
                            " line " + std::to_string(line + 1) + " of the running text");
    }
  }
  return content;
}

// A page of ninety-six labels in three sizes over a grid from its top to its bottom: far more
// blocks than a page may have to be reflowed, so it is shown as drawn.
std::string CrowdedPage(int page) {
  std::string content;
  for (int i = 0; i < 96; ++i) {
    content += TextAt(6 + i % 3 * 4, 60 + 130 * (i % 4), 770 - 32 * (i / 4),
                      "P" + std::to_string(page) + " item " + std::to_string(i));
  }
  return content;
}

// A fourteen-page paper whose pages 2, 3, 11 and 12 cannot be reflowed.
std::vector<TestPage> MixedPaper() {
  std::vector<TestPage> pages;
  for (int page = 1; page <= 14; ++page) {
    const bool crowded = page == 2 || page == 3 || page == 11 || page == 12;
    pages.push_back({612, 792, 0, crowded ? CrowdedPage(page) : PaperPage(page)});
  }
  return pages;
}

// Seven short pages of two lines, of every size and turn.
std::vector<TestPage> ShortTurnedPages() {
  const std::array<std::array<int, 3>, 7> shapes = {{{612, 792, 0},
                                                     {842, 595, 0},
                                                     {612, 792, 90},
                                                     {300, 400, 180},
                                                     {612, 792, 270},
                                                     {400, 1000, 0},
                                                     {1000, 300, 90}}};
  std::vector<TestPage> pages;
  for (size_t i = 0; i < shapes.size(); ++i) {
    const auto [width, height, rotate] = shapes[i];
    const std::string n = std::to_string(i + 1);
    pages.push_back({width, height, rotate,
                     TextAt(14, 20, height - 60, "Short page " + n + ", its first line") +
                         TextAt(14, 20, height - 80, "and the second line of page " + n)});
  }
  return pages;
}

// A long book: pages of sixty lines, each taller than any window once reflowed.
std::vector<TestPage> LongBook() {
  std::vector<TestPage> pages;
  for (int page = 1; page <= 6; ++page) {
    std::string content;
    for (int line = 0; line < 60; ++line) {
      content += TextAt(10, 72, 760 - 12 * line,
                        "Book page " + std::to_string(page) + " line " + std::to_string(line + 1) +
                            " of a story that runs on and on");
    }
    pages.push_back({612, 792, 0, content});
  }
  return pages;
}

// What the reader sees after a step.
struct Seen {
  int32_t field = -2;
  std::vector<ui::ColorRef> pixels;
  // Per colour, the first and the last row of the document's area with that colour's ink
  // (-1 when none).
  std::array<int32_t, kColours> first_row;
  std::array<int32_t, kColours> last_row;
  // The narrowest band of text rows (rows with ink, gaps of two rows bridged), as its ink's
  // width over its height: a line that reads upright is many times wider than high; text
  // turned sideways makes bands of a few letters, about as wide as high.
  double narrowest_band = 1e9;

  // The rows a colour's text spans.
  int32_t Span(int colour) const {
    const auto c = static_cast<size_t>(colour);
    return first_row[c] < 0 ? 0 : last_row[c] - first_row[c] + 1;
  }
  // The colour whose text starts highest.
  int TopColour() const {
    int top = -1;
    for (int c = 0; c < kColours; ++c) {
      const auto i = static_cast<size_t>(c);
      if (first_row[i] >= 0 && (top < 0 || first_row[i] < first_row[static_cast<size_t>(top)])) {
        top = c;
      }
    }
    return top;
  }
};

// The document's area: below the title bar and above the bars at the bottom.
constexpr int32_t kTop = 28;
constexpr int32_t kBottomBars = 56;

// The page colour of a pixel of text (drawn smoothed: every shade of the colour towards
// white), or -1: the page hue its hue is near, when it has one.
int ColourOf(const ui::Dib& screen, int32_t x, int32_t y) {
  const uint8_t* p = screen.Bits() + screen.Stride() * static_cast<size_t>(y) + 4 * size_t(x);
  const int b = p[0];
  const int g = p[1];
  const int r = p[2];
  const int high = std::max({r, g, b});
  const int low = std::min({r, g, b});
  const int chroma = high - low;
  if (chroma < 50) return -1;
  double hue = 0;
  if (high == r) {
    hue = 60.0 * (g - b) / chroma;
  } else if (high == g) {
    hue = 60.0 * (b - r) / chroma + 120;
  } else {
    hue = 60.0 * (r - g) / chroma + 240;
  }
  if (hue < 0) hue += 360;
  for (int c = 0; c < kColours; ++c) {
    const double off = std::abs(hue - kHues[c]);
    if (std::min(off, 360 - off) < 12) return c;
  }
  return -1;
}

Seen Look(AppDevice& device, int32_t field) {
  Seen seen;
  seen.field = field;
  seen.pixels = testing::ScreenPixels(device.System());
  seen.first_row.fill(-1);
  seen.last_row.fill(-1);
  const ui::Dib& screen = device.System().Screen();
  const int32_t bottom = screen.Height() - kBottomBars;
  // The band being gathered: its first and last rows with ink and its ink's left and right.
  int32_t band_top = -1;
  int32_t band_bottom = -1;
  int32_t left = screen.Width();
  int32_t right = -1;
  const auto close_band = [&] {
    if (band_top >= 0 && band_bottom - band_top >= 5) {
      seen.narrowest_band = std::min(seen.narrowest_band, double(right - left + 1) /
                                                              (band_bottom - band_top + 1));
    }
    band_top = -1;
    left = screen.Width();
    right = -1;
  };
  for (int32_t y = kTop; y < bottom; ++y) {
    bool ink = false;
    for (int32_t x = 0; x < screen.Width(); ++x) {
      const int colour = ColourOf(screen, x, y);
      if (colour < 0) continue;
      const auto c = static_cast<size_t>(colour);
      if (seen.first_row[c] < 0) seen.first_row[c] = y;
      seen.last_row[c] = y;
      ink = true;
      left = std::min(left, x);
      right = std::max(right, x);
    }
    if (ink) {
      if (band_top < 0) band_top = y;
      band_bottom = y;
    } else if (band_top >= 0 && y - band_bottom > 2) {
      close_band();
    }
  }
  close_band();
  return seen;
}

// One run: the file opened, reflow chosen, then each step followed by a look at the screen.
using Action = std::function<void(AppDevice&)>;

void Command(AppDevice& device, uint32_t command) {
  device.Step([command](ShellState& state) { ViewerCommand(*state.context, command); });
  device.Script("wait 1500\n");
}

std::vector<Seen> RunReflow(const NamedScreen& screen, const std::string& file,
                            const std::string& run, const std::vector<TestPage>& pages,
                            const std::vector<Action>& steps,
                            const Action& before_reflow = nullptr) {
  testing::TempTree folder("reflow-paging-" + screen.name + "-" + file + "-" + run);
  ui::HeadlessWorld world;
  AppDevice device(world, screen.device, 1, 32, true, Entries::kDocument, screen.size);
  std::vector<Seen> seen;
  const auto look = [&](const std::string& shot) {
    device.Script("shot reflow_paging_" + file + "_" + run + "_" + screen.name + "_" + shot +
                  "\n");
    device.Step([&](ShellState& state) {
      seen.push_back(Look(device, state.context->Session().shown_page));
    });
  };
  device.Script("wait 3000\n");
  if (before_reflow) before_reflow(device);
  Command(device, kCommandReflow);
  look("0");
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i](device);
    look(std::to_string(i + 1));
  }
  device.Run(WriteFile(folder, file + ".pdf", pages));
  return seen;
}

Action NextPage() { return [](AppDevice& d) { Command(d, kCommandNextPage); }; }
Action PreviousPage() { return [](AppDevice& d) { Command(d, kCommandPreviousPage); }; }
Action PageDown() { return [](AppDevice& d) { d.Script("key next\nwait 1500\n"); }; }
Action PageUp() { return [](AppDevice& d) { d.Script("key prior\nwait 1500\n"); }; }

// The field names the page whose text spans the most rows of the window (a colour recurs
// every seventh page; no window shows seven pages of the files that have more).
void ExpectFieldOnFullestPage(const Seen& seen, const std::string& where) {
  int fullest = 0;
  for (int c = 1; c < kColours; ++c) {
    if (seen.Span(c) > seen.Span(fullest)) fullest = c;
  }
  if (seen.Span(fullest) == 0) return;
  if (seen.field < 0) {
    ADD_FAILURE() << where << ": the field names no page";
    return;
  }
  const int32_t named = seen.Span(seen.field % kColours);
  // Slack for a page's margins without text: the labels of a page shown as drawn start and
  // end within 30 points of its edges.
  EXPECT_GE(named + 40, seen.Span(fullest))
      << where << ": the field names page " << seen.field + 1 << ", whose text spans " << named
      << " rows, not " << seen.Span(fullest);
}

// Next Page through every page, then Previous Page back: each page in turn comes to the
// window's top, every screen new, and the field names that page or, when one below it fills
// more of the window, that one.
void NextAndPreviousThroughEveryPage(const NamedScreen& screen, const std::string& file,
                                     const std::vector<TestPage>& pages) {
  const auto count = static_cast<int32_t>(pages.size());
  std::vector<Action> steps;
  for (int32_t i = 1; i < count; ++i) steps.push_back(NextPage());
  for (int32_t i = 1; i < count; ++i) steps.push_back(PreviousPage());
  const std::vector<Seen> seen = RunReflow(screen, file, "next", pages, steps);
  ASSERT_EQ(seen.size(), steps.size() + 1) << screen.name;
  for (size_t i = 0; i < seen.size(); ++i) {
    const auto step = static_cast<int32_t>(i);
    const int32_t page = step < count ? step : 2 * (count - 1) - step;
    const std::string where = screen.name + ", step " + std::to_string(i) + ", page " +
                              std::to_string(page + 1);
    EXPECT_EQ(seen[i].TopColour(), page % kColours) << where << ": another page at the top";
    EXPECT_GE(seen[i].field, page) << where;
    ExpectFieldOnFullestPage(seen[i], where);
    if (i > 0) {
      EXPECT_FALSE(seen[i].pixels == seen[i - 1].pixels) << where << ": nothing moved";
    }
  }
}

// Page Down until the screen stays, then Page Up until it stays: every step before the end
// shows a new screen, the field never goes back, reaches the last page (at the window's top)
// and the way back ends on the screen reflow began with; the field always names the fullest
// page. With `lines_upright` (a file of long lines only), every line reads upright throughout.
void PageDownAndUpThroughEveryPage(const NamedScreen& screen, const std::string& file,
                                   const std::vector<TestPage>& pages, int32_t steps_each_way,
                                   bool lines_upright = false) {
  const auto count = static_cast<int32_t>(pages.size());
  std::vector<Action> steps;
  for (int32_t i = 0; i < steps_each_way; ++i) steps.push_back(PageDown());
  for (int32_t i = 0; i < steps_each_way; ++i) steps.push_back(PageUp());
  const std::vector<Seen> seen = RunReflow(screen, file, "down", pages, steps);
  ASSERT_EQ(seen.size(), steps.size() + 1) << screen.name;
  const auto down_end = static_cast<size_t>(steps_each_way);
  bool stayed = false;
  for (size_t i = 0; i < seen.size(); ++i) {
    const std::string where = screen.name + ", step " + std::to_string(i);
    ExpectFieldOnFullestPage(seen[i], where);
    if (lines_upright) {
      EXPECT_GT(seen[i].narrowest_band, 3.0) << where << ": text turned sideways";
    }
    if (i == 0 || i == down_end + 1) {
      stayed = false;
      continue;
    }
    const bool same = seen[i].pixels == seen[i - 1].pixels;
    if (i <= down_end) {
      EXPECT_GE(seen[i].field, seen[i - 1].field) << where << ": Page Down went back";
    } else {
      EXPECT_LE(seen[i].field, seen[i - 1].field) << where << ": Page Up went on";
    }
    // Once a screen stays, the end is reached: it stays.
    if (stayed) {
      EXPECT_TRUE(same) << where << ": moved after the end";
    }
    stayed = stayed || same;
  }
  EXPECT_EQ(seen[down_end].field, count - 1) << screen.name << ": Page Down stopped short";
  EXPECT_EQ(seen[down_end].TopColour(), (count - 1) % kColours) << screen.name;
  // Back at the top: the screen reflow first showed.
  EXPECT_TRUE(seen.back().pixels == seen.front().pixels) << screen.name << ": Page Up stopped";
  // Both ends were reached with steps to spare.
  EXPECT_TRUE(seen[down_end].pixels == seen[down_end - 1].pixels) << screen.name;
  EXPECT_TRUE(seen.back().pixels == seen[seen.size() - 2].pixels) << screen.name;
}

TEST(ReflowPagingScenario, NextPageGoesOnPastPagesShownAsDrawn) {
  for (const NamedScreen& screen : kScreens) {
    NextAndPreviousThroughEveryPage(screen, "paper", MixedPaper());
  }
}

TEST(ReflowPagingScenario, PageDownGoesOnPastPagesShownAsDrawn) {
  PageDownAndUpThroughEveryPage(kScreens[0], "paper", MixedPaper(), 40);
  PageDownAndUpThroughEveryPage(kScreens[1], "paper", MixedPaper(), 90);
}

TEST(ReflowPagingScenario, ShortTurnedPagesScrollUprightToTheEndAndBack) {
  for (const NamedScreen& screen : kScreens) {
    NextAndPreviousThroughEveryPage(screen, "turned", ShortTurnedPages());
    PageDownAndUpThroughEveryPage(screen, "turned", ShortTurnedPages(), 12, true);
  }
}

TEST(ReflowPagingScenario, ThePageFieldNamesThePageThatFillsTheWindow) {
  for (const NamedScreen& screen : kScreens) {
    PageDownAndUpThroughEveryPage(screen, "book", LongBook(), screen.size.cx > 0 ? 20 : 60);
  }
}

// Reflow chosen while the continuous view stands part way down the book: the field names the
// page that fills the reflowed window, whichever is at its top.
TEST(ReflowPagingScenario, ReflowFromTheContinuousViewNamesThePageThatFillsTheWindow) {
  for (const NamedScreen& screen : kScreens) {
    for (int scrolls = 1; scrolls <= 6; ++scrolls) {
      const std::vector<Seen> seen =
          RunReflow(screen, "book", "continuous_" + std::to_string(scrolls), LongBook(), {},
              [scrolls](AppDevice& d) {
                Command(d, kCommandContinuous);
                for (int i = 0; i < scrolls; ++i) d.Script("key next\nwait 1500\n");
              });
      ASSERT_EQ(seen.size(), 1u);
      ExpectFieldOnFullestPage(seen[0], screen.name + ", " + std::to_string(scrolls) +
                                            " screens down");
    }
  }
}

}  // namespace
}  // namespace scryva::app::reflow_paging
