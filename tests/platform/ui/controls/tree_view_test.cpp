// The tree view: what taps, double taps and arrows do and what the parent hears; items got,
// set, sorted and deleted; a three-level tree with lines and images at two dpis.
#include "platform/ui/controls/tree_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/controls.h"
#include "platform/ui/controls/image_list.h"
#include "tests/platform/ui/headless_device.h"

namespace scryva::ui {
namespace {

using testing::HeadlessDevice;

struct TreeLog {
  std::vector<std::string> lines;
};

intptr_t HolderProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  auto* log = static_cast<TreeLog*>(ws.GetUserData(hwnd));
  if (msg.id == WM_NOTIFY && log) {
    const auto* hdr = reinterpret_cast<const NmHdr*>(msg.lParam);
    if (hdr->code == TVN_SELCHANGED) {
      const auto* nm = reinterpret_cast<const NmTreeView*>(msg.lParam);
      log->lines.push_back("sel " + std::to_string(nm->itemNew.lParam));
    } else if (hdr->code == NM_CLICK) {
      log->lines.push_back("click");
    } else if (hdr->code == NM_RETURN) {
      log->lines.push_back("return");
    }
    return 0;
  }
  return ws.DefWindowProc(hwnd, msg);
}

// Chapter 1 (expanded) > Section 1.1 (expanded) > Item 1.1.1, Item 1.1.2; Section 1.2;
// Chapter 2; Chapter 3 (collapsed) > Section 3.1. Each item's data is its number.
class TreeFixture {
 public:
  // `scroll`: the tree's scroll styles (a tree has its vertical bar unless TVS_NOSCROLL).
  TreeFixture(WindowSystem& ws, TreeLog& log, bool images, uint32_t scroll = WS_VSCROLL)
      : ws_(ws) {
    InitCommonControls(ws);
    WindowClass cls;
    cls.name = u"Holder";
    cls.proc = HolderProc;
    ws.RegisterClass(cls);
    s_ = ws.GetBackend().Screen().dpi / 96;
    holder_ = ws.CreateWindow(u"Holder", nullptr, WS_VISIBLE | WS_CLIPCHILDREN,
                              {0, 0, 240 * s_, 320 * s_}, {});
    ws.SetUserData(holder_, &log);
    tree_ = ws.CreateWindow(kTreeViewClass, nullptr,
                            WS_CHILD | WS_VISIBLE | scroll | TVS_HASBUTTONS | TVS_HASLINES |
                                TVS_LINESATROOT | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS,
                            {0, 0, 240 * s_, 320 * s_}, holder_, 5);
    if (images) {
      list_ = ImageList_Create(13 * s_, 16 * s_, ILC_COLOR24, 0, 2);
      BitmapInfo info{26 * s_, -16 * s_, 24, BI_RGB, {0, 0, 0}};
      const Hgdi bitmap = ws.Graphics().CreateDIBSection(info, nullptr);
      Dib* pixels = ws.Graphics().BitmapPixels(bitmap);
      for (int32_t y = 0; y < 16 * s_; ++y) {
        for (int32_t x = 0; x < 26 * s_; ++x) {
          const bool edge =
              x % (13 * s_) == 0 || y == 0 || y == 16 * s_ - 1 || x % (13 * s_) == 13 * s_ - 1;
          pixels->SetPixel(x, y,
                           edge          ? Rgb(0x40, 0x40, 0x40)
                           : x < 13 * s_ ? Rgb(0xE0, 0xB0, 0x30)
                                         : Rgb(0x50, 0x90, 0xE0));
        }
      }
      ImageList_Add(ws.Graphics(), list_, bitmap, {});
      ws.Graphics().DeleteObject(bitmap);
      ws.SendMessage(tree_, TVM_SETIMAGELIST, 0, reinterpret_cast<intptr_t>(list_));
    }
    const intptr_t c1 = Add(TVI_ROOT, u"Chapter 1", 1, true);
    const intptr_t s11 = Add(c1, u"Section 1.1", 11, true);
    Add(s11, u"Item 1.1.1", 111, false);
    Add(s11, u"Item 1.1.2", 112, false);
    Add(c1, u"Section 1.2", 12, false);
    Add(TVI_ROOT, u"Chapter 2", 2, false);
    const intptr_t c3 = Add(TVI_ROOT, u"Chapter 3", 3, false);
    Add(c3, u"Section 3.1", 31, false);
  }
  ~TreeFixture() {
    ws_.DestroyWindow(holder_);
    ImageList_Destroy(list_);
  }

