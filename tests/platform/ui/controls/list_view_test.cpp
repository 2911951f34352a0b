// The list view in report mode: columns measured in its font, items and sub-items, one
// selection made on pen-down, NM_CLICK on pen-up and NM_RETURN, and its screens.
#include "platform/ui/controls/list_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls/controls.h"
#include "tests/platform/ui/headless_device.h"

namespace scryva::ui {
namespace {

using testing::HeadlessDevice;

struct ListLog {
  std::vector<std::string> lines;
};

intptr_t OwnerProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  auto* log = static_cast<ListLog*>(ws.GetUserData(hwnd));
  if (msg.id == WM_NOTIFY && log) {
    const auto* nm = reinterpret_cast<const NmListView*>(msg.lParam);
    if (nm->hdr.code == LVN_ITEMCHANGED) {
      log->lines.push_back("changed " + std::to_string(nm->iItem) + " " +
                           std::to_string(nm->uNewState));
    } else if (nm->hdr.code == NM_CLICK) {
      log->lines.push_back("click " + std::to_string(nm->iItem));
    } else if (nm->hdr.code == NM_RETURN) {
      log->lines.push_back("return " + std::to_string(nm->iItem));
    }
    return 0;
  }
  return ws.DefWindowProc(hwnd, msg);
}

class ListFixture {
 public:
  ListFixture(WindowSystem& ws, ListLog& log) : ws_(ws) {
    InitCommonControls(ws);
    WindowClass cls;
    cls.name = u"Owner";
    cls.proc = OwnerProc;
    ws.RegisterClass(cls);
    s_ = ws.GetBackend().Screen().dpi / 96;
    owner_ = ws.CreateWindow(u"Owner", nullptr, WS_VISIBLE | WS_CLIPCHILDREN,
                             {0, 0, 240 * s_, 320 * s_}, {});
    ws.SetUserData(owner_, &log);
    list_ = ws.CreateWindow(kListViewClass, nullptr,
                            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LVS_REPORT |
                                LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                            {4 * s_, 20 * s_, 236 * s_, 200 * s_}, owner_, 1010);
    const char16_t* headings[] = {u"Name", u"Folder", u"Date"};
    for (int c = 0; c < 3; ++c) {
      std::u16string heading = headings[c];
      LvColumn column;
      column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
      column.cx = (c == 1 ? 90 : 75) * s_;
      column.pszText = heading.data();
      column.iSubItem = c;
      ws.SendMessage(list_, LVM_INSERTCOLUMN, static_cast<uintptr_t>(c),
                     reinterpret_cast<intptr_t>(&column));
    }
    const char16_t* names[][3] = {{u"report.pdf", u"/home/ann/", u"2026-12-01"},
                                  {u"manual.pdf", u"/home/ann/docs/", u"2026-11-20"},
                                  {u"map.pdf", u"/tmp/", u"2026-10-02"}};
    for (int i = 0; i < 3; ++i) {
      std::u16string name = names[i][0];
      LvItem item;
      item.mask = LVIF_TEXT;
      item.iItem = i == 2 ? 7 : i;  // past the end appends
      item.pszText = name.data();
      const int at = static_cast<int>(
          ws.SendMessage(list_, LVM_INSERTITEM, 0, reinterpret_cast<intptr_t>(&item)));
      EXPECT_EQ(at, i);
      for (int sub = 1; sub < 3; ++sub) {
        std::u16string text = names[i][sub];
        LvItem set;
        set.iSubItem = sub;
        set.pszText = text.data();
        ws.SendMessage(list_, LVM_SETITEMTEXT, static_cast<uintptr_t>(at),
                       reinterpret_cast<intptr_t>(&set));
      }
    }
  }
  Hwnd List() const { return list_; }
  // The screen point in the middle of row `row`'s first column.
  Point Row(int row) const {
    Rect r;
    ws_.GetWindowRect(list_, r);
    const intptr_t height = RowHeight();
    return {r.left + 20 * s_,
            static_cast<int32_t>(r.top + 1 + HeaderHeight() + height * row + height / 2)};
  }
  int32_t RowHeight() const {
    TextMetrics tm;
    const Hdc dc = ws_.GetDC(list_);
    platform::LogFont logical{-11 * s_, 400, false, 0x20, u"Tahoma"};
    const Hgdi font = ws_.Graphics().CreateFontIndirect(logical);
    const Hgdi old = ws_.Graphics().SelectObject(dc, font);
    ws_.Graphics().GetTextMetrics(dc, tm);
    ws_.Graphics().SelectObject(dc, old);
    ws_.Graphics().DeleteObject(font);
    ws_.ReleaseDC(list_, dc);
    return tm.height + 3 * s_;
  }
  int32_t HeaderHeight() const { return RowHeight() + 2 * s_; }

