#include "pdf/security/security_handler.h"

#include "runtime/engine_error.h"

namespace scryva {

const ObjectDecryptor* UnsupportedSecurityHandler::MakeObjectDecryptor(
    const PdfReference& /*reference*/, Arena& /*arena*/) const {
  ThrowRuntimeError(ctx_, kOutOfRange);
}

}  // namespace scryva
