// Text whose lines a producer broke in ways the reflow view must mend, in the whole program on
// the desktop's screen (573 x 764) and the Pocket PC: a paper hyphenated with soft hyphens
// (Find finds the broken word whole; the column joins it without the hyphen, as the same
// words set on one line show), and a right-to-left letter whose lines are each drawn in a
// clipped, marked group of their own (the column shows every line), and right-to-left words
// placed letter by letter (Find finds them; the column sets them whole). The screens are
// written to the screens directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/app/dialog_support.h"
#include "tests/document/reflow/bar_glyph_page.h"
#include "tests/document/reflow/soft_hyphen_page.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/document/viewer_document.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;
using testing::Entries;
using testing::NamedScreen;
namespace fs = std::filesystem;

const NamedScreen kScreens[] = {{"desktop", Device::kDesktop, {573, 764}},
                                {"ppc", Device::kPocketPC, {}}};

// What the program showed of a file in the reflow view, and what Find found there.
struct ReflowRun {
  std::vector<ui::ColorRef> column;
  // For each searched word: whether Find made a match the document's highlight.
  std::vector<bool> found;
};

ReflowRun RunInReflow(const NamedScreen& screen, const fs::path& path, const std::string& shot,
                      const std::vector<std::u16string>& words = {}) {
  ui::HeadlessWorld world;
  AppDevice device(world, screen.device, 1, 32, true, Entries::kDocument, screen.size);
  ReflowRun run;
  device.Script("wait 3000\n");
  device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandReflow); });
  device.Script("wait 3000\nshot " + shot + "\n");
  device.Step([&](ShellState&) { run.column = testing::ScreenPixels(device.System()); });
  for (const std::u16string& word : words) {
    device.Step([word](ShellState& state) { testing::FindNextWord(state, word); });
    device.Script("wait 1500\n");
    device.Step([&](ShellState& state) { run.found.push_back(testing::MatchShown(state)); });
  }
  device.Run(u"\"" + testing::Utf16Path(path) + u"\"");
  return run;
}

TEST(ReflowBrokenLinesScenario, AWordBrokenBySoftHyphenIsFoundAndJoined) {
  for (const NamedScreen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    // The same name in two folders: the title bars agree.
    testing::TempTree broken_folder("soft-hyphen-broken-" + screen.name);
    testing::TempTree whole_folder("soft-hyphen-whole-" + screen.name);
    const fs::path broken = broken_folder.Root() / "paper.pdf";
    const fs::path whole = whole_folder.Root() / "paper.pdf";
    std::ofstream(broken, std::ios::binary) << scryva::testing::WriteSoftHyphenPage(
        {"The reader of this docu\\255", "ment will have to fol\\255", "low it to the end."});
    std::ofstream(whole, std::ios::binary) << scryva::testing::WriteSoftHyphenPage(
        {"The reader of this document will have to follow it to the end."});
    const ReflowRun a = RunInReflow(screen, broken, "reflow_soft_hyphen_" + screen.name,
                                    {u"follow", u"document"});
    const ReflowRun b = RunInReflow(screen, whole, "reflow_soft_hyphen_whole_" + screen.name);
    EXPECT_EQ(a.found, (std::vector<bool>{true, true}));
    ASSERT_FALSE(a.column.empty());
    EXPECT_TRUE(a.column == b.column) << "the column differs from the words set on one line";
  }
}

