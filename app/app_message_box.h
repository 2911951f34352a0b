#pragma once
// The viewer's messages: an error with one button, or a yes-or-no question, in the platform's
// message box with the product name as caption.

#include <cstdint>

#include "app/host_string.h"
#include "app/shell_state.h"
#include "viewer/host/message_box_prompt.h"

namespace scryva::app {

class AppMessageBox final : public MessageBoxPrompt {
 public:
  explicit AppMessageBox(ShellState& state) : state_(state) {}

  void SetTitle(const char16_t* text) override { caption_.AssignText(text); }
  bool SetString(int32_t, const char16_t*) override { return false; }
  bool CanCancel() override { return false; }
  bool Cancel() override { return false; }
  void SetSoftKeyMenu(const MenuNode*) override {}
  // kDialogYes, kDialogNo, or kDialogOk for anything else.
  int32_t Run() override;
  void SetText(const char16_t* text) override { text_.AssignText(text); }
  void SetKind(int32_t kind) override;

  uint32_t Style() const { return style_; }

 private:
  ShellState& state_;
  HostString caption_;
  HostString text_;
  uint32_t style_ = 0x30;  // MB_ICONEXCLAMATION
};

}  // namespace scryva::app
