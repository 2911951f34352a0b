#pragma once
// What every control needs: its font selected for a drawing, sizes that follow the dpi, flat
// frames and fills, and the notifications to its parent.

#include <cstdint>

#include "platform/ui/controls/control_messages.h"
#include "platform/ui/window_system.h"

namespace scryva::ui {

// The control's font selected into `dc` for a scope: the one given with WM_SETFONT, or the
// user-interface font at the context's dpi.
class ControlFont {
 public:
  ControlFont(WindowSystem& system, Hwnd hwnd, Hdc dc);
  ~ControlFont();
  ControlFont(const ControlFont&) = delete;
  ControlFont& operator=(const ControlFont&) = delete;

 private:
  Gdi& gdi_;
  Hdc dc_;
  Hgdi own_;
  Hgdi previous_;
};

// Device pixels for `units` pixels at 96 dpi.
int32_t Scaled(WindowSystem& system, int32_t units);

// Where a check box's label starts: after its square and a gap.
int32_t CheckBoxLabelInset(WindowSystem& system);

void FillColor(Gdi& gdi, Hdc dc, const Rect& rect, ColorRef color);
// A one-pixel frame just inside `rect`.
void FrameColor(Gdi& gdi, Hdc dc, const Rect& rect, ColorRef color);

// The flat look's colours.
inline constexpr ColorRef kFaceColor = Rgb(0xF0, 0xF0, 0xF0);
inline constexpr ColorRef kFrameColor = Rgb(0x70, 0x70, 0x70);
inline constexpr ColorRef kPressedColor = Rgb(0xC8, 0xD8, 0xF0);
inline constexpr ColorRef kFocusColor = Rgb(0x20, 0x60, 0xC0);
inline constexpr ColorRef kTextColor = Rgb(0x00, 0x00, 0x00);
inline constexpr ColorRef kDisabledColor = Rgb(0xA0, 0xA0, 0xA0);
inline constexpr ColorRef kWindowColor = Rgb(0xFF, 0xFF, 0xFF);
inline constexpr ColorRef kSelectionColor = Rgb(0x30, 0x60, 0xC0);

bool IsEnabled(WindowSystem& system, Hwnd hwnd);

// A pen message that belongs to the control's own scroll bar (down outside the client area,
// or anything while the bar is held): the control passes it to DefWindowProc.
bool IsScrollBarPen(WindowSystem& system, Hwnd hwnd, const Msg& msg);

// WM_COMMAND to the parent: the control's id and `code`, lParam the control.
void NotifyCommand(WindowSystem& system, Hwnd control, uint32_t code);

}  // namespace scryva::ui
