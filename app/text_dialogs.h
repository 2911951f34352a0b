#pragma once
// The dialogs that ask for a text: the search text with its three options, a page number and
// a document's password. Each edit takes at most kDialogTextLimit units, so what the user
// sees is what the viewer gets.

#include <array>

#include "app/dialog_base.h"
#include "viewer/host/find_dialog.h"
#include "viewer/host/go_to_page_dialog.h"
#include "viewer/host/password_dialog.h"

namespace scryva::app {

class AppFindDialog final : public ShellDialog<FindDialog> {
 public:
  using ShellDialog::ShellDialog;

  bool SetString(int32_t key, const char16_t* text) override;
  const char16_t* Text() override { return text_.Characters(); }
  void SetMatchCase(bool on) override { flags_[0] = on; }
  void SetWholeWord(bool on) override { flags_[1] = on; }
  void SetBackwards(bool on) override { flags_[2] = on; }
  bool MatchCase() override { return flags_[0]; }
  bool WholeWord() override { return flags_[1]; }
  bool Backwards() override { return flags_[2]; }

  uint32_t TemplateId() override;
  void OnInitDialog() override;
  void OnDestroy() override;
  void OnSize(uint32_t type, int32_t width, int32_t height) override;
  bool OnCommand(uintptr_t wParam, intptr_t lParam) override;
  bool IsTextField(int32_t id) override { return id == kEdit; }

 private:
  static constexpr int32_t kEdit = 1021;
  HostString prompt_;
  HostString text_;
  std::array<HostString, 3> labels_;
  std::array<bool, 3> flags_{};
};

class AppGoToPageDialog final : public ShellDialog<GoToPageDialog> {
 public:
  using ShellDialog::ShellDialog;

  bool SetString(int32_t key, const char16_t* text) override;
  const char16_t* Value() override { return texts_[3].Characters(); }

  uint32_t TemplateId() override;
  void OnInitDialog() override;
  void OnDestroy() override { ReadItemText(kEdit, texts_[3]); }
  bool OnCommand(uintptr_t wParam, intptr_t lParam) override;
  bool IsTextField(int32_t id) override { return id == kEdit; }

 private:
  static constexpr int32_t kEdit = 1051;
  // Keys 1601 to 1604: prompt, label, page count, value.
  std::array<HostString, 4> texts_;
};

class AppPasswordDialog final : public ShellDialog<PasswordDialog> {
 public:
  using ShellDialog::ShellDialog;

  bool SetString(int32_t key, const char16_t* text) override;
  const char16_t* Password() override { return password_.Characters(); }

  uint32_t TemplateId() override;
  void OnInitDialog() override;
  void OnDestroy() override { ReadItemText(kEdit, password_); }
  bool OnCommand(uintptr_t wParam, intptr_t lParam) override;
  bool IsTextField(int32_t id) override { return id == kEdit; }

 private:
  static constexpr int32_t kEdit = 1041;
  HostString prompt_;
  HostString password_;
};

// The soft keys' commands of the value dialogs: the first accepts, the second cancels.
inline constexpr uint32_t kAcceptCommand = 134;
inline constexpr uint32_t kDismissCommand = 135;
inline constexpr uint32_t kFindCommand = 112;

// A command whose identifier (with notification 0) is `accept` or `dismiss` ends the dialog
// with kDialogOk or kDialogCancel; true when it did. A dismiss of 0 is none.
bool EndOnCommand(DialogBase& dialog, uintptr_t wParam, uint32_t accept, uint32_t dismiss);

}  // namespace scryva::app
