#include "viewer/open/open_failure_message.h"

#include "viewer/host/message_box_prompt.h"
#include "viewer/session/message_request.h"
#include "viewer/session/viewer_session.h"
#include "viewer/strings/ui_strings.h"

namespace scryva {
namespace {

int32_t ReasonString(OpenFailure failure) {
  switch (failure) {
    case OpenFailure::kNotFound: return kStrFileNotFound;
    case OpenFailure::kPermissionDenied: return kStrFileNotReadable;
    case OpenFailure::kNotPdf: return kStrNotPdf;
    case OpenFailure::kDamaged: return kStrFileDamaged;
    case OpenFailure::kUnsupportedEncryption: return kStrUnsupportedSecurity;
    case OpenFailure::kWrongPassword:
    case OpenFailure::kNeedsPassword: return kStrCouldNotDecrypt;
    case OpenFailure::kOutOfMemory: return kStrNotEnoughMemory;
  }
  return kStrError;
}

}  // namespace

std::u16string OpenFailureMessage(int32_t language, std::u16string_view path,
                                  OpenFailure failure) {
  const size_t slash = path.find_last_of(u'/');
  const std::u16string_view name =
      slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  std::u16string message = UiString(language, kStrCannotOpenFile);
  const size_t at = message.find(u"%s");
  if (at != std::u16string::npos) message.replace(at, 2, name);
  message += u"\n";
  message += UiString(language, ReasonString(failure));
  return message;
}

void ShowOpenFailure(ViewerSession& session, std::u16string_view path, OpenFailure failure) {
  const std::u16string text = OpenFailureMessage(session.language_index, path, failure);
  MessageRequest request;
  request.session = &session;
  request.text = text.c_str();
  request.caption = session.product_name;
  request.kind = kMessageKindOneButton;
  PostMainCallAndWait(session.Engine(), request);
}

}  // namespace scryva
