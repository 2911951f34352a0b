// The menu loop: popup windows that never take activation, one per open level, and a loop
// that takes the pen and keys for the menu while it dispatches every other message.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/ui/controls/control_support.h"
#include "platform/ui/shell/menu.h"

namespace scryva::ui {
namespace {

constexpr char16_t kPopupClass[] = u"ShellMenuPopup";

struct MenuLevel {
  Hmenu menu;
  Hwnd window;
  Rect rect;                // screen
  std::vector<Rect> rows;   // client coordinates, one per item
  int highlight = -1;
};

struct MenuLoop {
  Shell& shell;
  Hwnd owner;
  Rect limit;  // the first level's bottom: submenus stay above the key they came from
  std::vector<std::unique_ptr<MenuLevel>> levels;
  bool done = false;
  uint32_t chosen = 0;
};

std::u16string_view LabelPart(const std::u16string& text, bool accelerator) {
  const size_t tab = text.find(u'\t');
  if (tab == std::u16string::npos) return accelerator ? std::u16string_view() : text;
  return accelerator ? std::u16string_view(text).substr(tab + 1)
                     : std::u16string_view(text).substr(0, tab);
}

bool Selectable(const MenuItem& item) {
  return !(item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

Hgdi MenuFont(Shell& shell) {
  platform::LogFont logical{-shell.Scaled(11), 400, false, 0x20, u"Tahoma"};
  return shell.System().Graphics().CreateFontIndirect(logical);
}

intptr_t PopupProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  auto* level = static_cast<MenuLevel*>(ws.GetUserData(hwnd));
  if (msg.id != WM_PAINT || !level) {
    if (msg.id == WM_ERASEBKGND) return 1;
    return ws.DefWindowProc(hwnd, msg);
  }
  Shell& shell = ShellOf(ws);
  Gdi& gdi = ws.Graphics();
  PaintStruct ps;
  const Hdc dc = ws.BeginPaint(hwnd, ps);
  Rect client;
  ws.GetClientRect(hwnd, client);
  FillColor(gdi, dc, client, kWindowColor);
  const Hgdi font = MenuFont(shell);
  const Hgdi old = gdi.SelectObject(dc, font);
  gdi.SetBkMode(dc, TRANSPARENT);
  const int32_t one = shell.Scaled(1);
  Shell::MenuRecord* record = shell.FindMenu(level->menu);
  for (size_t i = 0; record && i < record->items.size() && i < level->rows.size(); ++i) {
    const MenuItem& item = record->items[i];
    const Rect row = level->rows[i];
    if (item.flags & MF_SEPARATOR) {
      const int32_t mid = (row.top + row.bottom) / 2;
      FillColor(gdi, dc, {row.left + 4 * one, mid, row.right - 4 * one, mid + one}, kDisabledColor);
      continue;
    }
    const bool lit = static_cast<int>(i) == level->highlight;
    if (lit) FillColor(gdi, dc, row, kSelectionColor);
    const ColorRef ink = (item.flags & (MF_GRAYED | MF_DISABLED)) ? kDisabledColor
                         : lit                                    ? kWindowColor
                                                                  : kTextColor;
    gdi.SetTextColor(dc, ink);
    if (item.flags & MF_CHECKED) {
      const Hgdi pen = gdi.CreatePen(one, ink);
      const Hgdi old_pen = gdi.SelectObject(dc, pen);
      const int32_t x = row.left + 5 * one, y = (row.top + row.bottom) / 2;
      for (int32_t t = 0; t < 2 * one; ++t) {
        gdi.MoveTo(dc, x, y + t - one);
        gdi.LineTo(dc, x + 3 * one, y + 3 * one + t - one);
        gdi.LineTo(dc, x + 9 * one, y - 4 * one + t - one);
      }
      gdi.SelectObject(dc, old_pen);
      gdi.DeleteObject(pen);
    }
    Rect label{row.left + 20 * one, row.top, row.right - 18 * one, row.bottom};
    gdi.DrawText(dc, LabelPart(item.text, false), label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    Rect accel = label;
    gdi.DrawText(dc, LabelPart(item.text, true), accel, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    if (item.flags & MF_POPUP) {
      // A small arrow pointing right: the submenu opens there.
      const int32_t x = row.right - 12 * one, y = (row.top + row.bottom) / 2;
      for (int32_t k = 0; k <= 3 * one; ++k)
        FillColor(gdi, dc, {x + k, y - 3 * one + k, x + k + 1, y + 3 * one - k + 1}, ink);
    }
  }
  FrameColor(gdi, dc, client, kFrameColor);
  gdi.SelectObject(dc, old);
  gdi.DeleteObject(font);
  ws.EndPaint(hwnd, ps);
  return 0;
}

void RegisterPopupClass(WindowSystem& ws) {
  WindowClass cls;
  cls.name = kPopupClass;
  cls.proc = PopupProc;
  ws.RegisterClass(cls);  // a second registration fails harmlessly
}

void Redraw(WindowSystem& ws, MenuLevel& level) { ws.InvalidateRect(level.window, nullptr, false); }

void CloseLevelsAfter(MenuLoop& loop, size_t keep) {
  WindowSystem& ws = loop.shell.System();
  while (loop.levels.size() > keep) {
    std::unique_ptr<MenuLevel> level = std::move(loop.levels.back());
    loop.levels.pop_back();
    ws.SetUserData(level->window, nullptr);
    ws.DestroyWindow(level->window);
  }
}

int NextSelectable(const Shell::MenuRecord& record, int from, int step) {
  const int n = static_cast<int>(record.items.size());
  for (int k = 1; k <= n; ++k) {
    const int i = ((from + step * k) % n + n) % n;
    if (!(record.items[static_cast<size_t>(i)].flags & MF_SEPARATOR)) return i;
  }
  return -1;
}

// Opens `menu` as a new level: the owner fills it first. `parent_row` is the screen rectangle
// of the item it opens from (a submenu), or the key (the first level).
bool OpenLevel(MenuLoop& loop, Hmenu menu, int position, Rect from, bool submenu) {
  Shell& shell = loop.shell;
  WindowSystem& ws = shell.System();
  ws.SendMessage(loop.owner, WM_INITMENUPOPUP, static_cast<uintptr_t>(menu.value),
                 static_cast<intptr_t>(MakeWParam(static_cast<uint32_t>(position), 0)));
  Shell::MenuRecord* record = shell.FindMenu(menu);
  if (!record || loop.done) return false;
  auto level = std::make_unique<MenuLevel>();
  level->menu = menu;
  // Measure the rows in the menu's font.
  const int32_t one = shell.Scaled(1);
  Gdi& gdi = ws.Graphics();
  const Hdc dc = ws.GetDC({});
  const Hgdi font = MenuFont(shell);
  const Hgdi old = gdi.SelectObject(dc, font);
  int32_t width = 80 * one, y = 2 * one;
  for (const MenuItem& item : record->items) {
    const int32_t height = (item.flags & MF_SEPARATOR) ? 7 * one : 20 * one;
    level->rows.push_back({2 * one, y, 0, y + height});
    y += height;
    Size label, accel;
    gdi.GetTextExtentPoint(dc, LabelPart(item.text, false), label);
    gdi.GetTextExtentPoint(dc, LabelPart(item.text, true), accel);
    const int32_t need = 20 * one + std::min(label.cx, 2000 * one) +
                         (accel.cx > 0 ? 16 * one + std::min(accel.cx, 400 * one) : 0) + 22 * one;
    width = std::max(width, need);
  }
  gdi.SelectObject(dc, old);
  gdi.DeleteObject(font);
  ws.ReleaseDC({}, dc);
  const Rect screen = shell.ScreenRect();
  width = std::min(width, screen.Width());
  for (Rect& row : level->rows) row.right = width - 2 * one;
  const int32_t height = std::min(y + 2 * one, screen.Height());
  int32_t left, top;
  if (submenu) {
    left = from.right - 2 * one;
    if (left + width > screen.right) left = std::max(screen.left, from.left - width + 2 * one);
    top = from.top - 2 * one;
    const int32_t bottom_limit = loop.limit.bottom;
    if (top + height > bottom_limit) top = bottom_limit - height;
  } else {
    left = from.left;
    top = from.top - height;
  }
  left = std::clamp(left, screen.left, std::max(screen.left, screen.right - width));
  top = std::clamp(top, screen.top, std::max(screen.top, screen.bottom - height));
  level->rect = RectFromSize(left, top, width, height);
  if (!submenu) loop.limit = level->rect;
  const Hwnd window = ws.CreateWindow(kPopupClass, nullptr, WS_POPUP, level->rect, {});
  if (!window) return false;
  level->window = window;
  ws.SetExStyle(window, WS_EX_NOACTIVATE);
  ws.SetUserData(window, level.get());
  ws.SetWindowPos(window, WindowSystem::kHwndTop, level->rect, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  loop.levels.push_back(std::move(level));
  return true;
}

// The level and row under a screen point, deepest level first.
bool HitRow(MenuLoop& loop, Point p, size_t& level_index, int& row) {
  for (size_t k = loop.levels.size(); k-- > 0;) {
    MenuLevel& level = *loop.levels[k];
    if (!level.rect.Contains(p)) continue;
    level_index = k;
    row = -1;
    const Point local{p.x - level.rect.left, p.y - level.rect.top};
    for (size_t i = 0; i < level.rows.size(); ++i) {
      if (level.rows[i].Contains(local)) row = static_cast<int>(i);
    }
    return true;
  }
  return false;
}

Rect RowOnScreen(const MenuLevel& level, int row) {
  return level.rows[static_cast<size_t>(row)].Offset(level.rect.left, level.rect.top);
}

// Activates the highlighted item of the deepest level: opens a submenu or chooses a command.
void Activate(MenuLoop& loop, size_t level_index, int row, bool open_only) {
  Shell& shell = loop.shell;
  MenuLevel& level = *loop.levels[level_index];
  Shell::MenuRecord* record = shell.FindMenu(level.menu);
  if (!record || row < 0 || static_cast<size_t>(row) >= record->items.size()) return;
  const MenuItem item = record->items[static_cast<size_t>(row)];
  if (!Selectable(item)) return;
  if (item.flags & MF_POPUP) {
    if (loop.levels.size() > level_index + 1 && loop.levels[level_index + 1]->menu == item.submenu)
      return;
    CloseLevelsAfter(loop, level_index + 1);
    if (OpenLevel(loop, item.submenu, row, RowOnScreen(level, row), true)) {
      MenuLevel& sub = *loop.levels.back();
      if (Shell::MenuRecord* s = shell.FindMenu(sub.menu)) sub.highlight = NextSelectable(*s, -1, 1);
    }
    return;
  }
  if (open_only) return;
  loop.chosen = static_cast<uint32_t>(item.id);
  loop.done = true;
}

void SetHighlight(MenuLoop& loop, size_t level_index, int row) {
  MenuLevel& level = *loop.levels[level_index];
  if (level.highlight == row) return;
  level.highlight = row;
  Redraw(loop.shell.System(), level);
}

void HandlePen(MenuLoop& loop, const QueuedMessage& m) {
  size_t k = 0;
  int row = -1;
  const bool inside = HitRow(loop, m.pt, k, row);
  switch (m.msg.id) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!inside) {  // a tap elsewhere closes the menu and does nothing else
        loop.done = true;
        return;
      }
      CloseLevelsAfter(loop, k + 1);
      SetHighlight(loop, k, row);
      Activate(loop, k, row, true);
      return;
    case WM_MOUSEMOVE:
      if (inside && (m.msg.wParam & MK_LBUTTON) && loop.levels[k]->highlight != row) {
        CloseLevelsAfter(loop, k + 1);
        SetHighlight(loop, k, row);
      }
      return;
    case WM_LBUTTONUP:
      if (inside && row >= 0) Activate(loop, k, row, false);
      return;
    default:
      return;
  }
}

void HandleKey(MenuLoop& loop, uint32_t key) {
  Shell& shell = loop.shell;
  const size_t k = loop.levels.size() - 1;
  MenuLevel& level = *loop.levels[k];
  Shell::MenuRecord* record = shell.FindMenu(level.menu);
  if (!record) {
    loop.done = true;
    return;
  }
  switch (key) {
    case VK_UP:
    case VK_DOWN:
      if (!record->items.empty()) {
        const int from = level.highlight < 0 ? (key == VK_DOWN ? -1 : 0) : level.highlight;
        SetHighlight(loop, k, NextSelectable(*record, from, key == VK_DOWN ? 1 : -1));
      }
      return;
    case VK_RIGHT:
      Activate(loop, k, level.highlight, true);
      return;
    case VK_RETURN:
      Activate(loop, k, level.highlight, false);
      return;
    case VK_LEFT:
      if (loop.levels.size() > 1) CloseLevelsAfter(loop, k);
      return;
    case VK_ESCAPE:  // Back closes one level
      if (loop.levels.size() > 1)
        CloseLevelsAfter(loop, k);
      else
        loop.done = true;
      return;
    case VK_F1:
    case VK_F2:
      loop.done = true;
      return;
    default:
      break;
  }
  // A key named after the TAB of an item chooses it.
  for (size_t i = 0; i < record->items.size(); ++i) {
    const std::u16string_view accel = LabelPart(record->items[i].text, true);
    if (accel.size() != 1) continue;
    char16_t c = accel[0];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if (c == key || (c == u'*' && (key == VK_MULTIPLY || key == VK_F8)) ||
        (c == u'#' && key == VK_F9)) {
      SetHighlight(loop, k, static_cast<int>(i));
      Activate(loop, k, static_cast<int>(i), false);
      return;
    }
  }
}

bool LevelsValid(MenuLoop& loop) {
  WindowSystem& ws = loop.shell.System();
  for (const auto& level : loop.levels) {
    if (!loop.shell.FindMenu(level->menu) || !ws.IsWindow(level->window)) return false;
  }
  return !loop.levels.empty();
}

}  // namespace

void RegisterMenuClasses(WindowSystem& ws) { RegisterPopupClass(ws); }

uint32_t TrackMenu(Shell& shell, Hmenu menu, uint32_t flags, Rect anchor, Hwnd owner) {
  WindowSystem& ws = shell.System();
  if (!shell.FindMenu(menu) || !ws.IsWindow(owner)) return 0;
  MenuLoop loop{shell, owner, anchor, {}, false, 0};
  ++shell.menu_loops;
  ws.SendMessage(owner, WM_ENTERMENULOOP, 0, 0);
  if (OpenLevel(loop, menu, 0, anchor, false)) {
    if (flags & kTrackMenuByKey) {
      if (Shell::MenuRecord* record = shell.FindMenu(menu))
        SetHighlight(loop, 0, NextSelectable(*record, -1, 1));
    }
    WindowSystem::LoopName name(ws, "menu loop");
    while (!loop.done && !shell.cancel_menus && ws.IsWindow(owner) && LevelsValid(loop)) {
      QueuedMessage m;
      if (!ws.GetMessage(m)) {
        // A quit ends the menu and every loop around it.
        if (m.msg.id == WM_QUIT && ws.StuckLoop().empty())
          ws.PostQuitMessage(static_cast<int>(m.msg.wParam));
        break;
      }
      const uint32_t id = m.msg.id;
      if (id == WM_KEYDOWN) {
        HandleKey(loop, static_cast<uint32_t>(m.msg.wParam));
        continue;
      }
      if (id == WM_KEYUP || id == WM_CHAR) continue;
      if (id >= WM_MOUSEMOVE && id <= WM_LBUTTONDBLCLK) {
        HandlePen(loop, m);
        continue;
      }
      ws.TranslateMessage(m);
      ws.DispatchMessage(m);
    }
  }
  const uint32_t chosen = loop.done ? loop.chosen : 0;
  CloseLevelsAfter(loop, 0);
  if (--shell.menu_loops == 0) shell.cancel_menus = false;
  if (ws.IsWindow(owner)) ws.SendMessage(owner, WM_EXITMENULOOP, 0, 0);
  if (chosen != 0 && !(flags & TPM_RETURNCMD) && ws.IsWindow(owner))
    ws.SendMessage(owner, WM_COMMAND, MakeWParam(chosen, 0), 0);
  return chosen;
}

uint32_t TrackPopupMenu(Shell& shell, Hmenu menu, uint32_t flags, int32_t x, int32_t y,
                        Hwnd owner) {
  // The first level opens upward from the anchor's top: a bottom-aligned menu has its
  // bottom at y, any other its top.
  Rect anchor{x, y, x, y};
  if (!(flags & TPM_BOTTOMALIGN)) {
    Shell::MenuRecord* record = shell.FindMenu(menu);
    int32_t height = 4 * shell.Scaled(1);
    if (record) {
      for (const MenuItem& item : record->items)
        height += shell.Scaled((item.flags & MF_SEPARATOR) ? 7 : 20);
    }
    anchor = {x, y + height, x, y + height};
  }
  return TrackMenu(shell, menu, flags, anchor, owner);
}

void EndMenu(Shell& shell) {
  if (shell.menu_loops > 0) shell.cancel_menus = true;
}

}  // namespace scryva::ui
