#include "app/text_dialogs.h"

#include "app/dialog_templates.h"
#include "platform/ui/controls/control_messages.h"

namespace scryva::app {

bool EndOnCommand(DialogBase& dialog, uintptr_t wParam, uint32_t accept, uint32_t dismiss) {
  if (ui::HighWord(wParam) != 0) return false;
  const uint32_t id = ui::LowWord(wParam);
  if (id == accept) {
    dialog.End(kDialogOk);
    return true;
  }
  if (dismiss != 0 && id == dismiss) {
    dialog.End(kDialogCancel);
    return true;
  }
  return false;
}

bool AppFindDialog::SetString(int32_t key, const char16_t* text) {
  switch (key) {
    case 1101:
      prompt_.AssignText(text);
      return true;
    case 1102:
      text_.AssignText(text);
      return true;
    case 1103:
    case 1104:
    case 1105:
      labels_[static_cast<size_t>(key - 1103)].AssignText(text);
      return true;
    default:
      return false;
  }
}

uint32_t AppFindDialog::TemplateId() {
  return GetSmallDialogFlag(state_) ? kCompactFindTemplate : kFindTemplate;
}

void AppFindDialog::OnInitDialog() {
  input_panel_dialog_ = true;
  DefaultInitDialog();
  SetItemText(1020, prompt_);
  // The prompt and the options get the larger font as the other dialogs' labels do.
  ApplyMinimumFont(Item(1020), 0, kMinimumFontLanguages);
  for (int32_t i = 0; i < 3; ++i) {
    SetItemText(1022 + i, labels_[static_cast<size_t>(i)]);
    state_.system.SendMessage(Item(1022 + i), ui::BM_SETCHECK,
                              flags_[static_cast<size_t>(i)] ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    ApplyMinimumFont(Item(1022 + i), static_cast<size_t>(1 + i), kMinimumFontLanguages);
  }
  // The previous search text comes selected, so that typing replaces it.
  PrepareEdit(kEdit, text_);
  StretchToDialogWidth(Item(kEdit));
}

void AppFindDialog::OnDestroy() {
  ReadItemText(kEdit, text_);
  for (int32_t i = 0; i < 3; ++i) {
    flags_[static_cast<size_t>(i)] =
        state_.system.SendMessage(Item(1022 + i), ui::BM_GETCHECK) ==
        static_cast<intptr_t>(ui::BST_CHECKED);
  }
}

void AppFindDialog::OnSize(uint32_t, int32_t, int32_t) { StretchToDialogWidth(Item(kEdit)); }

bool AppFindDialog::OnCommand(uintptr_t wParam, intptr_t) {
  return EndOnCommand(*this, wParam, kFindCommand, kDismissCommand);
}

bool AppGoToPageDialog::SetString(int32_t key, const char16_t* text) {
  if (key < 1601 || key > 1604) return false;
  texts_[static_cast<size_t>(key - 1601)].AssignText(text);
  return true;
}

uint32_t AppGoToPageDialog::TemplateId() {
  return GetSmallDialogFlag(state_) ? kCompactGoToPageTemplate : kGoToPageTemplate;
}

void AppGoToPageDialog::OnInitDialog() {
  input_panel_dialog_ = true;
  DefaultInitDialog();
  SetItemText(1050, texts_[0]);
  SetItemText(1053, texts_[1]);
  SetItemText(1052, texts_[2]);
  PrepareEdit(kEdit, texts_[3]);
  size_t slot = 0;
  for (const int32_t id : {1050, 1053, 1052}) ApplyMinimumFont(Item(id), slot++, kMinimumFontLanguages);
}

bool AppGoToPageDialog::OnCommand(uintptr_t wParam, intptr_t) {
  return EndOnCommand(*this, wParam, kAcceptCommand, kDismissCommand);
}

bool AppPasswordDialog::SetString(int32_t key, const char16_t* text) {
  if (key != 1701) return false;
  prompt_.AssignText(text);
  return true;
}

uint32_t AppPasswordDialog::TemplateId() { return kPasswordTemplate; }

void AppPasswordDialog::OnInitDialog() {
  input_panel_dialog_ = true;
  DefaultInitDialog();
  SetItemText(1040, prompt_);
  PrepareEdit(kEdit, HostString());
}

bool AppPasswordDialog::OnCommand(uintptr_t wParam, intptr_t) {
  return EndOnCommand(*this, wParam, kAcceptCommand, kDismissCommand);
}

}  // namespace scryva::app
