#include "viewer/session/document_password.h"

#include <optional>
#include <span>

#include "pdf/objects/pdf_document.h"
#include "pdf/security/authenticate_document.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"

namespace scryva {

PasswordOutcome TryDocumentPassword(EngineContext& ctx, PdfDocument& document,
                                    std::string_view password) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(password.data()),
                                       password.size());
  bool accepted = false;
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    accepted = AuthenticateDocument(document, kStandardHandlerName, bytes);
  });
  if (error) {
    if (error->IsRuntime(kUnsupported)) return PasswordOutcome::kUnsupported;
    ThrowError(ctx, *error);
  }
  if (accepted) return PasswordOutcome::kAccepted;
  return document.PasswordUsable() ? PasswordOutcome::kRefused : PasswordOutcome::kUnsupported;
}

OpenFailure PasswordFailure(PasswordOutcome outcome, bool password_given) {
  if (outcome == PasswordOutcome::kUnsupported) return OpenFailure::kUnsupportedEncryption;
  return password_given ? OpenFailure::kWrongPassword : OpenFailure::kNeedsPassword;
}

}  // namespace scryva
