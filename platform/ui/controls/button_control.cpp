// Buttons: push buttons, check boxes and owner-drawn buttons. A press takes the focus and the
// pen; the button clicks only when the pen is lifted over it.
#include <memory>

#include "platform/ui/controls/control_support.h"
#include "platform/ui/controls/controls.h"

namespace scryva::ui {

namespace {

struct ButtonState final : ControlState {
  bool tracking = false;  // the pen went down on the button and is still down
  bool pushed = false;    // drawn pressed
  uintptr_t check = BST_UNCHECKED;
};

ButtonState& ButtonStateOf(WindowSystem& system, Hwnd hwnd) {
  if (auto* state = dynamic_cast<ButtonState*>(system.GetControlState(hwnd))) return *state;
  auto fresh = std::make_unique<ButtonState>();
  ButtonState& ref = *fresh;
  system.SetControlState(hwnd, std::move(fresh));
  return ref;
}

uint32_t TypeOf(WindowSystem& system, Hwnd hwnd) { return system.GetStyle(hwnd) & BS_TYPEMASK; }

bool IsCheckBox(uint32_t type) { return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX; }

void SetPushed(WindowSystem& system, Hwnd hwnd, ButtonState& state, bool pushed) {
  if (state.pushed == pushed) return;
  state.pushed = pushed;
  system.InvalidateRect(hwnd, nullptr, false);
}

// The click: an automatic check box turns its check over first; the parent hears of it last
// because it may destroy the button.
void Click(WindowSystem& system, Hwnd hwnd, ButtonState& state) {
  if (TypeOf(system, hwnd) == BS_AUTOCHECKBOX) {
    state.check = state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    system.InvalidateRect(hwnd, nullptr, false);
  }
  NotifyCommand(system, hwnd, BN_CLICKED);
}

std::u16string TextOf(WindowSystem& system, Hwnd hwnd) {
  std::u16string text(static_cast<size_t>(system.GetWindowTextLength(hwnd)), u'\0');
  system.GetWindowText(hwnd, text.data(), static_cast<int>(text.size()) + 1);
  return text;
}

void PaintButton(WindowSystem& system, Hwnd hwnd, ButtonState& state) {
  Gdi& gdi = system.Graphics();
  PaintStruct ps;
  const Hdc dc = system.BeginPaint(hwnd, ps);
  Rect client;
  system.GetClientRect(hwnd, client);
  const bool enabled = IsEnabled(system, hwnd);
  const bool focused = system.GetFocus() == hwnd;
  const uint32_t type = TypeOf(system, hwnd);
  if (type == BS_OWNERDRAW) {
    DrawItemStruct item;
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<uint32_t>(system.GetId(hwnd));
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = (state.pushed ? ODS_SELECTED : 0) | (enabled ? 0 : ODS_DISABLED) |
                     (focused ? ODS_FOCUS : 0);
    item.hwndItem = hwnd;
    item.hDC = dc;
    item.rcItem = client;
    const Hwnd parent = system.GetParent(hwnd);
    if (parent)
      system.SendMessage(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<intptr_t>(&item));
    system.EndPaint(hwnd, ps);
    return;
  }
  const int32_t one = Scaled(system, 1);
  ControlFont font(system, hwnd, dc);
  gdi.SetBkMode(dc, TRANSPARENT);
  gdi.SetTextColor(dc, enabled ? kTextColor : kDisabledColor);
  const std::u16string text = TextOf(system, hwnd);
  if (IsCheckBox(type)) {
    FillColor(gdi, dc, client, kWindowColor);
    const int32_t box = Scaled(system, 13);
    const int32_t top = client.top + (client.Height() - box) / 2;
    const Rect square{client.left + one, top, client.left + one + box, top + box};
    FillColor(gdi, dc, square, state.pushed ? kPressedColor : kWindowColor);
    for (int32_t i = 0; i < one; ++i) {
      FrameColor(gdi, dc, {square.left + i, square.top + i, square.right - i, square.bottom - i},
                 enabled ? kFrameColor : kDisabledColor);
    }
    if (state.check == BST_CHECKED) {
      // A tick: two strokes, as thick as the dpi makes a pixel.
      const Hgdi pen = gdi.CreatePen(one, enabled ? kTextColor : kDisabledColor);
      const Hgdi old = gdi.SelectObject(dc, pen);
      for (int32_t t = 0; t < 2 * one; ++t) {
        gdi.MoveTo(dc, square.left + box / 5, square.top + box / 2 + t - one);
        gdi.LineTo(dc, square.left + box * 2 / 5, square.top + box * 7 / 10 + t - one);
        gdi.LineTo(dc, square.left + box * 4 / 5, square.top + box * 3 / 10 + t - one);
      }
      gdi.SelectObject(dc, old);
      gdi.DeleteObject(pen);
    }
    Rect label{client.left + CheckBoxLabelInset(system), client.top, client.right, client.bottom};
    // A label wider than its room wraps at word ends as a static's text does, its lines
    // centred on the square's row together.
    Size single{};
    gdi.GetTextExtentPoint(dc, text, single);
    if (single.cx > label.Width()) {
      Rect lines{label.left, 0, label.right, 0};
      gdi.DrawText(dc, text, lines, DT_LEFT | DT_EDITCONTROL | DT_CALCRECT);
      Rect wrapped{label.left, client.top + (client.Height() - lines.Height()) / 2, label.right,
                   client.bottom};
      gdi.DrawText(dc, text, wrapped, DT_LEFT | DT_EDITCONTROL);
    } else {
      gdi.DrawText(dc, text, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    if (focused)
      FrameColor(gdi, dc, {label.left - 2 * one, client.top, client.right, client.bottom},
                 kFocusColor);
  } else {
    FillColor(gdi, dc, client, state.pushed ? kPressedColor : kFaceColor);
    const bool strong = focused || (system.GetStyle(hwnd) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    for (int32_t i = 0; i < (strong ? 2 * one : one); ++i) {
      FrameColor(gdi, dc, {client.left + i, client.top + i, client.right - i, client.bottom - i},
                 !enabled  ? kDisabledColor
                 : focused ? kFocusColor
                           : kFrameColor);
    }
    Rect label = client;
    gdi.DrawText(dc, text, label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  system.EndPaint(hwnd, ps);
}

bool PenInside(WindowSystem& system, Hwnd hwnd, intptr_t lParam) {
  Rect client;
  system.GetClientRect(hwnd, client);
  return client.Contains(PointFromParam(lParam));
}

}  // namespace

intptr_t ButtonProc(WindowSystem& system, Hwnd hwnd, const Msg& msg) {
  ButtonState& state = ButtonStateOf(system, hwnd);
  switch (msg.id) {
    case WM_PAINT:
      PaintButton(system, hwnd, state);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_GETDLGCODE: {
      const uint32_t type = TypeOf(system, hwnd);
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!IsEnabled(system, hwnd)) return 0;
      system.SetFocus(hwnd);
      if (!system.IsWindow(hwnd)) return 0;
      system.SetCapture(hwnd);
      state.tracking = true;
      SetPushed(system, hwnd, state, true);
      return 0;
    case WM_MOUSEMOVE:
      if (state.tracking) SetPushed(system, hwnd, state, PenInside(system, hwnd, msg.lParam));
      return 0;
    case WM_LBUTTONUP: {
      if (!state.tracking) return 0;
      state.tracking = false;
      const bool inside = PenInside(system, hwnd, msg.lParam);
      SetPushed(system, hwnd, state, false);
      if (system.GetCapture() == hwnd) system.ReleaseCapture();
      if (inside && system.IsWindow(hwnd)) Click(system, hwnd, state);
      return 0;
    }
    case WM_CAPTURECHANGED:
      state.tracking = false;
      SetPushed(system, hwnd, state, false);
      return 0;
    case WM_KEYDOWN:
      if (msg.wParam == VK_SPACE && IsEnabled(system, hwnd)) SetPushed(system, hwnd, state, true);
      return 0;
    case WM_KEYUP:
      if (msg.wParam == VK_SPACE && state.pushed) {
        SetPushed(system, hwnd, state, false);
        Click(system, hwnd, state);
      }
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (msg.id == WM_KILLFOCUS) SetPushed(system, hwnd, state, false);
      system.InvalidateRect(hwnd, nullptr, false);
      return 0;
    case BM_GETCHECK:
      return static_cast<intptr_t>(state.check);
    case BM_SETCHECK:
      state.check = msg.wParam == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
      system.InvalidateRect(hwnd, nullptr, false);
      return 0;
    case BM_GETSTATE:
      return static_cast<intptr_t>(state.check) | (state.pushed ? BST_PUSHED : 0) |
             (system.GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPushed(system, hwnd, state, msg.wParam != 0);
      return 0;
    case BM_CLICK:
      if (IsEnabled(system, hwnd)) Click(system, hwnd, state);
      return 0;
    case WM_SETTEXT:
    case WM_SETFONT:
    case WM_ENABLE: {
      const intptr_t result = system.DefWindowProc(hwnd, msg);
      system.InvalidateRect(hwnd, nullptr, false);
      return result;
    }
    default:
      return system.DefWindowProc(hwnd, msg);
  }
}

}  // namespace scryva::ui
