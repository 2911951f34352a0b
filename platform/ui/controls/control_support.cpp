#include "platform/ui/controls/control_support.h"

namespace scryva::ui {

namespace {
// The handheld's dialog font: 8 points at 96 dpi.
constexpr int32_t kUiFontPixels = 11;
}  // namespace

ControlFont::ControlFont(WindowSystem& system, Hwnd hwnd, Hdc dc)
    : gdi_(system.Graphics()), dc_(dc) {
  Hgdi font{static_cast<uint64_t>(system.SendMessage(hwnd, WM_GETFONT))};
  if (!font) {
    const int32_t dpi = gdi_.GetDeviceCaps(dc, LOGPIXELSY);
    platform::LogFont logical{-kUiFontPixels * (dpi > 0 ? dpi : 96) / 96, 400, false, 0x20,
                              u"Tahoma"};
    own_ = gdi_.CreateFontIndirect(logical);
    font = own_;
  }
  previous_ = gdi_.SelectObject(dc, font);
}

ControlFont::~ControlFont() {
  if (previous_) gdi_.SelectObject(dc_, previous_);
  if (own_) gdi_.DeleteObject(own_);
}

int32_t Scaled(WindowSystem& system, int32_t units) {
  const int32_t dpi = system.GetBackend().Screen().dpi;
  return units * (dpi > 0 ? dpi : 96) / 96;
}

int32_t CheckBoxLabelInset(WindowSystem& system) {
  return Scaled(system, 1) + Scaled(system, 13) + 4 * Scaled(system, 1);
}

void FillColor(Gdi& gdi, Hdc dc, const Rect& rect, ColorRef color) {
  const Hgdi brush = gdi.CreateSolidBrush(color);
  gdi.FillRect(dc, rect, brush);
  gdi.DeleteObject(brush);
}

void FrameColor(Gdi& gdi, Hdc dc, const Rect& rect, ColorRef color) {
  if (rect.IsEmpty()) return;
  const Hgdi brush = gdi.CreateSolidBrush(color);
  gdi.FillRect(dc, {rect.left, rect.top, rect.right, rect.top + 1}, brush);
  gdi.FillRect(dc, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, brush);
  gdi.FillRect(dc, {rect.left, rect.top, rect.left + 1, rect.bottom}, brush);
  gdi.FillRect(dc, {rect.right - 1, rect.top, rect.right, rect.bottom}, brush);
  gdi.DeleteObject(brush);
}

bool IsEnabled(WindowSystem& system, Hwnd hwnd) {
  return (system.GetStyle(hwnd) & WS_DISABLED) == 0;
}

bool IsScrollBarPen(WindowSystem& system, Hwnd hwnd, const Msg& msg) {
  switch (msg.id) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      Rect client;
      system.GetClientRect(hwnd, client);
      return !client.Contains(PointFromParam(msg.lParam));
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      return system.ScrollBarHeld(hwnd);
    default:
      return false;
  }
}

void NotifyCommand(WindowSystem& system, Hwnd control, uint32_t code) {
  const Hwnd parent = system.GetParent(control);
  if (!parent) return;
  system.SendMessage(parent, WM_COMMAND,
                     MakeWParam(static_cast<uint32_t>(system.GetId(control)), code),
                     HwndParam(control));
}

}  // namespace scryva::ui
