// Edits: what typing, keys and the selection messages do to the text, the caret and the
// selection, and which keys an edit wants.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/controls/edit_text.h"
#include "tests/platform/ui/controls/control_panel.h"

namespace scryva::ui {
namespace {

using namespace testing;

class EditTest : public ::testing::Test {
 protected:
  EditTest()
      : device_(world_, ScreenInfo{240, 320, 96, 32}, 1, &fonts_), panel_(device_.System(), log_) {
    device_.RunUntilIdle();
    log_.lines.clear();
  }

  WindowSystem& Ws() { return device_.System(); }
  std::u16string Text(PanelId id) {
    char16_t buffer[1024];
    const int n = Ws().GetWindowText(panel_.Get(id), buffer, 1024);
    return std::u16string(buffer, static_cast<size_t>(n));
  }
  std::pair<uint32_t, uint32_t> Sel(PanelId id) {
    uint32_t start = 99, end = 99;
    Ws().SendMessage(panel_.Get(id), EM_GETSEL, reinterpret_cast<uintptr_t>(&start),
                     reinterpret_cast<intptr_t>(&end));
    return {start, end};
  }
  void Type(std::u16string_view text) {
    for (const char16_t c : text) Ws().InjectChar(c);
    device_.RunUntilIdle();
  }
  // Shift is held until the key has been handled.
  void Press(uint32_t key, bool shift = false) {
    if (shift) Ws().InjectKey(VK_SHIFT, true, false);
    Ws().InjectKey(key, true, false);
    Ws().InjectKey(key, false, false);
    device_.RunUntilIdle();
    if (shift) Ws().InjectKey(VK_SHIFT, false, false);
    device_.RunUntilIdle();
  }
  void Focus(PanelId id) {
    Ws().SetFocus(panel_.Get(id));
    device_.RunUntilIdle();
  }

  platform::FontService fonts_;
  HeadlessWorld world_;
  HeadlessDevice device_;
  PanelLog log_;
  ControlPanel panel_;
};

TEST_F(EditTest, SelectAllThenTypingReplacesEverything) {
  Focus(kEdit);
  Ws().SendMessage(panel_.Get(kEdit), EM_SETSEL, 4096, 0);
  EXPECT_EQ(Sel(kEdit), std::make_pair(0u, 11u));
  Type(u"new");
  EXPECT_EQ(Text(kEdit), u"new");
  EXPECT_EQ(Sel(kEdit), std::make_pair(3u, 3u));
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"command 104 256", "command 104 768",
                                                  "command 104 768", "command 104 768"}));
}

// An owner that selects the text as the edit gets the focus keeps that selection when a tap
// brought the focus; a tap in the focused edit puts the caret where it lands, and without
// such an owner the first tap does too.
TEST_F(EditTest, ATapThatBringsTheFocusKeepsTheSelectionTheOwnerMadeForIt) {
  Rect box;
  Ws().GetWindowRect(panel_.Get(kEdit), box);
  const Point left{box.left + 4, (box.top + box.bottom) / 2};
  const auto tap = [&](Point at) {
    Ws().InjectPen(WindowSystem::PenAction::kDown, at);
    Ws().InjectPen(WindowSystem::PenAction::kUp, at);
    device_.RunUntilIdle();
  };
  log_.select_on_focus = true;
  tap(left);
  EXPECT_EQ(Ws().GetFocus(), panel_.Get(kEdit));
  EXPECT_EQ(Sel(kEdit), std::make_pair(0u, 11u));
  tap(left);
  EXPECT_EQ(Sel(kEdit), std::make_pair(0u, 0u));
  // Away and back without the owner's selection: the tap places the caret.
  Focus(kPush);
  log_.select_on_focus = false;
  tap(left);
  EXPECT_EQ(Sel(kEdit), std::make_pair(0u, 0u));
}

