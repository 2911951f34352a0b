#pragma once
// The page-number field: an edit control whose Enter goes to the viewer, with a font that
// follows the field's height and narrows until the text the viewer sets fits its width.

#include "app/app_host_window.h"

namespace scryva::app {

inline constexpr uint32_t kEditWindowStyle = 0x50013085;

class EditWindow final : public AppHostWindow {
 public:
  explicit EditWindow(ShellState& state) : AppHostWindow(state) {}
  ~EditWindow() override;

  void SetRect(const IntRect& rect) override;
  void SetText(const char16_t* text) override;
  ui::WindowProc ReplacedProc() const { return replaced_; }

 protected:
  bool Attach() override;

 private:
  // Gives the field the largest font, up to the one its height asks for, in which its text
  // fits; a text that is wider even in the smallest scrolls (the field never wraps).
  void FitFont();
  ui::Hgdi MakeFont(int32_t height);
  int32_t TextWidthIn(ui::Hgdi font, std::u16string_view text);

  ui::WindowProc replaced_ = nullptr;
  ui::Hgdi font_;
  int32_t font_height_ = -1;
};

// The field's font height for its height in pixels: 12 / 17 of it, truncated toward zero.
int32_t EditFontHeight(int32_t field_height);
// The smallest font a text is narrowed to: still readable digits.
inline constexpr int32_t kSmallestEditFontHeight = 7;

intptr_t EditWindowProc(ui::WindowSystem& system, ui::Hwnd window, const ui::Msg& msg);

}  // namespace scryva::app
