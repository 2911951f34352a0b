#pragma once
// The splash: a popup over the whole screen with the product's mark while the program
// starts, ended by its timer. It counts as pending from its showing until it ends; one that
// cannot be made is not pending, and one that is never painted still ends one duration after
// it was made, so that the open dialogs never ignore their commands for ever.

#include <cstdint>

#include "app/dialog_base.h"

namespace scryva::app {

class SplashPopup final : public DialogBase {
 public:
  explicit SplashPopup(ShellState& state);
  ~SplashPopup() override;

  // Keeps the duration and title and shows the popup; a popup that cannot be made is no
  // longer pending.
  void Show(int32_t duration_ms, const char16_t* title);

  uint32_t TemplateId() override;
  void OnInitDialog() override;
  void OnSize(uint32_t type, int32_t width, int32_t height) override;
  bool OnEraseBackground(ui::Hdc) override { return true; }
  void OnPaint() override;
  void OnTimer(uintptr_t timer) override;
  void OnSettingChange(uintptr_t wParam, intptr_t lParam) override;

  int32_t DurationMs() const { return duration_ms_; }

 private:
  // Draws the mark into the area: white, the title centred.
  void PaintArea(ui::Hdc dc, const ui::Rect& area);
  void Finish();

  int32_t duration_ms_ = 0;
  bool first_paint_ = true;
};

}  // namespace scryva::app