TEST_F(EditTest, SetSelectionIsClampedInEitherOrderWithTheCaretAtTheSecond) {
  struct Case {
    intptr_t a, b;
    uint32_t start, end;
  };
  for (const Case c : {Case{2, 5, 2, 5}, Case{5, 2, 2, 5}, Case{4096, 0, 0, 11}, Case{0, -1, 0, 11},
                       Case{3, 3, 3, 3}, Case{-1, 0, 3, 3}, Case{100, 200, 11, 11}}) {
    Ws().SendMessage(panel_.Get(kEdit), EM_SETSEL, static_cast<uintptr_t>(c.a), c.b);
    EXPECT_EQ(Sel(kEdit), std::make_pair(c.start, c.end)) << c.a << " " << c.b;
  }
  // The caret sits at the second: Shift+Right from (5, 2) extends from 2 toward the end.
  Focus(kEdit);
  Ws().SendMessage(panel_.Get(kEdit), EM_SETSEL, 5, 2);
  Press(VK_RIGHT, true);
  EXPECT_EQ(Sel(kEdit), std::make_pair(3u, 5u));
  Press(VK_LEFT);
  EXPECT_EQ(Sel(kEdit), std::make_pair(3u, 3u));
}

TEST_F(EditTest, NumberEditTakesOnlyAsciiDigits) {
  Focus(kNumber);
  Ws().SendMessage(panel_.Get(kNumber), EM_SETSEL, 4096, 0);
  Type(u"a7\u0663-9");
  EXPECT_EQ(Text(kNumber), u"79");
}

TEST_F(EditTest, PasswordShowsStarsAndReturnsItsText) {
  Focus(kPassword);
  Ws().SendMessage(panel_.Get(kPassword), EM_SETSEL, 4096, 4096);
  Type(u"!\U0001F600");
  EXPECT_EQ(Text(kPassword), u"secret!\U0001F600");
  // Eight code points look exactly like eight stars typed into a plain edit of that width.
  Ws().SetWindowText(panel_.Get(kEdit), u"********");
  Focus(kNumber);
  Rect password, plain;
  Ws().GetWindowRect(panel_.Get(kPassword), password);
  Ws().GetWindowRect(panel_.Get(kEdit), plain);
  ASSERT_EQ(password.Width(), plain.Width());
  int differ = 0, ink = 0;
  for (int32_t y = 1; y < password.Height() - 1; ++y) {
    for (int32_t x = 1; x < password.Width() - 1; ++x) {
      const ColorRef a = Ws().Screen().GetPixel(password.left + x, password.top + y);
      differ += a != Ws().Screen().GetPixel(plain.left + x, plain.top + y);
      ink += a != kWindowColor;
    }
  }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(ink, 16);
}

TEST_F(EditTest, SurrogatePairsStayWhole) {
  Focus(kEdit);
  Ws().SetWindowText(panel_.Get(kEdit), u"a\U0001F600b");
  Ws().SendMessage(panel_.Get(kEdit), EM_SETSEL, 2, 2);  // inside the pair: snaps before it
  EXPECT_EQ(Sel(kEdit), std::make_pair(1u, 1u));
  Press(VK_RIGHT);
  EXPECT_EQ(Sel(kEdit), std::make_pair(3u, 3u));
  Press(VK_BACK);
  EXPECT_EQ(Text(kEdit), u"ab");
  // A limit that leaves room for one unit refuses a pair rather than cutting it.
  Ws().SendMessage(panel_.Get(kEdit), EM_LIMITTEXT, 3, 0);
  Ws().SendMessage(panel_.Get(kEdit), EM_SETSEL, 4096, 4096);
  Ws().SendMessage(panel_.Get(kEdit), EM_REPLACESEL, 0, reinterpret_cast<intptr_t>(u"x"));
  log_.lines.clear();
  Type(u"yz");
  EXPECT_EQ(Text(kEdit), u"abx");
  EXPECT_EQ(log_.lines.front(), "command 104 1281");  // the limit was reached
}

TEST_F(EditTest, ReadOnlyTextWrapsScrollsAndRefusesTyping) {
  std::u16string text;
  while (text.size() < 600) text += u"word ";
  Ws().SetWindowText(panel_.Get(kAbout), text);
  Focus(kAbout);
  Type(u"x");
  Press(VK_BACK);
  EXPECT_EQ(Text(kAbout), text);
  const intptr_t lines = Ws().SendMessage(panel_.Get(kAbout), EM_GETLINECOUNT);
  EXPECT_GT(lines, 10);
  EXPECT_EQ(Ws().SendMessage(panel_.Get(kAbout), EM_GETFIRSTVISIBLELINE), 0);
  for (int i = 0; i < 40; ++i) Ws().InjectKey(VK_DOWN, true, i > 0);
  Ws().InjectKey(VK_DOWN, false, false);
  device_.RunUntilIdle();
  EXPECT_GT(Ws().SendMessage(panel_.Get(kAbout), EM_GETFIRSTVISIBLELINE), 0);
  ScrollInfo info;
  ASSERT_TRUE(Ws().GetScrollInfo(panel_.Get(kAbout), SB_VERT, info));
  EXPECT_EQ(info.max, lines - 1);
  EXPECT_EQ(info.pos, Ws().SendMessage(panel_.Get(kAbout), EM_GETFIRSTVISIBLELINE));
}