  intptr_t Add(intptr_t parent, const char16_t* text, intptr_t data, bool expanded) {
    std::u16string title = text;
    TvInsertStruct in;
    in.hParent = parent;
    in.hInsertAfter = TVI_LAST;
    in.item.mask = 0x2F;
    in.item.pszText = title.data();
    in.item.iImage = in.item.iSelectedImage = data < 10 ? 0 : 1;
    in.item.state = expanded ? TVIS_EXPANDED : 0;
    in.item.stateMask = TVIS_EXPANDED;
    in.item.lParam = data;
    const intptr_t handle =
        ws_.SendMessage(tree_, TVM_INSERTITEM, 0, reinterpret_cast<intptr_t>(&in));
    handles_.emplace_back(data, handle);
    return handle;
  }
  intptr_t Item(intptr_t data) const {
    for (const auto& [d, h] : handles_) {
      if (d == data) return h;
    }
    return 0;
  }
  Hwnd Tree() const { return tree_; }
  bool Expanded(intptr_t data) {
    TvItem item;
    item.mask = TVIF_STATE;
    item.hItem = Item(data);
    item.stateMask = TVIS_EXPANDED;
    ws_.SendMessage(tree_, TVM_GETITEM, 0, reinterpret_cast<intptr_t>(&item));
    return (item.state & TVIS_EXPANDED) != 0;
  }
  // A screen point on the item whose hit test answers `flags`.
  Point Find(intptr_t data, uint32_t flags) {
    Rect r;
    ws_.GetWindowRect(tree_, r);
    const auto hit = [&](int32_t x, int32_t y, uint32_t& got) {
      TvHitTestInfo info;
      info.pt = {x, y};
      const intptr_t item =
          ws_.SendMessage(tree_, TVM_HITTEST, 0, reinterpret_cast<intptr_t>(&info));
      got = info.flags;
      return item;
    };
    // The item's row first (the indent's hit test measures no text), then along it.
    for (int32_t y = 0; y < r.Height(); ++y) {
      uint32_t got = 0;
      if (hit(0, y, got) != Item(data)) continue;
      const int32_t row_y = y + 3 * s_;
      for (int32_t x = 0; x < r.Width() - 20 * s_; ++x) {
        if (hit(x, row_y, got) == Item(data) && got == flags)
          return {r.left + x + 2 * s_, r.top + row_y};
      }
      break;
    }
    ADD_FAILURE() << "no point on item " << data << " with flags " << flags;
    return {};
  }

