// Find over pages whose text a reader types differently from how it is drawn (a TeX Type 3
// font, Arabic in an Identity-H TrueType font, Hebrew drawn left to right, Chinese one
// ideograph at a time): a word typed in logical order is found and outlined on the rendered
// page, in one line and over the whole word, also where its glyphs are read back to front. Each outlined screen is written to the build's screens directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/search/text_search_job.h"
#include "tests/document/text/script_text_fixture.h"
#include "tests/viewer/support/command_view_fixture.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/menus/menu_tree.h"
#include "viewer/paint/content_page_slot_renderer.h"
#include "viewer/search/text_search.h"

namespace scryva::testing {
namespace {

class ScriptFindTest : public CommandViewTest {
 protected:
  void SetUp() override {
    CommandViewTest::SetUp();
    slot_renderer_ = &content_;
  }
  std::vector<uint32_t> ScreenPixels() { return WindowWords(Screen()); }
  ContentPageSlotRenderer content_{host_};
};

TEST_F(ScriptFindTest, AWordTypedInLogicalOrderIsOutlined) {
  const std::vector<uint16_t> arabic = {0x0627, 0x0633, 0x0644, 0x0645};
  const std::vector<uint16_t> chinese = {0x4E2D, 0x6587, 0x5B57, 0x672C};
  const struct {
    const char* name;
    std::string bytes;
    std::u16string word;
    // The outline spans at least this many pixels: the whole word drawn, at the fitted zoom.
    int32_t least_width;
  } cases[] = {
      {"tex_type3", WriteTexType3Page("BT /F1 24 Tf 20 120 Td (dne) Tj 0 -40 Td (ABx) Tj ET"),
       u"fine", 20},
      // Drawn: meem, alef, lam, seen.
      {"arabic", WriteCidTrueTypePage(arabic, "BT /F1 24 Tf 20 120 Td <0004000100030002> Tj ET"),
       u"\u0633\u0644\u0627\u0645", 45},
      // Two words drawn from the left, one per operation: "salam al" read from the right.
      {"arabic_words", WriteCidTrueTypePage(arabic, "BT /F1 24 Tf 20 120 Td <00030001> Tj 60 0 Td "
                                                    "<0004000100030002> Tj ET"),
       u"\u0633\u0644\u0627\u0645 \u0627\u0644", 80},
      // Drawn: final mem, vav, lamed, shin, as one kerned TJ array.
      {"hebrew", WriteHebrewPage("BT /F1 24 Tf 20 120 Td [(2024) -300 (D) -40 (CBA)] TJ ET"),
       u"\u05E9\u05DC\u05D5\u05DD", 30},
      {"chinese", WriteCidTrueTypePage(chinese, "BT /F1 24 Tf 20 120 Td <0001> Tj 30 0 Td <0002> "
                                                "Tj 30 0 Td <0004> Tj ET"),
       u"\u4E2D\u6587\u672C", 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunInEngine(Engine(), [&] { BuildMenuTree(Session()); });
    ShowFile(c.bytes);
    const std::vector<uint32_t> plain = ScreenPixels();
    Session().search_string = c.word;
    Session().find_backwards = false;
    Session().search_changed = true;
    ViewerCommand(Context(), kCommandFindNext);
    host_.FireTimersUntil([&] { return document_->Highlight().has_value(); });
    Settle();
    ASSERT_TRUE(document_->Highlight().has_value());
    host_.WritePng(Window(), ScreenPath(std::string("script_find_") + c.name + ".png"));
    // The outline: pixels of one line changed, no more than a word's width.
    const std::vector<uint32_t> outlined = ScreenPixels();
    ASSERT_EQ(outlined.size(), plain.size());
    const int32_t width = Screen().Framebuffer().Pixels()->width;
    int32_t changed = 0, top = 1 << 30, bottom = -1, left = 1 << 30, right = -1;
    for (size_t i = 0; i < plain.size(); ++i) {
      if (plain[i] == outlined[i]) continue;
      ++changed;
      const int32_t x = static_cast<int32_t>(i) % width;
      const int32_t y = static_cast<int32_t>(i) / width;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
    EXPECT_GT(changed, 20);
    EXPECT_LT(bottom - top, 20);
    EXPECT_GE(right - left, c.least_width);
    EXPECT_LT(right - left, width / 2);
    ViewerCommand(Context(), kCommandCancelSearch);
    RunInEngine(Engine(), [&] { ClearSessionHighlight(Session()); });
    Settle();
  }
}

}  // namespace
}  // namespace scryva::testing
