#include "app/app_message_box.h"

#include "app/app_host_window.h"
#include "app/dialog_base.h"
#include "platform/ui/shell/message_box.h"
#include "viewer/session/busy_state.h"

namespace scryva::app {

void AppMessageBox::SetKind(int32_t kind) {
  if (kind == kMessageKindOneButton) {
    style_ = ui::MB_ICONEXCLAMATION;
  } else if (kind == kMessageKindYesNo) {
    style_ = ui::MB_ICONQUESTION | ui::MB_YESNO;
  }
}

int32_t AppMessageBox::Run() {
  ViewerContext* context = state_.context;
  if (context != nullptr) ViewerBeginModalUi(*context);
  SwitchInputPanel(state_.shell, false);
  AppHostWindow* main = context != nullptr ? MainWindowObject(state_) : nullptr;
  const int answer = ui::MessageBox(
      state_.shell, main != nullptr ? main->Handle() : ui::Hwnd{},
      {text_.Characters(), static_cast<size_t>(text_.Length())},
      {caption_.Characters(), static_cast<size_t>(caption_.Length())}, style_);
  if (context != nullptr) ViewerEndModalUi(*context);
  if (answer == ui::IDYES) return kDialogYes;
  if (answer == ui::IDNO) return kDialogNo;
  return kDialogOk;
}

}  // namespace scryva::app