 private:
  WindowSystem& ws_;
  int32_t s_ = 1;
  Hwnd holder_;
  Hwnd tree_;
  ImageList* list_ = nullptr;
  std::vector<std::pair<intptr_t, intptr_t>> handles_;
};

void Tap(WindowSystem& ws, Point p) {
  ws.InjectPen(WindowSystem::PenAction::kDown, p);
  ws.InjectPen(WindowSystem::PenAction::kUp, p);
}
void Key(WindowSystem& ws, uint32_t key) {
  ws.InjectKey(key, true, false);
  ws.InjectKey(key, false, false);
}

struct TreeCase {
  const char* name;
  intptr_t selected_first;  // selected before the input (0: none)
  std::function<void(WindowSystem&, TreeFixture&)> input;
  std::vector<std::string> expected;
  std::function<void(TreeFixture&)> check;
};

TEST(TreeViewTest, TapsDoubleTapsAndArrowsAndWhatTheParentHears) {
  const std::vector<TreeCase> cases = {
      {"tap on a label",
       0,
       [](WindowSystem& ws, TreeFixture& t) { Tap(ws, t.Find(12, TVHT_ONITEMLABEL)); },
       {"sel 12", "click"},
       nullptr},
      {"tap on a button",
       0,
       [](WindowSystem& ws, TreeFixture& t) { Tap(ws, t.Find(3, TVHT_ONITEMBUTTON)); },
       {},
       [](TreeFixture& t) { EXPECT_TRUE(t.Expanded(3)); }},
      {"pen up elsewhere clicks nothing",
       0,
       [](WindowSystem& ws, TreeFixture& t) {
         ws.InjectPen(WindowSystem::PenAction::kDown, t.Find(2, TVHT_ONITEMLABEL));
         ws.InjectPen(WindowSystem::PenAction::kUp, t.Find(1, TVHT_ONITEMLABEL));
       },
       {"sel 2"},
       nullptr},
      {"double tap toggles",
       0,
       [](WindowSystem& ws, TreeFixture& t) {
         const Point p = t.Find(3, TVHT_ONITEMLABEL);
         Tap(ws, p);
         Tap(ws, p);
       },
       {"sel 3", "click", "click"},
       [](TreeFixture& t) { EXPECT_TRUE(t.Expanded(3)); }},
      {"Left on expanded collapses, then goes to the parent",
       11,
       [](WindowSystem& ws, TreeFixture&) {
         Key(ws, VK_LEFT);
         Key(ws, VK_LEFT);
       },
       {"sel 1"},
       [](TreeFixture& t) { EXPECT_FALSE(t.Expanded(11)); }},
      {"Right on collapsed expands, then goes to the first child",
       3,
       [](WindowSystem& ws, TreeFixture&) {
         Key(ws, VK_RIGHT);
         Key(ws, VK_RIGHT);
       },
       {"sel 31"},
       [](TreeFixture& t) { EXPECT_TRUE(t.Expanded(3)); }},
      {"Right on childless does nothing; Up and Down move",
       2,
       [](WindowSystem& ws, TreeFixture&) {
         Key(ws, VK_RIGHT);
         Key(ws, VK_DOWN);
         Key(ws, VK_UP);
         Key(ws, VK_UP);
       },
       {"sel 3", "sel 2", "sel 12"},
       nullptr},
      {"Down at the end stays; Enter",
       3,
       [](WindowSystem& ws, TreeFixture&) {
         Key(ws, VK_DOWN);
         Key(ws, VK_RETURN);
       },
       {"return"},
       nullptr},
  };
  platform::FontService fonts;
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessWorld world;
    HeadlessDevice device(world, ScreenInfo{240, 320, 96, 32}, 1, &fonts);
    WindowSystem& ws = device.System();
    TreeLog log;
    TreeFixture tree(ws, log, true);
    if (c.selected_first)
      ws.SendMessage(tree.Tree(), TVM_SELECTITEM, TVGN_CARET, tree.Item(c.selected_first));
    ws.SetFocus(tree.Tree());
    device.RunUntilIdle();
    log.lines.clear();
    c.input(ws, tree);
    device.RunUntilIdle();
    EXPECT_EQ(log.lines, c.expected);
    if (c.check) c.check(tree);
  }
}

