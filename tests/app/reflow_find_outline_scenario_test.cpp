// Find in the reflow view, in the whole program on the desktop's screen (573 x 764) and the
// Pocket PC: Find and Find Next outline each match where the column shows it, over the whole
// word, also where the word begins a line of the column while its operation began on the line
// above. Each outlined screen is written to the screens directory.

#include <gtest/gtest.h>

#include <algorithm>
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

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;
using testing::Entries;
using testing::NamedScreen;
namespace fs = std::filesystem;

const NamedScreen kFindScreens[] = {{"desktop", Device::kPocketPC, {573, 764}},
                                    {"ppc", Device::kPocketPC, {}}};

// Lines of the page, each one operation, that the column breaks: of their matches, some
// begin a line of the column after their operation began further right on the line above and
// ends further left on their own line.
constexpr int kMatches = 7;
std::string OraclePage() {
  return scryva::testing::WriteSearchDocument(
      {scryva::testing::Line("Ask the oracle and the old oracle answers, then a third oracle "
                             "nods", 700) +
       scryva::testing::Line("as every oracle does; the fifth oracle waits and the last oracle "
                             "sleeps", 680) +
       scryva::testing::Line("and then an oracle wakes", 660)});
}

// A 32-bit screen as seen: dark pixels (ink) and the pixels that differ from another screen.
struct Screen {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> bytes;
  size_t stride = 0;
  const uint8_t* At(int32_t x, int32_t y) const {
    return bytes.data() + stride * static_cast<size_t>(y) + 4 * static_cast<size_t>(x);
  }
  bool Dark(int32_t x, int32_t y) const {
    const uint8_t* p = At(x, y);
    return p[0] + p[1] + p[2] < 3 * 128;
  }
  bool Differs(const Screen& other, int32_t x, int32_t y) const {
    return !std::equal(At(x, y), At(x, y) + 3, other.At(x, y));
  }
};

Screen ReadScreen(AppDevice& device) {
  const ui::Dib& dib = device.System().Screen();
  Screen s;
  s.width = dib.Width();
  s.height = dib.Height();
  s.stride = dib.Stride();
  for (int32_t y = 0; y < s.height; ++y) {
    const uint8_t* row = dib.Row(y);
    s.bytes.insert(s.bytes.end(), row, row + s.stride);
  }
  return s;
}

struct Box {
  int32_t x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool Empty() const { return x1 < x0; }
};

// What one outline covers and the word under it: the ink of the plain screen in the outline's
// rows that reaches into the outline, grown by columns of ink at most two pixels apart.
struct Outlined {
  Box outline;
  int32_t word_x0 = 0, word_x1 = -1;
  bool ink_left_of_word = false;
};

Outlined Measure(const Screen& plain, const Screen& outlined) {
  Outlined m;
  Box& b = m.outline;
  for (int32_t y = 0; y < plain.height; ++y) {
    for (int32_t x = 0; x < plain.width; ++x) {
      if (!plain.Differs(outlined, x, y)) continue;
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
    }
  }
  if (b.Empty()) return m;
  const auto ink_column = [&](int32_t x) {
    for (int32_t y = b.y0; y <= b.y1; ++y) {
      if (plain.Dark(x, y)) return true;
    }
    return false;
  };
  int32_t first = -1;
  for (int32_t x = b.x0; x <= b.x1 && first < 0; ++x) {
    if (ink_column(x)) first = x;
  }
  if (first < 0) return m;
  m.word_x0 = first;
  m.word_x1 = first;
  for (int32_t gap = 0, x = first - 1; x >= 0 && gap <= 2; --x) {
    gap = ink_column(x) ? 0 : gap + 1;
    if (gap == 0) m.word_x0 = x;
  }
  for (int32_t gap = 0, x = first + 1; x < plain.width && gap <= 2; ++x) {
    gap = ink_column(x) ? 0 : gap + 1;
    if (gap == 0) m.word_x1 = x;
  }
  // The column's other ink on the word's rows, left of it: none when the word begins its line.
  for (int32_t x = m.word_x0 - 3; x >= 0 && !m.ink_left_of_word; --x) {
    for (int32_t y = b.y0 + 2; y <= b.y1 - 2 && !m.ink_left_of_word; ++y) {
      m.ink_left_of_word = plain.Dark(x, y);
    }
  }
  return m;
}

TEST(ReflowFindOutlineScenario, EveryMatchIsOutlinedOverItsWord) {
  for (const NamedScreen& screen : kFindScreens) {
    SCOPED_TRACE(screen.name);
    testing::TempTree folder("reflow-find-" + screen.name);
    const fs::path path = folder.Root() / "oracle.pdf";
    std::ofstream(path, std::ios::binary) << OraclePage();
    ui::HeadlessWorld world;
    AppDevice device(world, screen.device, 1, 32, true, Entries::kDocument, screen.size);
    Screen plain;
    std::vector<Screen> outlined;
    device.Script("wait 3000\n");
    device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandReflow); });
    device.Script("wait 3000\n");
    device.Step([&](ShellState& state) {
      plain = ReadScreen(device);
      ViewerSession& session = state.context->Session();
      session.search_string = u"oracle";
      session.find_backwards = false;
      session.search_changed = true;
    });
    for (int i = 0; i < kMatches; ++i) {
      device.Step([](ShellState& state) { ViewerCommand(*state.context, kCommandFindNext); });
      device.Script("wait 1500\nshot reflow_find_" + screen.name + "_" + std::to_string(i + 1) +
                    "\n");
      device.Step([&](ShellState&) { outlined.push_back(ReadScreen(device)); });
    }
    device.Run(u"\"" + testing::Utf16Path(path) + u"\"");
    ASSERT_EQ(outlined.size(), static_cast<size_t>(kMatches));
    int line_starts = 0;
    for (int i = 0; i < kMatches; ++i) {
      SCOPED_TRACE("match " + std::to_string(i + 1));
      const Outlined m = Measure(plain, outlined[static_cast<size_t>(i)]);
      ASSERT_FALSE(m.outline.Empty());
      ASSERT_LE(m.word_x0, m.word_x1) << "no ink under the outline";
      // The outline spans the word: from its first ink column to its last, one line high.
      EXPECT_LE(m.outline.x0, m.word_x0);
      EXPECT_GE(m.outline.x1, m.word_x1);
      EXPECT_LT(m.outline.x1 - m.outline.x0, 2 * (m.word_x1 - m.word_x0 + 1) + 8);
      EXPECT_LT(m.outline.y1 - m.outline.y0, 40);
      if (!m.ink_left_of_word) ++line_starts;
    }
    // The text breaks before some match: the case that matters is met.
    EXPECT_GE(line_starts, 1);
  }
}

}  // namespace
}  // namespace scryva::app
