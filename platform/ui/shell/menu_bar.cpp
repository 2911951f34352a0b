// The soft-key bar window: its keys, the tool-bar messages that set and read them, the keys
// it takes over, and what a tap or a soft key does.
#include "platform/ui/shell/menu_bar.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/controls/control_support.h"
#include "platform/ui/shell/dialog.h"
#include "platform/ui/shell/input_panel.h"
#include "platform/ui/shell/menu.h"

namespace scryva::ui {
namespace {

constexpr char16_t kBarClass[] = u"ShellMenuBar";

constexpr ColorRef kBarColor = Rgb(0x1E, 0x3C, 0x64);
constexpr ColorRef kBarPressedColor = Rgb(0x3C, 0x6E, 0xB4);
constexpr ColorRef kBarTextColor = Rgb(0xFF, 0xFF, 0xFF);
constexpr ColorRef kBarDimColor = Rgb(0x80, 0x90, 0xA8);

struct BarKey {
  uint32_t command = 0;
  uint8_t state = 0;
  uint8_t style = 0;
  std::u16string text;
  Hmenu popup;
};

struct BarState final : ControlState {
  Hwnd parent;
  std::vector<BarKey> keys;
  Hmenu menu;  // the skeleton's menu; the drop-downs are its popups
  std::map<uint32_t, uint32_t> overrides;
  bool panel_button = true;
  int pressed = -1;
};

BarState* BarStateOf(WindowSystem& ws, Hwnd bar) {
  return dynamic_cast<BarState*>(ws.GetControlState(bar));
}

Hmenu BuildMenu(Shell& shell, const std::vector<MenuTemplateItem>& items, bool popup,
                int depth) {
  const Hmenu menu = popup ? CreatePopupMenu(shell) : CreateMenu(shell);
  for (const MenuTemplateItem& item : items) {
    if (!item.children.empty() && depth < 32) {
      const Hmenu sub = BuildMenu(shell, item.children, true, depth + 1);
      if (!AppendMenu(shell, menu, MF_POPUP | item.flags, sub.value, item.text))
        DestroyMenu(shell, sub);
    } else {
      AppendMenu(shell, menu, item.flags & ~MF_POPUP, item.id, item.text);
    }
  }
  return menu;
}

// The screen areas of the left key, the panel button and the right key.
struct BarLayout {
  Rect keys[2];
  Rect panel;
};

BarLayout Layout(Shell& shell, const BarState& state, const Rect& client) {
  BarLayout layout;
  const bool panel = state.panel_button && !shell.IsSmartphone();
  const int32_t panel_width = panel ? shell.Scaled(32) : 0;
  const int32_t half = (client.Width() - panel_width) / 2;
  layout.keys[0] = {client.left, client.top, client.left + half, client.bottom};
  layout.panel = {client.left + half, client.top, client.left + half + panel_width, client.bottom};
  layout.keys[1] = {layout.panel.right, client.top, client.right, client.bottom};
  return layout;
}

bool KeyShown(const BarKey& key) { return !(key.state & TBSTATE_HIDDEN); }
bool KeyEnabled(const BarKey& key) { return KeyShown(key) && (key.state & TBSTATE_ENABLED); }

void PaintBar(Shell& shell, Hwnd hwnd, BarState& state) {
  WindowSystem& ws = shell.System();
  Gdi& gdi = ws.Graphics();
  PaintStruct ps;
  const Hdc dc = ws.BeginPaint(hwnd, ps);
  Rect client;
  ws.GetClientRect(hwnd, client);
  FillColor(gdi, dc, client, kBarColor);
  const BarLayout layout = Layout(shell, state, client);
  platform::LogFont logical{-shell.Scaled(12), 700, false, 0x20, u"Tahoma"};
  const Hgdi font = gdi.CreateFontIndirect(logical);
  const Hgdi old = gdi.SelectObject(dc, font);
  gdi.SetBkMode(dc, TRANSPARENT);
  const int32_t one = shell.Scaled(1);
  for (size_t i = 0; i < state.keys.size() && i < 2; ++i) {
    const BarKey& key = state.keys[i];
    if (!KeyShown(key)) continue;
    Rect area = layout.keys[i];
    if (state.pressed == static_cast<int>(i)) FillColor(gdi, dc, area, kBarPressedColor);
    const ColorRef ink = KeyEnabled(key) ? kBarTextColor : kBarDimColor;
    gdi.SetTextColor(dc, ink);
    Rect label = area;
    gdi.DrawText(dc, key.text, label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if ((key.style & TBSTYLE_DROPDOWN) && key.popup) {
      // A small arrow pointing up after the text: this key opens a menu above it.
      Size extent;
      gdi.GetTextExtentPoint(dc, key.text, extent);
      const int32_t x = (area.left + area.right + extent.cx) / 2 + 4 * one;
      const int32_t y = (area.top + area.bottom) / 2 + 2 * one;
      for (int32_t k = 0; k <= 3 * one; ++k)
        FillColor(gdi, dc, {x + k, y - k, x + 6 * one - k + 1, y - k + 1}, ink);
    }
  }
  if (!layout.panel.IsEmpty()) {
    // The input panel's button: a small keyboard.
    const Rect pad{layout.panel.left + 6 * one, layout.panel.top + 8 * one,
                   layout.panel.right - 6 * one, layout.panel.bottom - 7 * one};
    FillColor(gdi, dc, pad, shell.panel_on ? kBarPressedColor : kBarColor);
    FrameColor(gdi, dc, pad, kBarTextColor);
    for (int32_t x = pad.left + 3 * one; x + one < pad.right - one; x += 3 * one)
      FillColor(gdi, dc, {x, pad.top + 3 * one, x + one, pad.top + 4 * one}, kBarTextColor);
    FillColor(gdi, dc, {pad.left + 5 * one, pad.bottom - 4 * one, pad.right - 5 * one,
                        pad.bottom - 3 * one},
              kBarTextColor);
  }
  gdi.SelectObject(dc, old);
  gdi.DeleteObject(font);
  ws.EndPaint(hwnd, ps);
}

// A key pressed by the pen or by its soft key.
void PressKey(Shell& shell, Hwnd bar, size_t index, bool by_key) {
  WindowSystem& ws = shell.System();
  BarState* state = BarStateOf(ws, bar);
  if (!state || index >= state->keys.size()) return;
  const BarKey key = state->keys[index];
  if (!KeyEnabled(key)) return;
  const Hwnd parent = state->parent;
  if (key.style & TBSTYLE_DROPDOWN) {
    if (!IsMenu(shell, key.popup)) return;
    Rect client, window;
    ws.GetClientRect(bar, client);
    ws.GetWindowRect(bar, window);
    const Rect area = Layout(shell, *state, client).keys[index].Offset(window.left, window.top);
    state->pressed = static_cast<int>(index);
    ws.InvalidateRect(bar, nullptr, false);
    TrackMenu(shell, key.popup, by_key ? kTrackMenuByKey : 0, area, parent);
    if (BarState* still = BarStateOf(ws, bar)) {
      still->pressed = -1;
      ws.InvalidateRect(bar, nullptr, false);
    }
    return;
  }
  ws.SendMessage(parent, WM_COMMAND, MakeWParam(key.command, 0), 0);
}

int FindKey(const BarState& state, uintptr_t wParam, uint32_t mask) {
  if (mask & TBIF_BYINDEX) return wParam < state.keys.size() ? static_cast<int>(wParam) : -1;
  for (size_t i = 0; i < state.keys.size(); ++i) {
    if (state.keys[i].command == wParam) return static_cast<int>(i);
  }
  return -1;
}

intptr_t BarProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  BarState* state = BarStateOf(ws, hwnd);
  if (!state) return ws.DefWindowProc(hwnd, msg);
  Shell& shell = ShellOf(ws);
  switch (msg.id) {
    case WM_PAINT:
      PaintBar(shell, hwnd, *state);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      Rect client;
      ws.GetClientRect(hwnd, client);
      const BarLayout layout = Layout(shell, *state, client);
      const Point p = PointFromParam(msg.lParam);
      if (layout.panel.Contains(p)) {
        shell.ToggleInputPanel();
        return 0;
      }
      for (size_t i = 0; i < 2; ++i) {
        if (layout.keys[i].Contains(p)) {
          PressKey(shell, hwnd, i, false);
          return 0;
        }
      }
      return 0;
    }
    case kBarPanelButtonMessage:
      state->panel_button = msg.wParam != 0;
      ws.InvalidateRect(hwnd, nullptr, false);
      return 0;
    case kBarKeyMessage:
      MenuBarKey(shell, hwnd, static_cast<uint32_t>(msg.wParam), msg.lParam != 0);
      return 0;
    case TB_BUTTONCOUNT:
      return static_cast<intptr_t>(state->keys.size());
    case TB_SETBUTTONINFO: {
      const auto* info = reinterpret_cast<const TbButtonInfo*>(msg.lParam);
      if (!info || info->cbSize != sizeof(TbButtonInfo)) return 0;
      const int i = FindKey(*state, msg.wParam, info->dwMask);
      if (i < 0) return 0;
      BarKey& key = state->keys[static_cast<size_t>(i)];
      if (info->dwMask & TBIF_COMMAND) key.command = static_cast<uint32_t>(info->idCommand);
      if (info->dwMask & TBIF_STATE) key.state = info->fsState;
      if (info->dwMask & TBIF_STYLE) key.style = info->fsStyle;
      if (info->dwMask & TBIF_TEXT) key.text = info->pszText ? info->pszText : u"";
      if (info->dwMask & TBIF_LPARAM) key.popup = Hmenu{static_cast<uint64_t>(info->lParam)};
      ws.InvalidateRect(hwnd, nullptr, false);
      return 1;
    }
    case TB_GETBUTTONINFO: {
      auto* info = reinterpret_cast<TbButtonInfo*>(msg.lParam);
      if (!info || info->cbSize != sizeof(TbButtonInfo)) return -1;
      const int i = FindKey(*state, msg.wParam, info->dwMask);
      if (i < 0) return -1;
      const BarKey& key = state->keys[static_cast<size_t>(i)];
      if (info->dwMask & TBIF_COMMAND) info->idCommand = static_cast<int32_t>(key.command);
      if (info->dwMask & TBIF_STATE) info->fsState = key.state;
      if (info->dwMask & TBIF_STYLE) info->fsStyle = key.style;
      if (info->dwMask & TBIF_IMAGE) info->iImage = I_IMAGENONE;
      // A plain key has no popup, whatever the skeleton holds.
      if (info->dwMask & TBIF_LPARAM)
        info->lParam = (key.style & TBSTYLE_DROPDOWN) ? static_cast<intptr_t>(key.popup.value) : 0;
      if ((info->dwMask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
        const size_t n = std::min(key.text.size(), static_cast<size_t>(info->cchText - 1));
        std::copy_n(key.text.begin(), n, info->pszText);
        info->pszText[n] = 0;
      }
      return i;
    }
    case TB_GETBUTTON: {
      auto* out = reinterpret_cast<TbButton*>(msg.lParam);
      if (!out || msg.wParam >= state->keys.size()) return 0;
      const BarKey& key = state->keys[msg.wParam];
      *out = {I_IMAGENONE, static_cast<int32_t>(key.command), key.state, key.style, 0, 0};
      return 1;
    }
    case SHCMBM_OVERRIDEKEY: {
      const uint32_t mask = LowWord(static_cast<uintptr_t>(msg.lParam));
      const uint32_t value = HighWord(static_cast<uintptr_t>(msg.lParam));
      uint32_t& flags = state->overrides[static_cast<uint32_t>(msg.wParam & 0xFF)];
      flags = (flags & ~mask) | (value & mask);
      return 1;
    }
    case SHCMBM_GETMENU:
      return static_cast<intptr_t>(state->menu.value);
    case SHCMBM_GETSUBMENU: {
      const int i = FindKey(*state, static_cast<uintptr_t>(msg.lParam), 0);
      return i < 0 ? 0 : static_cast<intptr_t>(state->keys[static_cast<size_t>(i)].popup.value);
    }
    case WM_DESTROY: {
      DestroyMenu(shell, state->menu);
      const auto it = shell.bars.find(state->parent.value);
      if (it != shell.bars.end() && it->second == hwnd) shell.bars.erase(it);
      return 0;
    }
    default:
      return ws.DefWindowProc(hwnd, msg);
  }
}

}  // namespace

void RegisterMenuBarClass(WindowSystem& ws) {
  WindowClass cls;
  cls.name = kBarClass;
  cls.proc = BarProc;
  ws.RegisterClass(cls);
}

Hwnd CreateMenuBarFrom(Shell& shell, Hwnd parent, const MenuBarResource& bar, uint32_t flags,
                       const ResourceTable& resources) {
  WindowSystem& ws = shell.System();
  if (!ws.IsWindow(parent)) return {};
  const MenuTemplate* skeleton = bar.menu_id ? resources.FindMenu(bar.menu_id) : nullptr;
  if (bar.menu_id && !skeleton) return {};
  if (const Hwnd old = SHFindMenuBar(shell, parent)) ws.DestroyWindow(old);
  auto state = std::make_unique<BarState>();
  state->parent = parent;
  state->panel_button = !(flags & SHCMBF_HIDESIPBUTTON);
  if (skeleton) state->menu = BuildMenu(shell, skeleton->items, false, 0);
  if (!(flags & SHCMBF_EMPTYBAR)) {
    for (const MenuBarButton& button : bar.buttons) {
      BarKey key;
      key.command = button.command;
      key.state = button.state;
      key.style = button.style;
      if (const std::u16string* text = resources.FindString(button.string_id)) key.text = *text;
      // The popup index names an item of the skeleton's menu.
      key.popup = GetSubMenu(shell, state->menu, button.popup_index);
      state->keys.push_back(std::move(key));
    }
  }
  const Rect screen = shell.ScreenRect();
  const Rect rect{0, screen.bottom - shell.MenuBarHeight(), screen.right, screen.bottom};
  const Hwnd hwnd = ws.CreateWindow(kBarClass, nullptr, WS_POPUP, rect, parent);
  if (!hwnd) {
    DestroyMenu(shell, state->menu);
    return {};
  }
  ws.SetExStyle(hwnd, WS_EX_NOACTIVATE);
  ws.SetControlState(hwnd, std::move(state));
  shell.bars[parent.value] = hwnd;
  if (!(flags & SHCMBF_HIDDEN))
    ws.SetWindowPos(hwnd, WindowSystem::kHwndTop, rect, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  shell.ResizeFullScreenDialog(parent);
  return hwnd;
}

bool SHCreateMenuBar(Shell& shell, ShMenuBarInfo& info) {
  info.hwndMB = {};
  if (info.cbSize != sizeof(ShMenuBarInfo) || !shell.System().IsWindow(info.hwndParent))
    return false;
  const ResourceTable& resources = info.hInstRes ? *info.hInstRes : shell.Resources();
  const MenuBarResource* bar = resources.FindMenuBar(info.nToolBarId);
  if (!bar && !(info.dwFlags & SHCMBF_EMPTYBAR)) return false;
  if (shell.TakeMenuBarFailure()) return false;
  static const MenuBarResource kEmpty;
  info.hwndMB = CreateMenuBarFrom(shell, info.hwndParent, bar ? *bar : kEmpty, info.dwFlags,
                                  resources);
  return static_cast<bool>(info.hwndMB);
}

Hwnd SHFindMenuBar(Shell& shell, Hwnd parent) {
  const auto it = shell.bars.find(parent.value);
  if (it == shell.bars.end() || !shell.System().IsWindow(it->second)) return {};
  return it->second;
}

uint32_t MenuBarOverride(Shell& shell, Hwnd bar, uint32_t key) {
  BarState* state = BarStateOf(shell.System(), bar);
  if (!state) return 0;
  const auto it = state->overrides.find(key & 0xFF);
  return it == state->overrides.end() ? 0 : it->second;
}

void MenuBarKey(Shell& shell, Hwnd bar, uint32_t key, bool down) {
  WindowSystem& ws = shell.System();
  BarState* state = BarStateOf(ws, bar);
  if (!state) return;
  const Hwnd parent = state->parent;
  const uint32_t flags = MenuBarOverride(shell, bar, key);
  if (flags & SHMBOF_NOTIFY) {
    ws.SendMessage(parent, WM_HOTKEY, key,
                   static_cast<intptr_t>(MakeWParam(down ? 0 : MOD_KEYUP, key)));
    if (!ws.IsWindow(bar)) return;
  }
  if (flags & SHMBOF_NODEFAULT) return;
  if (key == VK_TBACK) {
    if (IsDialogWindow(shell, parent)) {
      if (down) ws.SendMessage(parent, WM_COMMAND, MakeWParam(static_cast<uint32_t>(IDCANCEL), 0), 0);
    } else if (const Hwnd focus = ws.GetFocus()) {
      ws.SendMessage(focus, down ? WM_KEYDOWN : WM_KEYUP, VK_ESCAPE, down ? 1 : 0xC0000001);
    }
    return;
  }
  if (down) PressKey(shell, bar, key == VK_F1 ? 0 : 1, true);
}

bool SHSendBackToFocusWindow(Shell& shell, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  (void)wParam;
  WindowSystem& ws = shell.System();
  if (msg != WM_HOTKEY || HighWord(static_cast<uintptr_t>(lParam)) != VK_TBACK) return false;
  const Hwnd focus = ws.GetFocus();
  if (!focus) return false;
  if (LowWord(static_cast<uintptr_t>(lParam)) & MOD_KEYUP) {
    ws.SendMessage(focus, WM_KEYUP, VK_BACK, static_cast<intptr_t>(0xC0000001));
  } else {
    ws.SendMessage(focus, WM_KEYDOWN, VK_BACK, 1);
    if (ws.IsWindow(focus)) ws.SendMessage(focus, WM_CHAR, VK_BACK, 1);
  }
  return true;
}

}  // namespace scryva::ui