// A paper whose paragraph the page's analysis cuts into two blocks at a hyphenated line (the
// line step widens there): the column shows the word whole, as the same words set on one line
// do, and Find finds it whole.
TEST(ReflowBrokenLinesScenario, AWordHyphenatedAtABlocksEndIsJoinedInTheColumn) {
  using scryva::testing::PlacedLine;
  for (const NamedScreen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    testing::TempTree broken_folder("block-hyphen-broken-" + screen.name);
    testing::TempTree whole_folder("block-hyphen-whole-" + screen.name);
    const fs::path broken = broken_folder.Root() / "paper.pdf";
    const fs::path whole = whole_folder.Root() / "paper.pdf";
    std::ofstream(broken, std::ios::binary) << scryva::testing::WriteHelveticaLines(
        {{72, 700, 12, "The reader of this docu-"},
         {72, 685.6, 12, "ment will have to fol-"},
         {72, 659.2, 12, "low it to the end."}});
    std::ofstream(whole, std::ios::binary) << scryva::testing::WriteHelveticaLines(
        {{72, 700, 12, "The reader of this document will have to follow it to the end."}});
    const ReflowRun a =
        RunInReflow(screen, broken, "reflow_block_hyphen_" + screen.name, {u"follow"});
    const ReflowRun b = RunInReflow(screen, whole, "reflow_block_hyphen_whole_" + screen.name);
    EXPECT_EQ(a.found, (std::vector<bool>{true}));
    ASSERT_FALSE(a.column.empty());
    EXPECT_TRUE(a.column == b.column) << "the column differs from the words set on one line";
  }
}

// The glyphs the column shows, read back from the screen's document area: each line of the
// column read from the right, one after the other.
std::u32string ReadColumn(const NamedScreen& screen, const std::vector<ui::ColorRef>& column,
                          const scryva::testing::BarAlphabet& alphabet) {
  const int32_t width = screen.size.cx > 0 ? screen.size.cx : 240;
  const int32_t height = static_cast<int32_t>(column.size()) / width;
  // Below the title bar and above the tool bars.
  const int32_t top = 30;
  const int32_t bottom = height - 80;
  std::vector<uint8_t> rgb;
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const ui::ColorRef c = column[static_cast<size_t>(y * width + x)];
      rgb.push_back(ui::RedOf(c));
      rgb.push_back(ui::GreenOf(c));
      rgb.push_back(ui::BlueOf(c));
    }
  }
  std::u32string read;
  for (const std::vector<int>& line :
       scryva::testing::ReadBarLines(width, bottom - top, rgb, 5)) {
    std::u32string seen;
    for (const int bars : line) {
      if (bars < 1 || static_cast<size_t>(bars) > alphabet.letters.size()) return U"?";
      seen += alphabet.letters[static_cast<size_t>(bars) - 1];
    }
    read += scryva::testing::SeenOrder(seen);
  }
  return read;
}

TEST(ReflowBrokenLinesScenario, RightToLeftLinesInClippedMarkedGroupsAllShow) {
  // Letters only, so that the widest glyph is a few bars: 36-point glyphs read back from the
  // screen's pixels.
  const scryva::testing::BarAlphabet hebrew{
      U" \u05E9\u05DC\u05D5\u05DD\u05E2\u05DE\u05D4\u05D1\u05EA\u05D9"};
  const std::vector<std::u32string> letter = {
      U"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD",
      U"\u05DE\u05D4 \u05E9\u05DC\u05D5\u05DD",
      U"\u05D1\u05D9\u05EA \u05D4\u05D5\u05DC\u05DD",
      U"\u05E2\u05DD \u05DE\u05D9\u05DD"};
  const scryva::testing::BarAlphabet urdu{
      U" \u067E\u0627\u06A9\u0633\u062A\u0646\u06CC\u0632\u0628\u0631"};
  const std::vector<std::u32string> page = {
      U"\u067E\u0627\u06A9\u0633\u062A\u0627\u0646 \u06A9\u06CC",
      U"\u0632\u0628\u0627\u0646 \u0627\u0631",
      U"\u0628\u0627\u0631 \u062A\u06CC\u0631"};
  for (const NamedScreen& screen : kScreens) {
    for (const auto& [name, alphabet, lines] :
         {std::tuple{"hebrew", hebrew, letter}, std::tuple{"urdu", urdu, page}}) {
      SCOPED_TRACE(screen.name + " " + name);
      testing::TempTree folder(std::string("rtl-groups-") + name + "-" + screen.name);
      const fs::path path = folder.Root() / "letter.pdf";
      std::ofstream(path, std::ios::binary) << scryva::testing::WriteRightToLeftBarPage(
          alphabet, lines, scryva::testing::RightToLeftDrawing::kLineByLineInClippedMarkedGroups,
          36);
      const ReflowRun run =
          RunInReflow(screen, path, std::string("reflow_rtl_groups_") + name + "_" + screen.name);
      std::u32string expected;
      for (const std::u32string& line : lines) {
        for (const char32_t c : line) {
          if (c != U' ') expected += c;
        }
      }
      EXPECT_EQ(scryva::testing::Utf8(ReadColumn(screen, run.column, alphabet)),
                scryva::testing::Utf8(expected));
    }
  }
}

