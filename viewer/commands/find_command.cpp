#include "viewer/commands/find_command.h"

#include <string>
#include <string_view>

#include "viewer/commands/dialog_pass.h"
#include "viewer/host/find_dialog.h"
#include "viewer/host/viewer_host.h"
#include "viewer/open/open_command.h"
#include "viewer/session/menu_node.h"
#include "viewer/session/viewer_session.h"
#include "viewer/strings/ui_strings.h"
#include "viewer/view/command_functors.h"

namespace scryva {
namespace {

constexpr int32_t kFindPromptKey = 1101;
constexpr int32_t kFindTextKey = 1102;
constexpr int32_t kMatchCaseKey = 1103;
constexpr int32_t kWholeWordKey = 1104;
constexpr int32_t kBackwardsKey = 1105;
constexpr uint32_t kFindTextCommand = 112;

using FindPass = DialogPass<FindDialog, &ViewerHost::DestroyFindDialog>;

// The session's flag is down again however the command ends.
class FindDialogUp {
 public:
  explicit FindDialogUp(ViewerSession& session) : session_(session) {
    session_.find_dialog_up = true;
  }
  FindDialogUp(const FindDialogUp&) = delete;
  FindDialogUp& operator=(const FindDialogUp&) = delete;
  ~FindDialogUp() { session_.find_dialog_up = false; }

 private:
  ViewerSession& session_;
};

// Takes the dialog's text and options as the session's; true when any differs.
bool StoreFindSettings(ViewerSession& session, FindDialog& dialog, std::u16string_view text) {
  bool changed = false;
  if (!session.search_string || *session.search_string != text) {
    session.search_string.reset();
    session.search_string.emplace(text);
    changed = true;
  }
  const bool match_case = dialog.MatchCase();
  const bool whole_word = dialog.WholeWord();
  const bool backwards = dialog.Backwards();
  changed = changed || match_case != session.find_match_case ||
            whole_word != session.find_whole_word || backwards != session.find_backwards;
  session.find_match_case = match_case;
  session.find_whole_word = whole_word;
  session.find_backwards = backwards;
  return changed;
}

}  // namespace

void RunFindDialog(ViewerSession& session) {
  if (SessionDocumentView(session) == nullptr || session.search_mode ||
      session.find_dialog_up) {
    return;
  }
  const FindDialogUp up(session);
  FindDialog* dialog = session.Host().CreateFindDialog();
  if (dialog == nullptr) return;
  FindPass pass(session, dialog);
  dialog->SetTitle(session.product_name);
  MenuNode find_key;
  MenuNode cancel_key;
  find_key.command = kFindTextCommand;
  find_key.text = UiString(session.language_index, kStrFind);
  find_key.next_sibling = &cancel_key;
  cancel_key.command = kCancelCommand;
  cancel_key.text = UiString(session.language_index, kStrCancel);
  dialog->SetSoftKeyMenu(&find_key);
  dialog->SetString(kFindPromptKey, UiString(session.language_index, kStrFind));
  dialog->SetString(kMatchCaseKey, UiString(session.language_index, kStrMatchCase));
  dialog->SetString(kWholeWordKey, UiString(session.language_index, kStrWholeWord));
  dialog->SetString(kBackwardsKey, UiString(session.language_index, kStrBackwards));
  if (session.search_string) dialog->SetString(kFindTextKey, session.search_string->c_str());
  dialog->SetMatchCase(session.find_match_case);
  dialog->SetWholeWord(session.find_whole_word);
  dialog->SetBackwards(session.find_backwards);
  if (pass.Run() != kDialogOk) return;
  const char16_t* entered = dialog->Text();
  const std::u16string_view text = entered != nullptr ? entered : u"";
  if (text.empty()) return;
  if (StoreFindSettings(session, *dialog, text)) session.search_changed = true;
  session.find_next_available = true;
  // The document may have been closed while the dialog ran.
  if (SessionDocumentView(session) == nullptr) return;
  if (session.start_text_search != nullptr) session.start_text_search(session);
}

}  // namespace scryva