 private:
  WindowSystem& ws_;
  int32_t s_ = 1;
  Hwnd owner_;
  Hwnd list_;
};

TEST(ListViewTest, TapsSelectOnPenDownAndClickOnPenUp) {
  platform::FontService fonts;
  HeadlessWorld world;
  HeadlessDevice device(world, ScreenInfo{240, 320, 96, 32}, 1, &fonts);
  WindowSystem& ws = device.System();
  ListLog log;
  ListFixture list(ws, log);
  device.RunUntilIdle();
  ws.InjectPen(WindowSystem::PenAction::kDown, list.Row(1));
  device.RunUntilIdle();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"changed 1 3"}));
  ws.InjectPen(WindowSystem::PenAction::kUp, list.Row(1));
  device.RunUntilIdle();
  EXPECT_EQ(log.lines.back(), "click 1");
  EXPECT_EQ(ws.GetFocus(), list.List());
  // Down on one row, up on another: the selection moved, nothing was clicked.
  log.lines.clear();
  ws.InjectPen(WindowSystem::PenAction::kDown, list.Row(2));
  ws.InjectPen(WindowSystem::PenAction::kUp, list.Row(0));
  device.RunUntilIdle();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"changed 1 0", "changed 2 3"}));
  EXPECT_EQ(ws.SendMessage(list.List(), LVM_GETNEXTITEM, static_cast<uintptr_t>(-1), LVNI_SELECTED),
            2);
  EXPECT_EQ(ws.SendMessage(list.List(), LVM_GETSELECTIONMARK), 2);
  log.lines.clear();
  ws.InjectKey(VK_UP, true, false);
  ws.InjectKey(VK_UP, false, false);
  ws.InjectKey(VK_RETURN, true, false);
  ws.InjectKey(VK_RETURN, false, false);
  device.RunUntilIdle();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"changed 2 0", "changed 1 3", "return 1"}));
}

