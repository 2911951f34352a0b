// Lines of DrawText: breaks at spaces, and beside the characters of scripts written without
// them; never inside a surrogate pair, never before a closing mark.
#include <gtest/gtest.h>

#include <string>

#include "platform/fonts/font_service.h"
#include "platform/ui/dib.h"
#include "platform/ui/gdi.h"

namespace scryva::ui {
namespace {

struct WrapCase {
  const char16_t* text;
  int32_t width_in_em;  // the rectangle's width in ems of the 11-pixel font
  int lines;
};

class DrawTextWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(DrawTextWrap, BreaksWhereTheScriptAllows) {
  platform::FontService fonts;
  if (!fonts.HasFaces()) GTEST_SKIP() << "the font packages are not installed";
  std::unique_ptr<Dib> screen = Dib::Create(16, 240, 320, true);
  Gdi gdi(*screen, &fonts, 96);
  const Hdc dc = gdi.CreateScreenDC(Region(screen->Bounds()), {0, 0});
  const Hgdi font = gdi.CreateFontIndirect({-11, 400, false, 0x20, u"Tahoma"});
  gdi.SelectObject(dc, font);
  TextMetrics tm;
  ASSERT_TRUE(gdi.GetTextMetrics(dc, tm));
  const WrapCase& c = GetParam();
  Rect r{0, 0, c.width_in_em * 11, 0};
  const int height = gdi.DrawText(dc, c.text, r, DT_LEFT | DT_CALCRECT);
  EXPECT_EQ(height, c.lines * tm.height);
  if (c.lines > 1) {
    EXPECT_LE(r.Width(), c.width_in_em * 11);
  }
  gdi.DeleteDC(dc);
  gdi.DeleteObject(font);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawTextWrap,
    ::testing::Values(
        WrapCase{u"one two three four five six", 6, 3},
        // Eleven Japanese characters in a rectangle of five: three lines, and the question
        // mark stays with the character before it.
        WrapCase{u"\u3053\u306E\u6587\u66F8\u3092\u9589\u3058\u307E\u3059\u304B\uFF1F", 5, 3},
        // A word longer than the rectangle stays whole.
        WrapCase{u"abcdefghijklmnopqrstuvwxyz", 3, 1}));

// With DT_EDITCONTROL, as a static draws its text, a word wider than the rectangle breaks
// between its characters instead of passing the right edge, and the words after it wrap.
TEST(DrawTextEditControl, AWordWiderThanTheRectangleBreaksBetweenItsCharacters) {
  platform::FontService fonts;
  if (!fonts.HasFaces()) GTEST_SKIP() << "the font packages are not installed";
  std::unique_ptr<Dib> screen = Dib::Create(16, 240, 320, true);
  Gdi gdi(*screen, &fonts, 96);
  const Hdc dc = gdi.CreateScreenDC(Region(screen->Bounds()), {0, 0});
  const Hgdi font = gdi.CreateFontIndirect({-11, 400, false, 0x20, u"Tahoma"});
  gdi.SelectObject(dc, font);
  TextMetrics tm;
  ASSERT_TRUE(gdi.GetTextMetrics(dc, tm));
  const int32_t width = 3 * 11;
  for (const char16_t* text : {u"abcdefghijklmnopqrstuvwxyz", u"abcdefghijklmnopqrstuvwxyz a b",
                               u"S\u00E4kerhetshanteraren st\u00F6ds inte"}) {
    Rect whole{0, 0, width, 0};
    gdi.DrawText(dc, text, whole, DT_LEFT | DT_CALCRECT);
    Rect broken{0, 0, width, 0};
    const int height = gdi.DrawText(dc, text, broken, DT_LEFT | DT_EDITCONTROL | DT_CALCRECT);
    EXPECT_GT(whole.Width(), width);
    EXPECT_LE(broken.Width(), width);
    EXPECT_GE(height, 3 * tm.height);
  }
  gdi.DeleteDC(dc);
  gdi.DeleteObject(font);
}

// A label squeezed past nothing (a check box narrower than its square) still ends: a line
// emptied by the breaks is not wider than a rectangle of no width.
TEST(DrawTextEditControl, ARectangleOfNegativeWidthStillEnds) {
  platform::FontService fonts;
  if (!fonts.HasFaces()) GTEST_SKIP() << "the font packages are not installed";
  std::unique_ptr<Dib> screen = Dib::Create(16, 240, 320, true);
  Gdi gdi(*screen, &fonts, 96);
  const Hdc dc = gdi.CreateScreenDC(Region(screen->Bounds()), {0, 0});
  const Hgdi font = gdi.CreateFontIndirect({-11, 400, false, 0x20, u"Tahoma"});
  gdi.SelectObject(dc, font);
  TextMetrics tm;
  ASSERT_TRUE(gdi.GetTextMetrics(dc, tm));
  for (const char16_t* text : {u"", u"ab cd", u"a\nb"}) {
    Rect rect{20, 0, 10, 0};
    const int height = gdi.DrawText(dc, text, rect, DT_LEFT | DT_EDITCONTROL | DT_CALCRECT);
    // No more lines than one a unit, and one more for the line feed's.
    const auto units = static_cast<int>(std::u16string(text).size());
    EXPECT_LE(height, (units + 1) * tm.height) << "text of " << units << " units";
    Rect drawn{20, 0, 10, 100};
    gdi.DrawText(dc, text, drawn, DT_LEFT | DT_EDITCONTROL);
  }
  gdi.DeleteDC(dc);
  gdi.DeleteObject(font);
}

}  // namespace
}  // namespace scryva::ui
