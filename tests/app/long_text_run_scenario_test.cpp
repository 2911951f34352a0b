// A page of one long text run in the whole program on the Pocket PC, under the handheld's
// own memory budget: a TJ of 100,000 one-letter strings, each kerned, and a Tj of one string
// of 100,000 letters. The page draws as it does with a gigabyte to spare and Find finds the
// run's last word. The array's page once stayed blank on the handheld and Find failed on
// it: the recorded array took some sixty bytes a letter, beside the glyphs made from it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/dialog_support.h"
#include "tests/support/test_pdf_writer.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/document/viewer_document.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"

namespace scryva::app {
namespace {

using testing::AppDevice;
using testing::Device;
using testing::Entries;
namespace fs = std::filesystem;

constexpr size_t kRunLetters = 100'000;
constexpr uint64_t kGigabyte = uint64_t{1} << 30;

// Words and spaces, ending in a word found nowhere before it.
std::string RunLetters() {
  static const char* const kWords[] = {"lorem", "ipsum", "dolor", "sit", "amet", "elit"};
  std::string text;
  for (size_t i = 0; text.size() < kRunLetters - 7; ++i) text += std::string(kWords[i % 6]) + ' ';
  text.resize(kRunLetters - 7);
  return text + " needle";
}

// One line from the page's left edge out past its right edge, in one TJ (a string a letter
// and a small kern after each) or in one Tj.
std::string WriteLongRunPage(bool array) {
  const std::string letters = RunLetters();
  std::string content = "BT /F1 10 Tf 10 752 Td ";
  if (array) {
    content += '[';
    for (size_t i = 0; i < letters.size(); ++i) {
      content += '(';
      content += letters[i];
      content += ") -" + std::to_string(i % 7) + ' ';
    }
    content += "] TJ ET";
  } else {
    content += '(' + letters + ") Tj ET";
  }
  scryva::testing::TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                      "/Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>");
  writer.AddStream(4, "<< >>", content);
  writer.AddObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                      "/Encoding /WinAnsiEncoding >>");
  writer.SetTrailer("/Root 1 0 R");
  return writer.Finish();
}

// What the program showed: the page, and whether Find made a match of the last word.
struct LongRunSeen {
  std::vector<ui::ColorRef> page;
  bool found = false;
};

LongRunSeen ShowLongRunPage(const fs::path& pdf, std::optional<uint64_t> budget,
                            const std::string& shot) {
  ui::HeadlessWorld world;
  AppDevice device(world, Device::kPocketPC, 1, 16, true, Entries::kDocument);
  if (budget) device.SetBudget(*budget);
  LongRunSeen seen;
  device.Script("wait 3000\nshot " + shot + "\n");
  device.Step([&](ShellState& state) { seen.page = testing::ScreenPixels(state.system); });
  device.Step([](ShellState& state) { testing::FindNextWord(state, u"needle"); });
  device.Script("wait 3000\nshot " + shot + "_found\n");
  device.Step([&](ShellState& state) { seen.found = testing::MatchShown(state); });
  device.Run(u"\"" + testing::Utf16Path(pdf) + u"\"");
  return seen;
}

// Dark pixels in the band of the screen where the page's line lies, below its top edge.
size_t LineInk(const std::vector<ui::ColorRef>& pixels) {
  constexpr int32_t kWidth = 240;
  size_t ink = 0;
  for (int32_t y = 36; y < 56; ++y) {
    for (int32_t x = 32; x < 208; ++x) {
      const ui::ColorRef c = pixels[static_cast<size_t>(y * kWidth + x)];
      if ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 3 * 160) ++ink;
    }
  }
  return ink;
}

TEST(LongTextRunScenario, OneLongRunDrawsAndIsFoundUnderTheHandheldBudget) {
  for (const bool array : {true, false}) {
    const std::string kind = array ? "array" : "string";
    SCOPED_TRACE(kind);
    testing::TempTree folder("long-text-run-" + kind);
    const fs::path pdf = folder.Root() / "long-run.pdf";
    std::ofstream(pdf, std::ios::binary) << WriteLongRunPage(array);
    const LongRunSeen roomy = ShowLongRunPage(pdf, kGigabyte, "long_run_" + kind + "_1gb");
    const LongRunSeen handheld = ShowLongRunPage(pdf, std::nullopt, "long_run_" + kind);
    ASSERT_EQ(roomy.page.size(), 240u * 320u);
    ASSERT_EQ(handheld.page.size(), roomy.page.size());
    ASSERT_GT(LineInk(roomy.page), 0u);
    EXPECT_EQ(LineInk(handheld.page), LineInk(roomy.page)) << "the line is not drawn whole";
    EXPECT_TRUE(handheld.page == roomy.page) << "the page is not drawn as with a gigabyte";
    EXPECT_TRUE(roomy.found);
    EXPECT_TRUE(handheld.found) << "Find did not find the run's last word";
  }
}

}  // namespace
}  // namespace scryva::app