TEST(ListViewTest, TextsWidthsAndStates) {
  platform::FontService fonts;
  HeadlessWorld world;
  HeadlessDevice device(world, ScreenInfo{240, 320, 96, 32}, 1, &fonts);
  WindowSystem& ws = device.System();
  ListLog log;
  ListFixture list(ws, log);
  const Hwnd lv = list.List();
  EXPECT_EQ(ws.SendMessage(lv, LVM_GETITEMCOUNT), 3);
  // The width of a text is the text service's measure in the list's font.
  const std::u16string sample = u"/home/ann/docs/\u4e2d\u6587";
  const Hdc dc = ws.GetDC(lv);
  platform::LogFont logical{-11, 400, false, 0x20, u"Tahoma"};
  const Hgdi font = ws.Graphics().CreateFontIndirect(logical);
  const Hgdi old = ws.Graphics().SelectObject(dc, font);
  Size size;
  ws.Graphics().GetTextExtentPoint(dc, sample, size);
  ws.Graphics().SelectObject(dc, old);
  ws.Graphics().DeleteObject(font);
  ws.ReleaseDC(lv, dc);
  EXPECT_GT(size.cx, 0);
  EXPECT_EQ(ws.SendMessage(lv, LVM_GETSTRINGWIDTH, 0, reinterpret_cast<intptr_t>(sample.c_str())),
            size.cx);
  // 255 units read into 256 give 255; into 255 give 254; the sub-items are kept.
  std::u16string long_name(255, u'n');
  LvItem set;
  set.iSubItem = 0;
  set.pszText = long_name.data();
  ws.SendMessage(lv, LVM_SETITEMTEXT, 0, reinterpret_cast<intptr_t>(&set));
  struct Read {
    int sub;
    int capacity;
    intptr_t units;
  };
  for (const Read r : {Read{0, 256, 255}, Read{0, 255, 254}, Read{0, 1, 0}, Read{1, 256, 10},
                       Read{2, 4, 3}, Read{5, 16, 0}}) {
    std::vector<char16_t> buffer(static_cast<size_t>(std::max(r.capacity, 1)), u'?');
    LvItem get;
    get.iSubItem = r.sub;
    get.pszText = buffer.data();
    get.cchTextMax = r.capacity;
    EXPECT_EQ(ws.SendMessage(lv, LVM_GETITEMTEXT, 0, reinterpret_cast<intptr_t>(&get)), r.units)
        << r.sub << " " << r.capacity;
    EXPECT_EQ(buffer[static_cast<size_t>(r.units)], 0);
  }
  // One selection: selecting item 0 takes it from item 2.
  LvItem state;
  state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  ws.SendMessage(lv, LVM_SETITEMSTATE, 2, reinterpret_cast<intptr_t>(&state));
  ws.SendMessage(lv, LVM_SETITEMSTATE, 0, reinterpret_cast<intptr_t>(&state));
  EXPECT_EQ(ws.SendMessage(lv, LVM_GETITEMSTATE, 2, LVIS_SELECTED), 0);
  EXPECT_EQ(ws.SendMessage(lv, LVM_GETITEMSTATE, 0, LVIS_SELECTED | LVIS_FOCUSED),
            LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(ws.SendMessage(lv, LVM_GETNEXTITEM, static_cast<uintptr_t>(-1), LVNI_SELECTED), 0);
  EXPECT_EQ(ws.SendMessage(lv, LVM_GETNEXTITEM, 0, LVNI_SELECTED), -1);
  // Deleting the selected item leaves no selection.
  ws.SendMessage(lv, LVM_DELETEITEM, 0);
  EXPECT_EQ(ws.SendMessage(lv, LVM_GETNEXTITEM, static_cast<uintptr_t>(-1), LVNI_SELECTED), -1);
  ws.SendMessage(lv, LVM_DELETEALLITEMS);
  EXPECT_EQ(ws.SendMessage(lv, LVM_GETITEMCOUNT), 0);
}

class ListScreensTest : public ::testing::TestWithParam<int> {};

TEST_P(ListScreensTest, HeadedColumnsAndASelection) {
  platform::FontService fonts;
  if (!fonts.HasFaces()) GTEST_SKIP() << "the font packages are not installed";
  const int dpi = GetParam();
  const int32_t s = dpi / 96;
  HeadlessWorld world;
  HeadlessDevice device(world, ScreenInfo{240 * s, 320 * s, dpi, 32}, 1, &fonts);
  WindowSystem& ws = device.System();
  ListLog log;
  ListFixture list(ws, log);
  LvItem state;
  state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  ws.SendMessage(list.List(), LVM_SETITEMSTATE, 1, reinterpret_cast<intptr_t>(&state));
  ws.SetFocus(list.List());
  device.Backend().AddScript("shot list-" + std::to_string(dpi));
  device.RunUntilIdle();
  const Point selected = list.Row(1);
  EXPECT_EQ(ws.Screen().GetPixel(selected.x - 18 * s, selected.y), Rgb(0x30, 0x60, 0xC0));
  EXPECT_TRUE(device.Stuck().empty());
}

INSTANTIATE_TEST_SUITE_P(Dpi, ListScreensTest, ::testing::Values(96, 192));

}  // namespace
}  // namespace scryva::ui