TEST_F(EditTest, ManyLinesThatScrollSidewaysBreakOnlyAtLineBreaks) {
  struct Case {
    uint32_t style;
    const char16_t* text;
    intptr_t lines;
  };
  const Case cases[] = {
      {ES_MULTILINE | ES_CENTER, u"50000/50000", 2},
      {ES_MULTILINE | ES_CENTER | ES_AUTOHSCROLL, u"50000/50000", 1},
      {ES_MULTILINE | ES_AUTOHSCROLL, u"one two three four five\r\nsix", 2},
  };
  for (const Case& c : cases) {
    const Hwnd edit = Ws().CreateWindow(kEditClass, nullptr, WS_CHILD | WS_VISIBLE | c.style,
                                        {0, 0, 45, 17}, panel_.Window(), 300);
    Ws().SetWindowText(edit, c.text);
    EXPECT_EQ(Ws().SendMessage(edit, EM_GETLINECOUNT), c.lines) << c.style;
    // Where the text goes: inside the client area, less the margins.
    Rect area;
    Ws().SendMessage(edit, EM_GETRECT, 0, reinterpret_cast<intptr_t>(&area));
    EXPECT_GT(area.left, 0) << c.style;
    EXPECT_LT(area.right, 45) << c.style;
    EXPECT_GT(area.Width(), 30) << c.style;
    Ws().DestroyWindow(edit);
  }
}

TEST_F(EditTest, EnterIsWantedOnlyByManyLinesThatAskForIt) {
  struct Case {
    uint32_t style;
    bool wants_enter;
  };
  for (const Case c : {Case{0, false}, Case{ES_MULTILINE, false}, Case{ES_WANTRETURN, false},
                       Case{ES_MULTILINE | ES_WANTRETURN, true}}) {
    const Hwnd edit = Ws().CreateWindow(kEditClass, nullptr, WS_CHILD | c.style, {0, 0, 50, 20},
                                        panel_.Window(), 300);
    const intptr_t code = Ws().SendMessage(edit, WM_GETDLGCODE, VK_RETURN, 0);
    EXPECT_EQ((code & DLGC_WANTALLKEYS) != 0, c.wants_enter) << c.style;
    EXPECT_NE(code & DLGC_WANTCHARS, 0);
    Ws().DestroyWindow(edit);
  }
}

TEST(EditTextTest, WrapsAfterSpacesAndInsideLongWords) {
  struct Case {
    std::u16string text;
    int32_t width;
    std::vector<std::pair<size_t, size_t>> lines;
  };
  // Every unit is 10 pixels wide, line breaks none.
  for (const Case& c :
       {Case{u"aa bb cc", 40, {{0, 3}, {3, 6}, {6, 8}}},
        Case{u"abcdefgh", 30, {{0, 3}, {3, 6}, {6, 8}}},
        Case{u"ab\r\ncd\ne", 100, {{0, 2}, {4, 6}, {7, 8}}}, Case{u"", 10, {{0, 0}}},
        Case{u"a\U0001F600b", 10, {{0, 1}, {1, 3}, {3, 4}}},
        Case{u"abc", 0, {{0, 1}, {1, 2}, {2, 3}}}}) {
    std::vector<int32_t> x(c.text.size() + 1, 0);
    for (size_t i = 0; i < c.text.size(); ++i) {
      const bool breaks = c.text[i] == u'\r' || c.text[i] == u'\n';
      const bool low = c.text[i] >= 0xDC00 && c.text[i] <= 0xDFFF;
      x[i + 1] = x[i] + (breaks || low ? 0 : 10);
    }
    std::vector<std::pair<size_t, size_t>> got;
    for (const EditLine& l : WrapLines(c.text, x, c.width)) got.emplace_back(l.start, l.end);
    EXPECT_EQ(got, c.lines);
  }
}

}  // namespace
}  // namespace scryva::ui
