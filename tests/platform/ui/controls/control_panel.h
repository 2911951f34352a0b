#pragma once
// A window holding one of each control, scaled by the dpi, whose procedure writes down every
// notification it gets, for the controls' tests.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/controls/control_support.h"
#include "platform/ui/controls/controls.h"
#include "tests/platform/ui/headless_device.h"

namespace scryva::ui::testing {

enum PanelId : uintptr_t {
  kLabel = 100,
  kPush = 101,
  kOwner = 102,
  kCheck = 103,
  kEdit = 104,
  kPassword = 105,
  kNumber = 106,
  kTrack = 107,
  kLowBuddy = 108,
  kHighBuddy = 109,
  kAbout = 110,
};

struct PanelLog {
  std::vector<std::string> lines;      // "command 101 0", "hscroll 5 7"
  std::vector<uint32_t> owner_states;  // itemState of each WM_DRAWITEM
  bool destroy_on_notify = false;      // the parent destroys the control that notified
  bool select_on_focus = false;        // the parent selects an edit's text as it gets the focus
};

inline intptr_t PanelProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  auto* log = static_cast<PanelLog*>(ws.GetUserData(hwnd));
  char line[64];
  switch (msg.id) {
    case WM_COMMAND:
      if (!log) break;
      std::snprintf(line, sizeof line, "command %u %u", LowWord(msg.wParam), HighWord(msg.wParam));
      log->lines.push_back(line);
      if (log->destroy_on_notify) ws.DestroyWindow(HwndFromParam(msg.lParam));
      if (log->select_on_focus && HighWord(msg.wParam) == EN_SETFOCUS)
        ws.SendMessage(HwndFromParam(msg.lParam), EM_SETSEL, 0, -1);
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (!log) break;
      std::snprintf(line, sizeof line, "%s %u %u", msg.id == WM_HSCROLL ? "hscroll" : "vscroll",
                    LowWord(msg.wParam), HighWord(msg.wParam));
      log->lines.push_back(line);
      if (log->destroy_on_notify) ws.DestroyWindow(HwndFromParam(msg.lParam));
      return 0;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DrawItemStruct*>(msg.lParam);
      if (log) log->owner_states.push_back(item->itemState);
      Gdi& gdi = ws.Graphics();
      FillColor(gdi, item->hDC, item->rcItem,
                (item->itemState & ODS_SELECTED) ? Rgb(0x20, 0x80, 0x20) : Rgb(0xA0, 0xE0, 0xA0));
      FrameColor(gdi, item->hDC, item->rcItem,
                 (item->itemState & ODS_FOCUS) ? kFocusColor : kFrameColor);
      return 1;
    }
    default:
      break;
  }
  return ws.DefWindowProc(hwnd, msg);
}

// The panel fills a 240 x 320 screen at 96 dpi and grows with the dpi.
class ControlPanel {
 public:
  ControlPanel(WindowSystem& ws, PanelLog& log) : ws_(ws) {
    InitCommonControls(ws);
    WindowClass cls;
    cls.name = u"Panel";
    cls.proc = PanelProc;
    cls.background = ws.Graphics().GetSysColorBrush(COLOR_WINDOW);
    ws.RegisterClass(cls);
    s_ = ws.GetBackend().Screen().dpi / 96;
    window_ = ws.CreateWindow(u"Panel", nullptr, WS_VISIBLE | WS_CLIPCHILDREN,
                              {0, 0, 240 * s_, 320 * s_}, {});
    ws.SetUserData(window_, &log);
    Add(kStaticClass, u"A static wraps its text over more than one line when it is long.", 0,
        {6, 4, 234, 34}, kLabel);
    Add(kButtonClass, u"Push", BS_PUSHBUTTON | WS_TABSTOP, {6, 38, 114, 62}, kPush);
    Add(kButtonClass, u"Owner", BS_OWNERDRAW, {126, 38, 234, 62}, kOwner);
    Add(kButtonClass, u"Check box", BS_AUTOCHECKBOX, {6, 66, 234, 86}, kCheck);
    Add(kEditClass, u"Single line", WS_BORDER | ES_AUTOHSCROLL, {6, 90, 234, 110}, kEdit);
    Add(kEditClass, u"secret", WS_BORDER | ES_PASSWORD, {6, 114, 234, 134}, kPassword);
    Add(kEditClass, u"42", WS_BORDER | ES_NUMBER | ES_CENTER, {6, 138, 114, 158}, kNumber);
    Add(kTrackbarClass, nullptr, 0, {40, 164, 200, 192}, kTrack);
    Add(kStaticClass, u"0", SS_RIGHT, {0, 0, 30, 16}, kLowBuddy);
    Add(kStaticClass, u"10", SS_LEFT, {0, 0, 30, 16}, kHighBuddy);
    Add(kEditClass, nullptr, WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY,
        {6, 198, 234, 314}, kAbout);
    const Hwnd track = Get(kTrack);
    ws.SendMessage(track, TBM_SETBUDDY, 1, HwndParam(Get(kLowBuddy)));
    ws.SendMessage(track, TBM_SETBUDDY, 0, HwndParam(Get(kHighBuddy)));
    ws.SendMessage(track, TBM_SETRANGE, 1, static_cast<intptr_t>(MakeWParam(0, 10)));
    ws.SendMessage(track, TBM_SETTICFREQ, 1, 0);
    ws.SendMessage(track, TBM_SETLINESIZE, 0, 1);
    ws.SendMessage(track, TBM_SETPOS, 1, 3);
  }

  Hwnd Window() const { return window_; }
  Hwnd Get(PanelId id) const { return ids_[id - kLabel]; }
  int32_t Scale() const { return s_; }
  // The screen point at (x, y) of the 96-dpi layout.
  Point At(int32_t x, int32_t y) const { return {x * s_, y * s_}; }
  // The centre of a control on the screen.
  Point Centre(PanelId id) const {
    Rect r;
    ws_.GetWindowRect(Get(id), r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

 private:
  void Add(const char16_t* cls, const char16_t* text, uint32_t style, Rect r, PanelId id) {
    const std::u16string title = text ? text : u"";
    ids_.resize(id - kLabel + 1);
    ids_[id - kLabel] =
        ws_.CreateWindow(cls, text ? &title : nullptr, WS_CHILD | WS_VISIBLE | style,
                         {r.left * s_, r.top * s_, r.right * s_, r.bottom * s_}, window_, id);
  }

  WindowSystem& ws_;
  int32_t s_ = 1;
  Hwnd window_;
  std::vector<Hwnd> ids_;
};

}  // namespace scryva::ui::testing
