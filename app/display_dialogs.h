#pragma once
// The dialogs that show more than they ask: the zoom slider, the document's properties
// (values set while it is up show at once) and the About box.

#include <array>

#include "app/dialog_base.h"
#include "viewer/host/about_dialog.h"
#include "viewer/host/properties_dialog.h"
#include "viewer/host/zoom_dialog.h"

namespace scryva::app {

class AppZoomDialog final : public ShellDialog<ZoomDialog> {
 public:
  using ShellDialog::ShellDialog;

  bool SetString(int32_t key, const char16_t* text) override;
  int32_t Value() override { return value_; }
  void SetValues(int32_t count, const int32_t* values, int32_t current_index,
                 int32_t current_value) override;

  uint32_t TemplateId() override;
  void OnInitDialog() override;
  void OnHScroll(uint32_t code, uint32_t position, ui::Hwnd control) override;
  bool OnCommand(uintptr_t wParam, intptr_t lParam) override;

 private:
  void ShowCurrentValue();
  void FitSliderToWidth(ui::Hwnd trackbar);

  HostString label_;
  const int32_t* values_ = nullptr;
  int32_t count_ = 0;
  int32_t index_ = 0;
  int32_t value_ = 100;
};

class AppPropertiesDialog final : public ShellDialog<PropertiesDialog> {
 public:
  using ShellDialog::ShellDialog;

  bool SetString(int32_t key, const char16_t* text) override;

  uint32_t TemplateId() override;
  void OnInitDialog() override;
  void OnSize(uint32_t type, int32_t width, int32_t height) override;
  bool OnCommand(uintptr_t wParam, intptr_t lParam) override;

 private:
  std::array<HostString, 5> labels_;
  std::array<HostString, 5> values_;
};

class AppAboutDialog final : public ShellDialog<AboutDialog> {
 public:
  using ShellDialog::ShellDialog;

  bool SetString(int32_t key, const char16_t* text) override;

  uint32_t TemplateId() override;
  void OnInitDialog() override;
  void OnSize(uint32_t type, int32_t width, int32_t height) override;
  bool OnCommand(uintptr_t wParam, intptr_t lParam) override;

 private:
  HostString body_;
};

}  // namespace scryva::app
