// Paging in reflow through a file that mixes upright pages with pages turned by /Rotate 90,
// 180 and 270 and a page whose text reads upward, in the whole program on the desktop's screen
// (573 x 764) and on the Pocket PC: Next Page goes to each following page and Previous Page
// back, the page field following, and every page shows its text.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

struct PagingScreen {
  std::string name;
  ui::Size size;
};

// Each page's /Rotate; the page of 360 has upright paper and text that reads upward.
constexpr int kTurns[] = {0, 0, 90, 360, 270, 180, 0};
constexpr int kMixedPages = sizeof kTurns / sizeof kTurns[0];

std::string PageText(int page, int turn) {
  std::string content;
  for (int line = 0; line < 8; ++line) {
    const std::string text = "Page " + std::to_string(page + 1) + " line " +
                             std::to_string(line + 1) + " of a text that runs on";
    if (turn == 360) {
      content += "BT /F1 18 Tf 0 1 -1 0 " + std::to_string(200 + 24 * line) + " 100 Tm (" + text +
                 ") Tj ET\n";
    } else {
      content += "BT /F1 18 Tf 72 " + std::to_string(700 - 24 * line) + " Td (" + text +
                 ") Tj ET\n";
    }
  }
  return content;
}

std::u16string WriteMixedFile(const testing::TempTree& folder) {
  scryva::testing::TestPdfWriter writer;
  std::string kids;
  for (int i = 0; i < kMixedPages; ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kMixedPages) +
                          " >>");
  writer.AddObject(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                      "/Encoding /WinAnsiEncoding >>");
  for (int i = 0; i < kMixedPages; ++i) {
    const std::string rotate =
        kTurns[i] % 360 != 0 ? " /Rotate " + std::to_string(kTurns[i]) : std::string();
    writer.AddObject(10 + 2 * i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" +
                                     rotate + " /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                                     std::to_string(11 + 2 * i) + " 0 R >>");
    writer.AddStream(11 + 2 * i, "<< >>", PageText(i, kTurns[i]));
  }
  const fs::path path = folder.Root() / "mixed.pdf";
  writer.SetTrailer("/Root 1 0 R");
  std::ofstream(path, std::ios::binary) << writer.Finish();
  return u"\"" + testing::Utf16Path(path) + u"\"";
}

// What the reader sees after a step: the page the field names, and the dark pixels of the
// screen's middle (bars and menus lie above and below it), where the reflowed text stands.
struct ReflowStep {
  int32_t field = -2;
  size_t dark = 0;
};

// Dark pixels between the title bar and the bars at the bottom, leaving out columns and
// rows that are mostly dark: the dashed lines between pages are not text.
size_t DarkMiddlePixels(const ui::Dib& screen) {
  const int32_t top = 28;
  const int32_t bottom = screen.Height() - 56;
  const int32_t width = screen.Width();
  const auto dark_at = [&](int32_t x, int32_t y) {
    const uint8_t* p = screen.Bits() + screen.Stride() * static_cast<size_t>(y) + 4 * size_t(x);
    return p[0] + p[1] + p[2] < 3 * 100;
  };
  std::vector<int32_t> in_column(static_cast<size_t>(width), 0);
  std::vector<int32_t> in_row(static_cast<size_t>(bottom - top), 0);
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (!dark_at(x, y)) continue;
      ++in_column[static_cast<size_t>(x)];
      ++in_row[static_cast<size_t>(y - top)];
    }
  }
  size_t dark = 0;
  for (int32_t y = top; y < bottom; ++y) {
    if (in_row[static_cast<size_t>(y - top)] * 5 > width * 2) continue;
    for (int32_t x = 0; x < width; ++x) {
      if (in_column[static_cast<size_t>(x)] * 5 > (bottom - top) * 2) continue;
      dark += dark_at(x, y);
    }
  }
  return dark;
}

void ChooseCommand(AppDevice& device, uint32_t command) {
  device.Step([command](ShellState& state) { ViewerCommand(*state.context, command); });
  device.Script("wait 1500\n");
}

// Next through the mixed file from its first page in reflow, then Previous back to it.
void PageThroughMixedFile(const PagingScreen& screen) {
  testing::TempTree folder("reflow-turned-" + screen.name);
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC, 1, 32, true, Entries::kDocument, screen.size);
  std::vector<ReflowStep> seen;
  const auto read = [&](const std::string& shot) {
    device.Script("shot reflow_turned_" + screen.name + "_" + shot + "\n");
    device.Step([&](ShellState& state) {
      seen.push_back(
          {state.context->Session().shown_page, DarkMiddlePixels(device.System().Screen())});
    });
  };
  device.Script("wait 3000\n");
  ChooseCommand(device, kCommandReflow);
  read("1");
  for (int page = 2; page <= kMixedPages; ++page) {
    ChooseCommand(device, kCommandNextPage);
    read(std::to_string(page));
  }
  for (int page = kMixedPages - 1; page >= 1; --page) {
    ChooseCommand(device, kCommandPreviousPage);
    read("back_" + std::to_string(page));
  }
  device.Run(WriteMixedFile(folder));
  ASSERT_EQ(seen.size(), size_t{2 * kMixedPages - 1}) << screen.name;
  for (size_t i = 0; i < seen.size(); ++i) {
    const auto step = static_cast<int32_t>(i);
    const int32_t page = step < kMixedPages ? step : 2 * (kMixedPages - 1) - step;
    EXPECT_EQ(seen[i].field, page) << screen.name << ", step " << i;
    // Eight lines of 18-point text leave thousands of dark pixels; a blank view none.
    EXPECT_GT(seen[i].dark, 1500u) << screen.name << ", step " << i << ", page " << page + 1;
  }
}

TEST(ReflowTurnedPagesScenario, OnTheDesktopNextAndPreviousGoThroughEveryPage) {
  PageThroughMixedFile({"desktop", {573, 764}});
}

TEST(ReflowTurnedPagesScenario, OnThePocketPCNextAndPreviousGoThroughEveryPage) {
  PageThroughMixedFile({"ppc", {}});
}

}  // namespace
}  // namespace scryva::app
