// The message box: a modal dialog laid out from its text, with its own soft-key bar.
#include "platform/ui/shell/message_box.h"

#include <string>

#include "platform/ui/controls/control_messages.h"
#include "platform/ui/controls/control_support.h"
#include "platform/ui/shell/dialog.h"
#include "platform/ui/shell/menu_bar.h"

namespace scryva::ui {
namespace {

struct BoxParams {
  std::u16string text;
  std::u16string caption;
  uint32_t type = 0;
  Hgdi font;
  Hgdi icon_font;
  Rect caption_rect;
  Rect icon_rect;
  Rect text_rect;
};

bool IsYesNo(uint32_t type) { return (type & MB_TYPEMASK) == MB_YESNO; }

struct IconLook {
  ColorRef fill;
  ColorRef ink;
  const char16_t* mark;
};

IconLook LookOf(uint32_t type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
      return {Rgb(0xD0, 0x20, 0x20), Rgb(0xFF, 0xFF, 0xFF), u"X"};
    case MB_ICONQUESTION:
      return {Rgb(0x20, 0x60, 0xC0), Rgb(0xFF, 0xFF, 0xFF), u"?"};
    case MB_ICONEXCLAMATION:
      return {Rgb(0xF0, 0xC0, 0x20), Rgb(0x00, 0x00, 0x00), u"!"};
    case MB_ICONASTERISK:
      return {Rgb(0x20, 0x60, 0xC0), Rgb(0xFF, 0xFF, 0xFF), u"i"};
    default:
      return {0, 0, nullptr};
  }
}

void PaintBox(WindowSystem& ws, Hwnd hwnd, BoxParams& box) {
  Gdi& gdi = ws.Graphics();
  PaintStruct ps;
  const Hdc dc = ws.BeginPaint(hwnd, ps);
  Rect client;
  ws.GetClientRect(hwnd, client);
  FillColor(gdi, dc, client, kWindowColor);
  const Hgdi old = gdi.SelectObject(dc, box.font);
  gdi.SetBkMode(dc, TRANSPARENT);
  if (!box.caption_rect.IsEmpty()) {
    FillColor(gdi, dc, box.caption_rect, Rgb(0x10, 0x28, 0x50));
    gdi.SetTextColor(dc, Rgb(0xFF, 0xFF, 0xFF));
    Rect label = box.caption_rect;
    label.left += ShellOf(ws).Scaled(6);
    gdi.DrawText(dc, box.caption, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  const IconLook look = LookOf(box.type);
  if (look.mark) {
    // A filled disc with the icon's mark.
    const Rect r = box.icon_rect;
    const int32_t radius = r.Width() / 2;
    const int32_t cx = r.left + radius, cy = r.top + radius;
    for (int32_t dy = -radius; dy < radius; ++dy) {
      int32_t half = 0;
      while (int64_t{half + 1} * (half + 1) + int64_t{dy} * dy <= int64_t{radius} * radius) ++half;
      FillColor(gdi, dc, {cx - half, cy + dy, cx + half, cy + dy + 1}, look.fill);
    }
    gdi.SelectObject(dc, box.icon_font);
    gdi.SetTextColor(dc, look.ink);
    Rect mark = r;
    gdi.DrawText(dc, look.mark, mark, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    gdi.SelectObject(dc, box.font);
  }
  FrameColor(gdi, dc, client, kFrameColor);
  gdi.SelectObject(dc, old);
  ws.EndPaint(hwnd, ps);
}

void Layout(Shell& shell, Hwnd hwnd, BoxParams& box) {
  WindowSystem& ws = shell.System();
  Gdi& gdi = ws.Graphics();
  const int32_t one = shell.Scaled(1);
  const Rect work = shell.WorkArea();
  const int32_t bar = shell.MenuBarHeight();
  const bool phone = shell.IsSmartphone();
  const int32_t margin = phone ? 0 : 8 * one;
  const int32_t width = std::max(work.Width() - 2 * margin, 60 * one);
  const int32_t caption = phone ? 0 : 22 * one;
  const int32_t icon = LookOf(box.type).mark ? 32 * one : 0;
  const int32_t text_left = 8 * one + (icon ? icon + 8 * one : 0);
  Rect measured{0, 0, std::max(width - text_left - 8 * one, 10 * one), 0};
  const Hdc dc = ws.GetDC({});
  const Hgdi old = gdi.SelectObject(dc, box.font);
  gdi.DrawText(dc, box.text, measured, DT_LEFT | DT_EDITCONTROL | DT_CALCRECT);
  gdi.SelectObject(dc, old);
  ws.ReleaseDC({}, dc);
  const int32_t body = std::max(icon, measured.Height());
  const int32_t buttons = 24 * one;
  int32_t height = caption + 8 * one + body + 10 * one + buttons + 8 * one;
  const int32_t room = std::max(work.Height() - bar, 40 * one);
  height = std::min(height, room);
  Rect rect = phone ? Rect{work.left, work.top, work.right, work.top + room}
                    : RectFromSize(work.left + margin, work.top + (room - height) / 2, width, height);
  ws.MoveWindow(hwnd, rect, true);
  box.caption_rect = {0, 0, rect.Width(), caption};
  box.icon_rect = RectFromSize(8 * one, caption + 8 * one, icon, icon);
  box.text_rect = RectFromSize(text_left, caption + 8 * one, measured.Width() + one,
                               measured.Height());
  // The text is a static of its own, which wraps it as measured here: like every label, it
  // can be measured against its box from outside.
  const Hwnd text_window = ws.CreateWindow(kStaticClass, &box.text,
                                           WS_CHILD | WS_VISIBLE | SS_LEFT, box.text_rect, hwnd,
                                           kMessageTextId);
  ws.SendMessage(text_window, WM_SETFONT, static_cast<uintptr_t>(box.font.value), 0);
  // The buttons, centred in a row at the bottom.
  const ShellButtonTexts& texts = shell.ButtonTexts();
  struct Button {
    intptr_t id;
    const std::u16string* text;
  };
  std::vector<Button> row;
  if (IsYesNo(box.type)) {
    row = {{IDYES, &texts.yes}, {IDNO, &texts.no}};
  } else {
    row = {{IDOK, &texts.ok}};
  }
  const int32_t button_width = 64 * one, gap = 8 * one;
  const int32_t total = static_cast<int32_t>(row.size()) * button_width +
                        static_cast<int32_t>(row.size() - 1) * gap;
  int32_t x = (rect.Width() - total) / 2;
  const int32_t y = rect.Height() - 8 * one - buttons;
  for (const Button& b : row) {
    const Hwnd button = ws.CreateWindow(kButtonClass, b.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                        RectFromSize(x, y, button_width, buttons), hwnd,
                                        static_cast<uintptr_t>(b.id));
    ws.SendMessage(button, WM_SETFONT, static_cast<uintptr_t>(box.font.value), 0);
    x += button_width + gap;
  }
  // The soft keys give the same answers.
  MenuBarResource keys;
  for (const Button& b : row) {
    keys.buttons.push_back({I_IMAGENONE, static_cast<uint32_t>(b.id), TBSTATE_ENABLED,
                            TBSTYLE_AUTOSIZE, 0, -1});
  }
  if (const Hwnd bar_window = CreateMenuBarFrom(shell, hwnd, keys, SHCMBF_HIDESIPBUTTON,
                                                shell.Resources())) {
    for (size_t i = 0; i < row.size(); ++i) {
      std::u16string text = *row[i].text;
      TbButtonInfo info;
      info.dwMask = TBIF_BYINDEX | TBIF_TEXT;
      info.pszText = text.data();
      ws.SendMessage(bar_window, TB_SETBUTTONINFO, i, reinterpret_cast<intptr_t>(&info));
    }
  }
}

intptr_t BoxProc(WindowSystem& ws, Hwnd hwnd, const Msg& msg) {
  auto* box = static_cast<BoxParams*>(ws.GetUserData(hwnd));
  switch (msg.id) {
    case WM_INITDIALOG: {
      box = reinterpret_cast<BoxParams*>(msg.lParam);
      ws.SetUserData(hwnd, box);
      Layout(ShellOf(ws), hwnd, *box);
      return 1;
    }
    case WM_PAINT:
      if (!box) return 0;
      PaintBox(ws, hwnd, *box);
      return 1;
    case WM_ERASEBKGND:
      return 1;
    case WM_COMMAND: {
      if (!box || HighWord(msg.wParam) != BN_CLICKED) return 0;
      const auto id = static_cast<intptr_t>(LowWord(msg.wParam));
      if (id == IDOK || id == IDYES || id == IDNO) {
        EndDialog(ShellOf(ws), hwnd, id);
      } else if (id == IDCANCEL) {
        EndDialog(ShellOf(ws), hwnd, IsYesNo(box->type) ? IDNO : IDOK);
      }
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace

int MessageBox(Shell& shell, Hwnd owner, std::u16string_view text, std::u16string_view caption,
               uint32_t type) {
  WindowSystem& ws = shell.System();
  BoxParams box;
  box.text = std::u16string(text);
  box.caption = std::u16string(caption);
  box.type = type;
  Gdi& gdi = ws.Graphics();
  box.font = gdi.CreateFontIndirect({-shell.Scaled(12), 400, false, 0x20, u"Tahoma"});
  box.icon_font = gdi.CreateFontIndirect({-shell.Scaled(22), 700, false, 0x20, u"Tahoma"});
  DialogTemplate tmpl;
  tmpl.style = WS_POPUP;
  tmpl.title = box.caption;
  const intptr_t result =
      DialogBoxIndirectParam(shell, tmpl, ws.IsWindow(owner) ? owner : Hwnd{}, BoxProc,
                             reinterpret_cast<intptr_t>(&box));
  gdi.DeleteObject(box.font);
  gdi.DeleteObject(box.icon_font);
  if (result == IDOK || result == IDYES || result == IDNO) return static_cast<int>(result);
  return 0;
}

}  // namespace scryva::ui