// The words the column shows, read back from the screen's document area: each line read from
// the right, a gap wider than `word_gap` pixels parting two words, the lines one after the
// other parted by a space.
std::u32string ReadColumnWords(const NamedScreen& screen, const std::vector<ui::ColorRef>& column,
                               const scryva::testing::BarAlphabet& alphabet, int word_gap) {
  const int32_t width = screen.size.cx > 0 ? screen.size.cx : 240;
  const int32_t height = static_cast<int32_t>(column.size()) / width;
  const int32_t top = 30;
  const int32_t bottom = height - 80;
  const auto dark = [&](int32_t x, int32_t y) {
    return ui::RedOf(column[static_cast<size_t>(y * width + x)]) < 128;
  };
  std::u32string read;
  for (int32_t y = top; y < bottom;) {
    int32_t last = y;
    const auto ink_in_row = [&](int32_t r) {
      for (int32_t x = 0; x < width; ++x) {
        if (dark(x, r)) return true;
      }
      return false;
    };
    if (!ink_in_row(y)) {
      ++y;
      continue;
    }
    while (last + 1 < bottom && ink_in_row(last + 1)) ++last;
    // Runs of dark columns (bars), from the left.
    std::vector<std::pair<int32_t, int32_t>> bars;
    for (int32_t x = 0; x < width; ++x) {
      bool ink = false;
      for (int32_t r = y; r <= last && !ink; ++r) ink = dark(x, r);
      if (!ink) continue;
      if (!bars.empty() && bars.back().second == x) {
        bars.back().second = x + 1;
      } else {
        bars.push_back({x, x + 1});
      }
    }
    std::u32string seen;
    int count = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
      ++count;
      const int32_t gap = i + 1 < bars.size() ? bars[i + 1].first - bars[i].second : 1 << 20;
      if (gap < 5) continue;
      if (static_cast<size_t>(count) > alphabet.letters.size()) return U"?";
      seen += alphabet.letters[static_cast<size_t>(count) - 1];
      count = 0;
      if (gap >= word_gap && i + 1 < bars.size()) seen += U' ';
    }
    if (!read.empty()) read += U' ';
    read += scryva::testing::SeenOrder(seen);
    y = last + 1;
  }
  return read;
}

// How many lines of ink the screen's document area shows.
int CountColumnLines(const NamedScreen& screen, const std::vector<ui::ColorRef>& column) {
  const int32_t width = screen.size.cx > 0 ? screen.size.cx : 240;
  const int32_t height = static_cast<int32_t>(column.size()) / width;
  int lines = 0;
  bool in_line = false;
  for (int32_t y = 30; y < height - 80; ++y) {
    bool ink = false;
    for (int32_t x = 0; x < width && !ink; ++x) {
      ink = ui::RedOf(column[static_cast<size_t>(y * width + x)]) < 128;
    }
    lines += ink && !in_line;
    in_line = ink;
  }
  return lines;
}

