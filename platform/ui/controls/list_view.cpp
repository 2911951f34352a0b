#include "platform/ui/controls/list_view.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/control_support.h"

namespace scryva::ui {

namespace {

// More columns than a list can show help nobody and would let bad input grow every item.
constexpr size_t kMaxColumns = 64;

struct ListColumn {
  std::u16string heading;
  int32_t width = 0;
};

struct ListItem {
  std::vector<std::u16string> texts;  // by sub-item
  intptr_t data = 0;
};

struct ListState final : ControlState {
  std::vector<ListColumn> columns;
  std::vector<ListItem> items;
  int selected = -1;
  int focused = -1;
  int mark = -1;
  int pressed = -1;
  size_t top = 0;
  // Pixels of the columns scrolled out at the left: columns wider than the list (a long file
  // name) are brought into view sideways.
  int32_t left = 0;
  int32_t text_height = -1;
};

ListState& ListStateOf(WindowSystem& system, Hwnd hwnd) {
  if (auto* state = dynamic_cast<ListState*>(system.GetControlState(hwnd))) return *state;
  auto fresh = std::make_unique<ListState>();
  ListState& ref = *fresh;
  system.SetControlState(hwnd, std::move(fresh));
  return ref;
}

int Count(const ListState& s) { return static_cast<int>(s.items.size()); }

struct ListMetrics {
  int32_t row = 1;
  int32_t header = 1;
  size_t visible_rows = 1;
  int32_t text_height = 0;
};

ListMetrics ListMetricsOf(WindowSystem& system, Hwnd hwnd, ListState& s) {
  if (s.text_height < 0) {
    const Hdc dc = system.GetDC(hwnd);
    {
      ControlFont font(system, hwnd, dc);
      TextMetrics tm;
      system.Graphics().GetTextMetrics(dc, tm);
      s.text_height = tm.height;
    }
    system.ReleaseDC(hwnd, dc);
  }
  ListMetrics m;
  m.text_height = s.text_height;
  m.row = std::max(1, s.text_height + Scaled(system, 3));
  m.header = m.row + Scaled(system, 2);
  Rect client;
  system.GetClientRect(hwnd, client);
  m.visible_rows = static_cast<size_t>(std::max(1, (client.Height() - m.header) / m.row));
  return m;
}

int32_t ColumnsWidth(const ListState& s) {
  int64_t total = 0;
  for (const ListColumn& column : s.columns) total += column.width;
  return static_cast<int32_t>(std::min<int64_t>(total, 0x7FFFFFFF));
}

void UpdateListScrollBar(WindowSystem& system, Hwnd hwnd, ListState& s) {
  const ListMetrics m = ListMetricsOf(system, hwnd, s);
  const size_t rows = s.items.size();
  s.top = std::min(s.top, rows > m.visible_rows ? rows - m.visible_rows : 0);
  if (system.GetStyle(hwnd) & WS_VSCROLL) {
    ScrollInfo info{0, static_cast<int32_t>(rows) - 1, static_cast<uint32_t>(m.visible_rows),
                    static_cast<int32_t>(s.top), 0};
    system.SetScrollInfo(hwnd, SB_VERT, info, true);
  }
  if (system.GetStyle(hwnd) & WS_HSCROLL) {
    Rect client;
    system.GetClientRect(hwnd, client);
    const int32_t total = ColumnsWidth(s);
    s.left = std::clamp(s.left, 0, std::max(0, total - client.Width()));
    // The bar's coming or going resizes the client, whose WM_SIZE comes back here.
    ScrollInfo info{0, total - 1, static_cast<uint32_t>(std::max(0, client.Width())), s.left, 0};
    system.SetScrollInfo(hwnd, SB_HORZ, info, true);
  } else {
    s.left = 0;
  }
  system.InvalidateRect(hwnd, nullptr, false);
}

// Scrolls sideways to `left` pixels (kept within the columns).
void ScrollSideways(WindowSystem& system, Hwnd hwnd, ListState& s, int64_t left) {
  if (!(system.GetStyle(hwnd) & WS_HSCROLL)) return;
  s.left = static_cast<int32_t>(std::clamp<int64_t>(left, 0, 0x7FFFFFFF));
  UpdateListScrollBar(system, hwnd, s);
}

void EnsureItemVisible(WindowSystem& system, Hwnd hwnd, ListState& s, int index) {
  if (index < 0 || index >= Count(s)) return;
  const ListMetrics m = ListMetricsOf(system, hwnd, s);
  const auto row = static_cast<size_t>(index);
  if (row < s.top) s.top = row;
  if (row >= s.top + m.visible_rows) s.top = row + 1 - m.visible_rows;
  UpdateListScrollBar(system, hwnd, s);
}

uint32_t StateBits(const ListState& s, int index) {
  return (s.selected == index ? LVIS_SELECTED : 0) | (s.focused == index ? LVIS_FOCUSED : 0);
}

void NotifyListParent(WindowSystem& system, Hwnd hwnd, NmListView& nm, int32_t code) {
  const Hwnd parent = system.GetParent(hwnd);
  if (!parent) return;
  nm.hdr = {hwnd, system.GetId(hwnd), code};
  system.SendMessage(parent, WM_NOTIFY, system.GetId(hwnd), reinterpret_cast<intptr_t>(&nm));
}

// Selects and focuses one item (none for -1); the parent hears of each item that changed.
void SelectOnly(WindowSystem& system, Hwnd hwnd, ListState& s, int index) {
  const int old_selected = s.selected;
  const int old_focused = s.focused;
  s.selected = index;
  s.focused = index;
  s.mark = index;
  EnsureItemVisible(system, hwnd, s, index);
  system.InvalidateRect(hwnd, nullptr, false);
  std::vector<int> touched;
  for (const int changed : {old_selected, old_focused, index}) {
    if (changed >= 0 && std::find(touched.begin(), touched.end(), changed) == touched.end())
      touched.push_back(changed);
  }
  for (const int changed : touched) {
    if (changed >= Count(s)) continue;
    NmListView nm;
    nm.iItem = changed;
    nm.uChanged = LVIF_STATE;
    nm.uOldState =
        (old_selected == changed ? LVIS_SELECTED : 0) | (old_focused == changed ? LVIS_FOCUSED : 0);
    nm.uNewState = StateBits(s, changed);
    if (nm.uOldState == nm.uNewState) continue;
    nm.lParam = s.items[static_cast<size_t>(changed)].data;
    NotifyListParent(system, hwnd, nm, LVN_ITEMCHANGED);
    if (!system.IsWindow(hwnd)) return;
  }
}

int32_t TextWidth(WindowSystem& system, Hwnd hwnd, std::u16string_view text) {
  const Hdc dc = system.GetDC(hwnd);
  Size size;
  {
    ControlFont font(system, hwnd, dc);
    system.Graphics().GetTextExtentPoint(dc, text, size);
  }
  system.ReleaseDC(hwnd, dc);
  return size.cx;
}

int RowAt(WindowSystem& system, Hwnd hwnd, ListState& s, Point p) {
  const ListMetrics m = ListMetricsOf(system, hwnd, s);
  Rect client;
  system.GetClientRect(hwnd, client);
  if (!client.Contains(p) || p.y < m.header) return -1;
  const size_t row = s.top + static_cast<size_t>((p.y - m.header) / m.row);
  return row < s.items.size() ? static_cast<int>(row) : -1;
}

void PaintList(WindowSystem& system, Hwnd hwnd, ListState& s) {
  Gdi& gdi = system.Graphics();
  PaintStruct ps;
  const Hdc dc = system.BeginPaint(hwnd, ps);
  Rect client;
  system.GetClientRect(hwnd, client);
  const ListMetrics m = ListMetricsOf(system, hwnd, s);
  const bool focused = system.GetFocus() == hwnd;
  const bool enabled = IsEnabled(system, hwnd);
  const int32_t pad = Scaled(system, 4);
  FillColor(gdi, dc, client, kWindowColor);
  ControlFont font(system, hwnd, dc);
  gdi.SetBkMode(dc, TRANSPARENT);
  // The header.
  FillColor(gdi, dc, {client.left, 0, client.right, m.header}, kFaceColor);
  FillColor(gdi, dc, {client.left, m.header - 1, client.right, m.header}, kFrameColor);
  int32_t x = -s.left;
  gdi.SetTextColor(dc, enabled ? kTextColor : kDisabledColor);
  for (const ListColumn& column : s.columns) {
    Rect cell{x + pad, 0, x + column.width - pad / 2, m.header};
    gdi.DrawText(dc, column.heading, cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    x += column.width;
    FillColor(gdi, dc, {x - 1, Scaled(system, 2), x, m.header - Scaled(system, 2)}, kFrameColor);
  }
  // The rows.
  for (size_t r = s.top; r < s.items.size() && r < s.top + m.visible_rows + 1; ++r) {
    const int32_t y = m.header + static_cast<int32_t>(r - s.top) * m.row;
    const bool selected = s.selected == static_cast<int>(r);
    const bool shown = selected && (focused || (system.GetStyle(hwnd) & LVS_SHOWSELALWAYS));
    if (shown)
      FillColor(gdi, dc, {client.left, y, std::max(x, client.left), y + m.row},
                focused ? kSelectionColor : kFaceColor);
    gdi.SetTextColor(dc, !enabled ? kDisabledColor : shown && focused ? kWindowColor : kTextColor);
    int32_t left = -s.left;
    const ListItem& item = s.items[r];
    for (size_t c = 0; c < s.columns.size(); ++c) {
      if (c < item.texts.size()) {
        Rect cell{left + pad, y, left + s.columns[c].width - pad / 2, y + m.row};
        gdi.DrawText(dc, item.texts[c], cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
      }
      left += s.columns[c].width;
    }
    if (focused && s.focused == static_cast<int>(r) && !selected)
      FrameColor(gdi, dc, {client.left, y, std::max(x, client.left), y + m.row}, kFocusColor);
  }
  system.EndPaint(hwnd, ps);
}

intptr_t CopyText(const std::u16string& text, LvItem* out) {
  if (!out || !out->pszText || out->cchTextMax <= 0) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(out->cchTextMax - 1));
  std::memcpy(out->pszText, text.data(), n * sizeof(char16_t));
  out->pszText[n] = 0;
  return static_cast<intptr_t>(n);
}

}  // namespace

intptr_t ListViewProc(WindowSystem& system, Hwnd hwnd, const Msg& msg) {
  ListState& s = ListStateOf(system, hwnd);
  if (IsScrollBarPen(system, hwnd, msg)) {
    Msg pen = msg;
    if (msg.id == WM_LBUTTONDBLCLK) pen.id = WM_LBUTTONDOWN;
    return system.DefWindowProc(hwnd, pen);
  }
  switch (msg.id) {
    case WM_PAINT:
      PaintList(system, hwnd, s);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      system.InvalidateRect(hwnd, nullptr, false);
      return 0;
    case WM_SETFONT:
    case WM_SIZE:
      system.DefWindowProc(hwnd, msg);
      s.text_height = -1;
      UpdateListScrollBar(system, hwnd, s);
      return 0;
    case LVM_INSERTCOLUMN: {
      const auto* in = reinterpret_cast<const LvColumn*>(msg.lParam);
      if (!in || s.columns.size() >= kMaxColumns) return -1;
      const size_t at = std::min<size_t>(msg.wParam, s.columns.size());
      ListColumn column;
      if ((in->mask & LVCF_TEXT) && in->pszText) column.heading = in->pszText;
      if (in->mask & LVCF_WIDTH) column.width = std::clamp(in->cx, 0, 0x7FFF);
      s.columns.insert(s.columns.begin() + static_cast<ptrdiff_t>(at), std::move(column));
      for (ListItem& item : s.items) {
        if (at < item.texts.size())
          item.texts.insert(item.texts.begin() + static_cast<ptrdiff_t>(at), std::u16string());
      }
      UpdateListScrollBar(system, hwnd, s);
      return static_cast<intptr_t>(at);
    }
    case LVM_SETCOLUMNWIDTH:
      if (msg.wParam >= s.columns.size()) return 0;
      s.columns[msg.wParam].width =
          static_cast<int32_t>(std::clamp<intptr_t>(msg.lParam, 0, 0x7FFF));
      UpdateListScrollBar(system, hwnd, s);
      return 1;
    case LVM_GETCOLUMNWIDTH:
      return msg.wParam < s.columns.size() ? s.columns[msg.wParam].width : 0;
    case LVM_GETSTRINGWIDTH: {
      const auto* text = reinterpret_cast<const char16_t*>(msg.lParam);
      return text ? TextWidth(system, hwnd, text) : 0;
    }
    case LVM_GETITEMCOUNT:
      return Count(s);
    case LVM_INSERTITEM: {
      const auto* in = reinterpret_cast<const LvItem*>(msg.lParam);
      if (!in || in->iSubItem != 0 || in->iItem < 0 || s.items.size() >= 0x7FFFFFF) return -1;
      // Past the end appends.
      const int at = std::min(in->iItem, Count(s));
      ListItem item;
      item.texts.emplace_back((in->mask & LVIF_TEXT) && in->pszText ? in->pszText : u"");
      if (in->mask & LVIF_PARAM) item.data = in->lParam;
      s.items.insert(s.items.begin() + at, std::move(item));
      for (int* index : {&s.selected, &s.focused, &s.mark}) {
        if (*index >= at) ++*index;
      }
      UpdateListScrollBar(system, hwnd, s);
      return at;
    }
    case LVM_SETITEMTEXT: {
      const auto* in = reinterpret_cast<const LvItem*>(msg.lParam);
      const auto index = static_cast<intptr_t>(msg.wParam);
      if (!in || index < 0 || index >= Count(s) || in->iSubItem < 0 ||
          static_cast<size_t>(in->iSubItem) >= std::max<size_t>(s.columns.size(), 1))
        return 0;
      std::vector<std::u16string>& texts = s.items[static_cast<size_t>(index)].texts;
      if (texts.size() <= static_cast<size_t>(in->iSubItem))
        texts.resize(static_cast<size_t>(in->iSubItem) + 1);
      texts[static_cast<size_t>(in->iSubItem)] = in->pszText ? in->pszText : u"";
      system.InvalidateRect(hwnd, nullptr, false);
      return 1;
    }
    case LVM_GETITEMTEXT: {
      auto* out = reinterpret_cast<LvItem*>(msg.lParam);
      const auto index = static_cast<intptr_t>(msg.wParam);
      if (!out || index < 0 || index >= Count(s) || out->iSubItem < 0) return 0;
      const std::vector<std::u16string>& texts = s.items[static_cast<size_t>(index)].texts;
      static const std::u16string kEmpty;
      return CopyText(static_cast<size_t>(out->iSubItem) < texts.size()
                          ? texts[static_cast<size_t>(out->iSubItem)]
                          : kEmpty,
                      out);
    }
    case LVM_DELETEITEM: {
      const auto index = static_cast<intptr_t>(msg.wParam);
      if (index < 0 || index >= Count(s)) return 0;
      s.items.erase(s.items.begin() + index);
      for (int* at : {&s.selected, &s.focused, &s.mark, &s.pressed}) {
        if (*at == index)
          *at = -1;
        else if (*at > index)
          --*at;
      }
      UpdateListScrollBar(system, hwnd, s);
      return 1;
    }
    case LVM_DELETEALLITEMS:
      s.items.clear();
      s.selected = s.focused = s.mark = s.pressed = -1;
      s.top = 0;
      UpdateListScrollBar(system, hwnd, s);
      return 1;
    case LVM_GETNEXTITEM: {
      const auto start = static_cast<intptr_t>(msg.wParam);
      const auto flags = static_cast<uint32_t>(msg.lParam);
      for (intptr_t i = std::max<intptr_t>(start + 1, 0); i < Count(s); ++i) {
        const uint32_t bits = StateBits(s, static_cast<int>(i));
        if ((flags & LVNI_SELECTED) && !(bits & LVIS_SELECTED)) continue;
        if ((flags & LVNI_FOCUSED) && !(bits & LVIS_FOCUSED)) continue;
        return i;
      }
      return -1;
    }
    case LVM_GETITEMSTATE: {
      const auto index = static_cast<intptr_t>(msg.wParam);
      if (index < 0 || index >= Count(s)) return 0;
      return StateBits(s, static_cast<int>(index)) & static_cast<uint32_t>(msg.lParam);
    }
    case LVM_SETITEMSTATE: {
      const auto* in = reinterpret_cast<const LvItem*>(msg.lParam);
      const auto index = static_cast<intptr_t>(msg.wParam);
      if (!in || index < -1 || index >= Count(s)) return 0;
      // One selection: selecting an item takes it from the others; -1 applies to every item.
      if (in->stateMask & LVIS_SELECTED) {
        if (in->state & LVIS_SELECTED) {
          if (index >= 0) s.selected = static_cast<int>(index);
        } else if (index == -1 || s.selected == index) {
          s.selected = -1;
        }
      }
      if (in->stateMask & LVIS_FOCUSED) {
        if (in->state & LVIS_FOCUSED) {
          if (index >= 0) s.focused = static_cast<int>(index);
        } else if (index == -1 || s.focused == index) {
          s.focused = -1;
        }
      }
      system.InvalidateRect(hwnd, nullptr, false);
      return 1;
    }
    case LVM_GETSELECTIONMARK:
      return s.mark;
    case LVM_SETSELECTIONMARK: {
      const int old = s.mark;
      s.mark = msg.lParam >= -1 && msg.lParam < Count(s) ? static_cast<int>(msg.lParam) : -1;
      return old;
    }
    case LVM_ENSUREVISIBLE:
      EnsureItemVisible(system, hwnd, s, static_cast<int>(static_cast<intptr_t>(msg.wParam)));
      return 1;
    case WM_VSCROLL: {
      const ListMetrics m = ListMetricsOf(system, hwnd, s);
      const uint32_t code = LowWord(msg.wParam);
      if (code == 0 && s.top > 0) --s.top;
      if (code == 1) ++s.top;
      if (code == 2) s.top = s.top > m.visible_rows ? s.top - m.visible_rows : 0;
      if (code == 3) s.top += m.visible_rows;
      if (code == 4 || code == 5) s.top = HighWord(msg.wParam);
      UpdateListScrollBar(system, hwnd, s);
      return 0;
    }
    case WM_HSCROLL: {
      Rect client;
      system.GetClientRect(hwnd, client);
      const int32_t line = Scaled(system, 8);
      ScrollInfo info;
      system.GetScrollInfo(hwnd, SB_HORZ, info);
      switch (LowWord(msg.wParam)) {
        case 0: ScrollSideways(system, hwnd, s, int64_t{s.left} - line); break;
        case 1: ScrollSideways(system, hwnd, s, int64_t{s.left} + line); break;
        case 2: ScrollSideways(system, hwnd, s, int64_t{s.left} - client.Width()); break;
        case 3: ScrollSideways(system, hwnd, s, int64_t{s.left} + client.Width()); break;
        case 4: ScrollSideways(system, hwnd, s, info.pos); break;
        case 5: ScrollSideways(system, hwnd, s, info.track_pos); break;
        default: break;
      }
      return 0;
    }
    case WM_KEYDOWN: {
      if (s.items.empty()) return 0;
      const ListMetrics m = ListMetricsOf(system, hwnd, s);
      const int at = s.focused;
      const int last = Count(s) - 1;
      const int page = static_cast<int>(std::max<size_t>(1, m.visible_rows - 1));
      switch (msg.wParam) {
        case VK_UP:
          SelectOnly(system, hwnd, s, at <= 0 ? 0 : at - 1);
          return 0;
        case VK_DOWN:
          SelectOnly(system, hwnd, s, std::min(at + 1, last));
          return 0;
        case VK_PRIOR:
          SelectOnly(system, hwnd, s, std::max(at - page, 0));
          return 0;
        case VK_NEXT:
          SelectOnly(system, hwnd, s, std::min(std::max(at, 0) + page, last));
          return 0;
        case VK_LEFT:
        case VK_RIGHT:
          // Sideways, as the bar's arrows do.
          ScrollSideways(system, hwnd, s,
                         int64_t{s.left} + (msg.wParam == VK_LEFT ? -1 : 1) * Scaled(system, 8));
          return 0;
        case VK_HOME:
          SelectOnly(system, hwnd, s, 0);
          return 0;
        case VK_END:
          SelectOnly(system, hwnd, s, last);
          return 0;
        case VK_RETURN: {
          NmListView nm;
          nm.iItem = s.selected;
          NotifyListParent(system, hwnd, nm, NM_RETURN);
          return 0;
        }
        default:
          return system.DefWindowProc(hwnd, msg);
      }
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!IsEnabled(system, hwnd)) return 0;
      if (system.GetFocus() != hwnd) system.SetFocus(hwnd);
      if (!system.IsWindow(hwnd)) return 0;
      const int row = RowAt(system, hwnd, s, PointFromParam(msg.lParam));
      if (row < 0) return 0;
      s.pressed = row;
      system.SetCapture(hwnd);
      SelectOnly(system, hwnd, s, row);
      return 0;
    }
    case WM_LBUTTONUP: {
      const int pressed = s.pressed;
      s.pressed = -1;
      if (system.GetCapture() == hwnd) system.ReleaseCapture();
      if (pressed < 0 || !system.IsWindow(hwnd)) return 0;
      const Point p = PointFromParam(msg.lParam);
      if (RowAt(system, hwnd, s, p) != pressed) return 0;
      NmListView nm;
      nm.iItem = pressed;
      nm.ptAction = p;
      NotifyListParent(system, hwnd, nm, NM_CLICK);
      return 0;
    }
    case WM_CAPTURECHANGED:
      s.pressed = -1;
      return 0;
    default:
      return system.DefWindowProc(hwnd, msg);
  }
}

}  // namespace scryva::ui
