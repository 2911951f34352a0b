#include "viewer/menus/viewer_messages.h"

#include <new>
#include <string_view>

#include "runtime/main_call_message.h"
#include "runtime/utf16_text.h"
#include "viewer/host/viewer_host.h"
#include "viewer/menus/menu_tree.h"
#include "viewer/session/busy_state.h"
#include "viewer/session/message_request.h"
#include "viewer/session/viewer_session.h"
#include "viewer/strings/ui_strings.h"

namespace scryva {
namespace {

int32_t ShowSearchMessage(ViewerSession& session, const char16_t* text, int32_t kind,
                          bool leave_search_mode) {
  MessageRequest request;
  request.session = &session;
  request.text = text;
  request.caption = UiString(session.language_index, kStrSearchProgress);
  request.kind = kind;
  request.leave_search_mode = leave_search_mode;
  PostMainCallAndWait(session.Engine(), request);
  return request.result;
}

void ClearDocumentHighlight(ViewerSession& session) {
  if (session.clear_document_highlight != nullptr) session.clear_document_highlight(session);
}

bool AskResumeSearch(ViewerSession& session, int32_t number) {
  const int32_t answer = ShowSearchMessage(session, UiString(session.language_index, number),
                                           kMessageKindYesNo, /*leave_search_mode=*/true);
  return answer == kDialogYes;
}

}  // namespace

void ShowLocalizedMessage(ViewerSession& session, int32_t number) {
  MessageRequest request;
  request.session = &session;
  request.text = UiString(session.language_index, number);
  request.caption = session.product_name;
  request.kind = kMessageKindOneButton;
  PostMainCallAndWait(session.Engine(), request);
}

void ReportSearchFailure(ViewerSession& session) {
  LeaveSearchMenuMode(session);
  ClearDocumentHighlight(session);
  ShowSearchMessage(session, UiString(session.language_index, kStrSearchFailed),
                    kMessageKindOneButton, false);
  session.search_changed = true;
}

std::u16string FormatCountMessage(const char16_t* text, int32_t count) {
  char16_t digits[24];
  FormatIntUtf16(digits, count, 24);
  const std::u16string_view whole(text);
  const size_t at = whole.find(u"%d");
  std::u16string message;
  if (at == std::u16string_view::npos) {
    message.append(whole).append(digits);
  } else {
    message.append(whole.substr(0, at)).append(digits).append(whole.substr(at + 2));
  }
  return message;
}

void ReportSearchMatchCount(ViewerSession& session, int32_t count) {
  LeaveSearchMenuMode(session);
  session.find_next_available = false;
  ClearDocumentHighlight(session);
  std::u16string message;
  try {
    message = FormatCountMessage(UiString(session.language_index, kStrFoundMatches), count);
  } catch (const std::bad_alloc&) {
    return;  // No room for the text: no message.
  }
  ShowSearchMessage(session, message.c_str(), kMessageKindOneButton, false);
}

bool AskResumeSearchFromBeginning(ViewerSession& session) {
  return AskResumeSearch(session, kStrResumeFromBeginning);
}

bool AskResumeSearchFromEnd(ViewerSession& session) {
  return AskResumeSearch(session, kStrResumeFromEnd);
}

void RunAboutDialog(ViewerSession& session) {
  PostMainCallAndWait(session.Engine(), [&] {
    ViewerHost& host = session.Host();
    AboutDialog* dialog = host.CreateAboutDialog();
    if (dialog == nullptr) return;
    struct Destroy {
      ViewerSession& session;
      AboutDialog* dialog;
      ~Destroy() {
        if (session.running_dialog == dialog) session.running_dialog = nullptr;
        session.Host().DestroyAboutDialog(dialog);
      }
    } destroy{session, dialog};
    dialog->SetTitle(session.product_name);
    std::u16string body = UiString(session.language_index, kStrLegalNotice);
    const char16_t* about = host.GetAboutText();
    if (about != nullptr && about[0] != 0) body.append(u"\r\n\r\n").append(about);
    dialog->SetString(kAboutBodyKey, body.c_str());
    dialog->SetSoftKeyMenu(session.ok_menu);
    session.running_dialog = dialog;
    dialog->Run();
    session.running_dialog = nullptr;
  });
}

}  // namespace scryva
