#include "viewer/open/password_prompt.h"

#include "runtime/main_task_call.h"
#include "viewer/host/viewer_host.h"
#include "viewer/menus/menu_tree.h"
#include "viewer/menus/viewer_messages.h"
#include "viewer/session/host_calls.h"
#include "viewer/session/viewer_session.h"
#include "viewer/strings/ui_strings.h"

namespace scryva {
namespace {

// The dialog is destroyed however its run ends, and the running dialog never outlives it.
class PasswordDialogRun {
 public:
  PasswordDialogRun(ViewerSession& session, PasswordDialog* dialog)
      : session_(session), dialog_(dialog) {}
  PasswordDialogRun(const PasswordDialogRun&) = delete;
  PasswordDialogRun& operator=(const PasswordDialogRun&) = delete;
  ~PasswordDialogRun() {
    session_.prompting_password = false;
    if (session_.running_dialog == dialog_) session_.running_dialog = nullptr;
    session_.Host().DestroyPasswordDialog(dialog_);
  }

 private:
  ViewerSession& session_;
  PasswordDialog* dialog_;
};

}  // namespace

void PasswordDialogBody(PasswordRequest& request) {
  request.entered = false;
  if (request.session == nullptr) return;
  ViewerSession& session = *request.session;
  PasswordDialog* dialog = session.Host().CreatePasswordDialog();
  if (dialog == nullptr) return;
  PasswordDialogRun run(session, dialog);
  dialog->SetTitle(session.product_name);
  dialog->SetString(1701, UiString(session.language_index, kStrEnterPassword));
  dialog->SetSoftKeyMenu(session.ok_cancel_menu);
  session.running_dialog = dialog;
  session.prompting_password = true;
  const int32_t result = dialog->Run();
  session.prompting_password = false;
  session.running_dialog = nullptr;
  if (result != kDialogOk) return;
  const char16_t* text = dialog->Password();
  request.password->clear();
  for (const char16_t* unit = text; unit != nullptr && *unit != 0; ++unit) {
    request.password->push_back(static_cast<char>(*unit & 0xFF));
  }
  request.entered = true;
}

bool PromptForPassword(ViewerSession& session, std::string& password) {
  PasswordRequest request{&session, &password, false};
  // The dialog runs on the main task, like every host call.
  CallOnMainTask(session.Engine(), [&] { PasswordDialogBody(request); });
  return !request.entered;
}

bool CheckPasswordRetries(ViewerSession& session, int failures) {
  if (failures < kMaxPasswordFailures) return true;
  session.open_failure = OpenFailure::kWrongPassword;
  session.open_failure_reported = true;
  ReportOpenFailed(session);
  ShowLocalizedMessage(session, kStrCouldNotDecrypt);
  return false;
}

}  // namespace scryva
