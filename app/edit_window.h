#pragma once
// The page-number field: an edit control whose Enter goes to the viewer, with a font that
// follows the field's height.

#include "app/app_host_window.h"

namespace scryva::app {

inline constexpr uint32_t kEditWindowStyle = 0x50013085;

class EditWindow final : public AppHostWindow {
 public:
  explicit EditWindow(ShellState& state) : AppHostWindow(state) {}
  ~EditWindow() override;

  void SetRect(const IntRect& rect) override;
  ui::WindowProc ReplacedProc() const { return replaced_; }

 protected:
  bool Attach() override;

 private:
  ui::WindowProc replaced_ = nullptr;
  ui::Hgdi font_;
};

// The field's font height for its height in pixels: 12 / 17 of it, truncated toward zero.
int32_t EditFontHeight(int32_t field_height);

intptr_t EditWindowProc(ui::WindowSystem& system, ui::Hwnd window, const ui::Msg& msg);

}  // namespace scryva::app
