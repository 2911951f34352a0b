#include "pdf/security/authenticate_document.h"

#include "pdf/io/range_set.h"
#include "pdf/objects/linearization_hints.h"
#include "pdf/objects/object_cursors.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/pdf_object.h"
#include "pdf/security/security_handler.h"
#include "pdf/security/standard_security_handler.h"

namespace scryva {
namespace {

// A crypt filter that must decrypt data read at open with a method other than RC4.
bool HasUnsupportedOpenFilter(const PdfObject& encrypt) {
  if (encrypt.GetIntOr("V", 0) != 4) return false;
  const PdfObject filters = encrypt.Get("CF");
  if (filters.IsNull()) return false;
  for (DictCursor cursor(filters); !cursor.AtEnd(); ++cursor) {
    const PdfObject filter = ResolveReference(cursor.GetEntry().value);
    if (filter.Type() != kValueDictionary) continue;
    const PdfObject event = filter.Get("AuthEvent");
    const bool at_open =
        event.IsNull() || (event.Type() == kValueName && event.NameText() == "DocOpen");
    if (!at_open) continue;
    const PdfObject method = filter.Get("CFM");
    if (method.IsNull()) continue;
    if (method.Type() != kValueName) return true;
    if (method.NameText() != "None" && method.NameText() != "V2") return true;
  }
  return false;
}

}  // namespace

AccountedPtr<SecurityHandler> SelectSecurityHandler(PdfDocument& document,
                                                    std::string_view handler_name,
                                                    std::span<const uint8_t> password) {
  EngineContext& ctx = document.Context();
  const PdfObject trailer = document.GetTrailer();
  const PdfObject entry = trailer.Get("Encrypt");
  if (entry.IsNull()) {
    document.SetPasswordUsable(true);
    return MakeAccounted<NoSecurityHandler>(ctx);
  }
  const PdfObject encrypt = entry.AsDictionary();
  const PdfObject filter = encrypt.GetName("Filter");
  document.SetSecurityFilter(filter);
  if (filter.NameText() != kStandardHandlerName || handler_name != kStandardHandlerName ||
      HasUnsupportedOpenFilter(encrypt)) {
    return MakeAccounted<UnsupportedSecurityHandler>(ctx, ctx);
  }
  AccountedPtr<SecurityHandler> handler =
      MakeAccounted<StandardSecurityHandler>(ctx, encrypt, trailer, password);
  document.SetPasswordUsable(true);
  return handler;
}

bool AuthenticateDocument(PdfDocument& document, std::string_view handler_name,
                          std::span<const uint8_t> password) {
  if (const SecurityHandler* current = document.Handler();
      current != nullptr && current->IsAuthenticated()) {
    return true;
  }
  // The Encrypt dictionary and the trailer lie before the hint stream of a linearized file,
  // anywhere in any other.
  document.Source()->RequestRanges(RequestFirstPart(document));
  AccountedPtr<SecurityHandler> handler = SelectSecurityHandler(document, handler_name, password);
  const bool authenticated = handler->IsAuthenticated();
  document.InstallSecurityHandler(std::move(handler));
  return authenticated;
}

}  // namespace scryva
