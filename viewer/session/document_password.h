#pragma once
// One password tried on a document, and what a refusal tells whoever opens it. The viewer's
// open and the developer tool try passwords through this, so both name a refusal alike.

#include <cstdint>
#include <string_view>

#include "viewer/session/open_failure.h"

namespace scryva {

class EngineContext;
class PdfDocument;

enum class PasswordOutcome : uint8_t {
  kAccepted,
  kRefused,      // another password may open it
  kUnsupported,  // no password can: a handler, revision or method the engine cannot read
};

// One try of the standard handler with `password` (bytes as typed). A handler the engine
// cannot serve is refused whatever the password; other errors of choosing it are thrown.
PasswordOutcome TryDocumentPassword(EngineContext& ctx, PdfDocument& document,
                                    std::string_view password);

// Why an open ends on `outcome` (not kAccepted) when no other password will be tried: a
// refusal of the empty password means one is needed, a refusal of a given one that it was
// wrong.
OpenFailure PasswordFailure(PasswordOutcome outcome, bool password_given);

}  // namespace scryva