TEST(TreeViewTest, ItemsAreReadWrittenWalkedAndDeleted) {
  HeadlessWorld world;
  HeadlessDevice device(world, ScreenInfo{240, 320, 96, 32});
  WindowSystem& ws = device.System();
  TreeLog log;
  TreeFixture t(ws, log, false);
  const Hwnd tree = t.Tree();
  EXPECT_EQ(ws.SendMessage(tree, TVM_GETCOUNT), 8);
  // Text cut to the buffer, children flag, data.
  char16_t text[5];
  TvItem item;
  item.mask = TVIF_TEXT | TVIF_CHILDREN | TVIF_PARAM | TVIF_IMAGE;
  item.hItem = t.Item(11);
  item.pszText = text;
  item.cchTextMax = 5;
  ASSERT_EQ(ws.SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<intptr_t>(&item)), 1);
  EXPECT_EQ(std::u16string(text), u"Sect");
  EXPECT_EQ(item.cChildren, 1);
  EXPECT_EQ(item.lParam, 11);
  EXPECT_EQ(item.iImage, 1);
  item.hItem = t.Item(2);
  ws.SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<intptr_t>(&item));
  EXPECT_EQ(item.cChildren, 0);
  // Setting with mask 0x2B rewrites text, image and state but keeps the data.
  std::u16string renamed = u"Renamed";
  TvItem set;
  set.mask = 0x2B;
  set.hItem = t.Item(3);
  set.pszText = renamed.data();
  set.iImage = set.iSelectedImage = 1;
  set.state = TVIS_EXPANDED;
  set.stateMask = TVIS_EXPANDED;
  set.lParam = 999;
  ASSERT_EQ(ws.SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<intptr_t>(&set)), 1);
  EXPECT_TRUE(t.Expanded(3));
  item.hItem = t.Item(3);
  item.cchTextMax = 5;
  ws.SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<intptr_t>(&item));
  EXPECT_EQ(item.lParam, 3);
  EXPECT_EQ(std::u16string(text), u"Rena");
  // Walking.
  struct Walk {
    uintptr_t relation;
    intptr_t from, to;
  };
  for (const Walk w :
       {Walk{TVGN_ROOT, 0, 1}, Walk{TVGN_CHILD, 1, 11}, Walk{TVGN_NEXT, 11, 12},
        Walk{TVGN_NEXT, 12, 0}, Walk{TVGN_PREVIOUS, 2, 1}, Walk{TVGN_PARENT, 112, 11},
        Walk{TVGN_NEXTVISIBLE, 112, 12}, Walk{TVGN_PREVIOUSVISIBLE, 2, 12}}) {
    EXPECT_EQ(ws.SendMessage(tree, TVM_GETNEXTITEM, w.relation, t.Item(w.from)), t.Item(w.to))
        << w.relation << " from " << w.from;
  }
  // Deleting a subtree fails its handles afterwards, and the selection goes with it.
  ws.SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, t.Item(112));
  ASSERT_EQ(ws.SendMessage(tree, TVM_DELETEITEM, 0, t.Item(11)), 1);
  EXPECT_EQ(ws.SendMessage(tree, TVM_GETCOUNT), 5);
  EXPECT_EQ(ws.SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0), 0);
  item.hItem = t.Item(111);
  EXPECT_EQ(ws.SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<intptr_t>(&item)), 0);
  EXPECT_EQ(ws.SendMessage(tree, TVM_DELETEITEM, 0, t.Item(11)), 0);
  // A new item in the freed slot gets a handle of its own.
  const intptr_t fresh = t.Add(TVI_ROOT, u"New", 7, false);
  EXPECT_NE(fresh, t.Item(11));
  ws.SendMessage(tree, TVM_DELETEITEM, 0, TVI_ROOT);
  EXPECT_EQ(ws.SendMessage(tree, TVM_GETCOUNT), 0);
}

int ByDataDescending(intptr_t a, intptr_t b, intptr_t) { return a > b ? -1 : a < b ? 1 : 0; }
int Liar(intptr_t a, intptr_t b, intptr_t) { return static_cast<int>((a * 7 + b * 13) % 3) - 1; }