// Hebrew words whose letters the page places one by one from the right, as producers of
// right-to-left text often do: Find finds a word whole, and the column sets each word whole,
// the words parted by a space, on the desktop and on the Pocket PC.
TEST(ReflowBrokenLinesScenario, RightToLeftWordsDrawnLetterByLetterAreFoundAndSetWhole) {
  // The letters of the words first, so that their glyphs are a few bars wide: the words fit
  // the Pocket PC's column.
  const scryva::testing::BarAlphabet hebrew{
      U"\u05D4\u05D3\u05D9\u05E0\u05DE\u05D0\u05D1\u05D2\u05EA "};
  // "alef bet gimel", "amiti", "ha-medina", each on a line that the Pocket PC's column holds.
  const std::vector<std::u32string> lines = {
      U"\u05D0\u05D1\u05D2 \u05D0\u05D1\u05D2", U"\u05D0\u05DE\u05D9\u05EA\u05D9",
      U"\u05D4\u05DE\u05D3\u05D9\u05E0\u05D4"};
  for (const NamedScreen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    testing::TempTree folder("rtl-letters-" + screen.name);
    const fs::path path = folder.Root() / "letter.pdf";
    std::ofstream(path, std::ios::binary) << scryva::testing::WriteRightToLeftBarPage(
        hebrew, lines, scryva::testing::RightToLeftDrawing::kLetterByLetterFromTheRight, 36);
    const ReflowRun run =
        RunInReflow(screen, path, "reflow_rtl_letters_" + screen.name,
                    {u"\u05D0\u05D1\u05D2", u"\u05D4\u05DE\u05D3\u05D9\u05E0\u05D4"});
    EXPECT_EQ(run.found, (std::vector<bool>{true, true}));
    // Glyphs of a word lie 6 to 8 pixels apart on both screens, words twice as far.
    EXPECT_EQ(scryva::testing::Utf8(ReadColumnWords(screen, run.column, hebrew, 12)),
              scryva::testing::Utf8(lines[0] + U" " + lines[1] + U" " + lines[2]));
  }
}

// A line of two Hebrew words placed letter by letter from the right, the words parted only by
// the room a space leaves, wider than the Pocket PC's column though each word fits it: the
// column wraps it between the words, and every word reads whole, on both screens.
TEST(ReflowBrokenLinesScenario, RightToLeftLettersOfALineTooWideWrapBetweenWords) {
  // Yod, he, mem first: their glyphs are a few bars wide, so the words' mean letter is less
  // than two and a half times a space's room, as in real fonts, and the room parts the words.
  const scryva::testing::BarAlphabet hebrew{U"\u05D9\u05D4\u05DE\u05D3\u05E0\u05D0\u05EA "};
  // "amiti ha-medina": 146 and 147 points at 44 points, 305 with the room between them.
  const std::u32string amiti = U"\u05D0\u05DE\u05D9\u05EA\u05D9";
  const std::u32string medina = U"\u05D4\u05DE\u05D3\u05D9\u05E0\u05D4";
  for (const NamedScreen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    testing::TempTree folder("rtl-letters-wrap-" + screen.name);
    const fs::path path = folder.Root() / "letter.pdf";
    std::ofstream(path, std::ios::binary) << scryva::testing::WriteRightToLeftBarPage(
        hebrew, {amiti + U" " + medina},
        scryva::testing::RightToLeftDrawing::kLetterByLetterFromTheRight, 44);
    const ReflowRun run = RunInReflow(screen, path, "reflow_rtl_letters_wrap_" + screen.name,
                                      {u"\u05D0\u05DE\u05D9\u05EA\u05D9 \u05D4"});
    EXPECT_EQ(run.found, (std::vector<bool>{true}));
    if (screen.device == Device::kPocketPC) {
      EXPECT_EQ(CountColumnLines(screen, run.column), 2);
    }
    EXPECT_EQ(scryva::testing::Utf8(ReadColumnWords(screen, run.column, hebrew, 14)),
              scryva::testing::Utf8(amiti + U" " + medina));
  }
}

}  // namespace
}  // namespace scryva::app
