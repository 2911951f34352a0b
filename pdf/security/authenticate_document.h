#pragma once
// Choosing and authenticating the security handler of a document.

#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/accounted_memory.h"

namespace scryva {

class PdfDocument;
class SecurityHandler;

// The handler of the only kind this engine reads.
inline constexpr std::string_view kStandardHandlerName = "Standard";

// Yes at once when the document's handler has accepted a password. Otherwise a new handler
// chosen by SelectSecurityHandler replaces the document's (the objects read so far are read
// again, with the new handler's keys), and the answer is whether it accepted `password`. A
// document without an Encrypt dictionary is always authenticated. Errors of
// SelectSecurityHandler leave the document's handler as it was.
bool AuthenticateDocument(PdfDocument& document, std::string_view handler_name,
                          std::span<const uint8_t> password);

// A new handler for the document's Encrypt dictionary:
// - none: a NoSecurityHandler, and the document's password-usable flag is set;
// - a "Filter" other than "Standard", or a handler name other than "Standard", or a
//   revision 4 crypt filter acting at document open whose "CFM" is neither "None" nor
//   "V2": an UnsupportedSecurityHandler (the flag stays as it was: no password helps);
// - otherwise a StandardSecurityHandler built with `password`, and the flag is set.
// The "Filter" name is stored as the document's security filter. Runtime code 2 for an
// Encrypt entry that is not a dictionary, a missing "Filter" and the damaged entries the
// standard handler refuses; code 5 for a revision or key length it does not support.
AccountedPtr<SecurityHandler> SelectSecurityHandler(PdfDocument& document,
                                                    std::string_view handler_name,
                                                    std::span<const uint8_t> password);

}  // namespace scryva