TEST(TreeViewTest, SortsByCallbackAndSurvivesALyingOne) {
  HeadlessWorld world;
  HeadlessDevice device(world, ScreenInfo{240, 320, 96, 32});
  WindowSystem& ws = device.System();
  TreeLog log;
  TreeFixture t(ws, log, false);
  TvSortCb sort{TVI_ROOT, ByDataDescending, 0};
  ASSERT_EQ(ws.SendMessage(t.Tree(), TVM_SORTCHILDRENCB, 0, reinterpret_cast<intptr_t>(&sort)), 1);
  EXPECT_EQ(ws.SendMessage(t.Tree(), TVM_GETNEXTITEM, TVGN_ROOT, 0), t.Item(3));
  EXPECT_EQ(ws.SendMessage(t.Tree(), TVM_GETNEXTITEM, TVGN_NEXT, t.Item(3)), t.Item(2));
  for (int i = 0; i < 40; ++i) t.Add(t.Item(12), u"x", 1000 + i, false);
  TvSortCb lying{t.Item(12), Liar, 0};
  ASSERT_EQ(ws.SendMessage(t.Tree(), TVM_SORTCHILDRENCB, 0, reinterpret_cast<intptr_t>(&lying)), 1);
  std::vector<intptr_t> seen;
  for (intptr_t at = ws.SendMessage(t.Tree(), TVM_GETNEXTITEM, TVGN_CHILD, t.Item(12)); at;
       at = ws.SendMessage(t.Tree(), TVM_GETNEXTITEM, TVGN_NEXT, at)) {
    seen.push_back(at);
  }
  EXPECT_EQ(seen.size(), 40u);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

class TreeScreensTest : public ::testing::TestWithParam<int> {};

TEST_P(TreeScreensTest, ThreeLevelsWithLinesAndImages) {
  platform::FontService fonts;
  if (!fonts.HasFaces()) GTEST_SKIP() << "the font packages are not installed";
  const int dpi = GetParam();
  const int32_t s = dpi / 96;
  HeadlessWorld world;
  HeadlessDevice device(world, ScreenInfo{240 * s, 320 * s, dpi, 32}, 1, &fonts);
  WindowSystem& ws = device.System();
  TreeLog log;
  TreeFixture t(ws, log, true);
  ws.SendMessage(t.Tree(), TVM_SELECTITEM, TVGN_CARET, t.Item(111));
  ws.SetFocus(t.Tree());
  device.Backend().AddScript("shot tree-" + std::to_string(dpi));
  device.RunUntilIdle();
  // The selected label is highlighted and the images are drawn.
  const Point label = t.Find(111, TVHT_ONITEMLABEL);
  const Point icon = t.Find(1, TVHT_ONITEMICON);
  EXPECT_EQ(ws.Screen().GetPixel(label.x, label.y), Rgb(0x30, 0x60, 0xC0));
  EXPECT_EQ(ws.Screen().GetPixel(icon.x + 2 * s, icon.y + 4 * s), Rgb(0xE0, 0xB0, 0x30));
  EXPECT_TRUE(device.Stuck().empty());
}

INSTANTIATE_TEST_SUITE_P(Dpi, TreeScreensTest, ::testing::Values(96, 192));

}  // namespace
}  // namespace scryva::ui

namespace scryva::ui {
namespace {

TEST(TreeViewTest, ItsScrollBarScrollsIt) {
  platform::FontService fonts;
  HeadlessWorld world;
  testing::HeadlessDevice device(world, ScreenInfo{240, 320, 96, 32}, 1, &fonts);
  WindowSystem& ws = device.System();
  TreeLog log;
  TreeFixture t(ws, log, false);
  for (int i = 0; i < 60; ++i) t.Add(TVI_ROOT, u"more", 500 + i, false);
  device.RunUntilIdle();
  ScrollInfo info;
  ASSERT_TRUE(ws.GetScrollInfo(t.Tree(), SB_VERT, info));
  ASSERT_GT(info.max, 60);
  ASSERT_TRUE(ScrollBarShown(info));
  const int32_t bar = ws.GetSystemMetrics(SM_CXVSCROLL);
  const Point down_arrow{240 - bar / 2, 320 - bar / 2};
  ws.InjectPen(WindowSystem::PenAction::kDown, down_arrow);
  device.RunUntilIdle();
  EXPECT_TRUE(ws.ScrollBarHeld(t.Tree()));
  ws.GetScrollInfo(t.Tree(), SB_VERT, info);
  EXPECT_EQ(info.pos, 1);
  ws.InjectPen(WindowSystem::PenAction::kUp, down_arrow);
  device.RunUntilIdle();
  EXPECT_EQ(ws.SendMessage(t.Tree(), TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0),
            ws.SendMessage(t.Tree(), TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, t.Item(1)));
  EXPECT_TRUE(log.lines.empty());  // nothing selected or clicked
  EXPECT_FALSE(ws.GetCapture());
}

TEST(TreeViewTest, ItsOwnBarShowsWhenTheRowsDoNotFitAndTheWheelTurnsIt) {
  platform::FontService fonts;
  const struct {
    uint32_t style;
    bool scrolls;
  } cases[] = {{0, true}, {TVS_NOSCROLL, false}};
  for (const auto& c : cases) {
    HeadlessWorld world;
    testing::HeadlessDevice device(world, ScreenInfo{240, 320, 96, 32}, 1, &fonts);
    WindowSystem& ws = device.System();
    TreeLog log;
    TreeFixture t(ws, log, false, c.style);
    device.RunUntilIdle();
    ScrollInfo info;
    ws.GetScrollInfo(t.Tree(), SB_VERT, info);
    EXPECT_FALSE(ScrollBarShown(info)) << c.style;  // eight rows fit
    for (int i = 0; i < 60; ++i) t.Add(TVI_ROOT, u"more", 500 + i, false);
    device.RunUntilIdle();
    ws.GetScrollInfo(t.Tree(), SB_VERT, info);
    EXPECT_EQ(ScrollBarShown(info) && (ws.GetStyle(t.Tree()) & WS_VSCROLL) != 0, c.scrolls)
        << c.style;
    // A notch toward the user: three rows down.
    ws.InjectWheel({120, 160}, -WHEEL_DELTA, 0);
    device.RunUntilIdle();
    intptr_t expected = t.Item(1);
    if (c.scrolls) {
      for (int i = 0; i < 3; ++i)
        expected = ws.SendMessage(t.Tree(), TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, expected);
    }
    EXPECT_EQ(ws.SendMessage(t.Tree(), TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0), expected)
        << c.style;
  }
}

// Entries deeper than the tree is wide, and a title longer than any screen: with WS_HSCROLL
// the selected entry is brought into view sideways, and the rest of a label is reached by the
// keys, the bar's arrow and the Shift wheel.
TEST(TreeViewTest, SidewaysTheSelectedEntryComesIntoViewAndLongLabelsCanBeRead) {
  platform::FontService fonts;
  HeadlessWorld world;
  testing::HeadlessDevice device(world, ScreenInfo{240, 320, 96, 32}, 1, &fonts);
  WindowSystem& ws = device.System();
  TreeLog log;
  TreeFixture t(ws, log, false, WS_VSCROLL | WS_HSCROLL);
  intptr_t parent = t.Item(2);
  for (int depth = 1; depth <= 20; ++depth) {
    parent = t.Add(parent, (u"Level " + std::u16string(1, u'A' + depth - 1)).c_str(),
                   1000 + depth, true);
  }
  std::u16string long_title;
  while (long_title.size() < 300) long_title += u"word ";
  t.Add(TVI_ROOT, long_title.c_str(), 4, false);
  device.RunUntilIdle();
  ScrollInfo info;
  ASSERT_TRUE(ws.GetScrollInfo(t.Tree(), SB_HORZ, info));
  ASSERT_TRUE(ScrollBarShown(info));
  EXPECT_EQ(info.pos, 0);
  Rect client;
  // The label of the selected entry lies wholly inside the client area.
  const auto label_in_view = [&](intptr_t data) {
    ws.GetClientRect(t.Tree(), client);
    TvHitTestInfo hit;
    bool start = false, end = false;
    for (int32_t y = 0; y < client.Height(); ++y) {
      hit.pt = {client.Width() - 1, y};
      const intptr_t at =
          ws.SendMessage(t.Tree(), TVM_HITTEST, 0, reinterpret_cast<intptr_t>(&hit));
      if (at != t.Item(data)) continue;
      end = hit.flags == TVHT_ONITEMRIGHT;  // right of the label at the right edge
      for (int32_t x = 0; x < client.Width(); ++x) {
        hit.pt = {x, y};
        ws.SendMessage(t.Tree(), TVM_HITTEST, 0, reinterpret_cast<intptr_t>(&hit));
        if (hit.flags == TVHT_ONITEMLABEL || hit.flags == TVHT_ONITEMICON) start = true;
      }
      break;
    }
    return start && end;
  };
  for (const intptr_t data : {1008, 1014, 1020, 2}) {
    ws.SendMessage(t.Tree(), TVM_SELECTITEM, TVGN_CARET, t.Item(data));
    device.RunUntilIdle();
    EXPECT_TRUE(label_in_view(data)) << data;
  }
  ws.GetScrollInfo(t.Tree(), SB_HORZ, info);
  EXPECT_EQ(info.pos, 0);  // back at the start for a top-level entry

  // The long title: its start first, then on along it.
  ws.SendMessage(t.Tree(), TVM_SELECTITEM, TVGN_CARET, t.Item(4));
  ws.SetFocus(t.Tree());
  device.RunUntilIdle();
  ws.GetScrollInfo(t.Tree(), SB_HORZ, info);
  EXPECT_EQ(info.pos, 0);
  const int32_t last = info.max - static_cast<int32_t>(info.page) + 1;
  ASSERT_GT(last, 1000);  // 300 characters reach far past the screen
  Key(ws, VK_RIGHT);
  device.RunUntilIdle();
  ws.GetScrollInfo(t.Tree(), SB_HORZ, info);
  const int32_t after_key = info.pos;
  EXPECT_GT(after_key, 0);
  // A notch of the Shift wheel away from the user goes back, toward the user on.
  ws.InjectWheel({120, 100}, -WHEEL_DELTA, MK_SHIFT);
  device.RunUntilIdle();
  ws.GetScrollInfo(t.Tree(), SB_HORZ, info);
  EXPECT_GT(info.pos, after_key);
  const int32_t after_wheel = info.pos;
  // The bar's right arrow, at the bottom right beside the vertical bar's corner.
  ws.GetClientRect(t.Tree(), client);
  const int32_t bar = ws.GetSystemMetrics(SM_CXVSCROLL);
  const Point right_arrow{client.Width() - bar / 2, client.Height() + bar / 2};
  ws.InjectPen(WindowSystem::PenAction::kDown, right_arrow);
  ws.InjectPen(WindowSystem::PenAction::kUp, right_arrow);
  device.RunUntilIdle();
  ws.GetScrollInfo(t.Tree(), SB_HORZ, info);
  EXPECT_GT(info.pos, after_wheel);
  for (int i = 0; i < 40; ++i) Key(ws, VK_RIGHT);
  device.RunUntilIdle();
  ws.GetScrollInfo(t.Tree(), SB_HORZ, info);
  EXPECT_EQ(info.pos, last);  // the end of the title
  // Left reads back to the start before it would leave the entry; the selection stays.
  for (int i = 0; i < 40; ++i) Key(ws, VK_LEFT);
  device.RunUntilIdle();
  ws.GetScrollInfo(t.Tree(), SB_HORZ, info);
  EXPECT_EQ(info.pos, 0);
  EXPECT_EQ(ws.SendMessage(t.Tree(), TVM_GETNEXTITEM, TVGN_CARET, 0), t.Item(4));
}

}  // namespace
}  // namespace scryva::ui
