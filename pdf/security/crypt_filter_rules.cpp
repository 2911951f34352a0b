#include "pdf/security/crypt_filter_rules.h"

#include "pdf/objects/pdf_object.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"

namespace scryva {

CryptFilterRules::CryptFilterRules(const PdfObject& encrypt)
    : encrypt_(encrypt), metadata_in_clear_(!encrypt.GetBoolOr("EncryptMetadata", true)) {
  streams_ = ResolveDefaultFilter(encrypt, "StmF");
  strings_ = ResolveDefaultFilter(encrypt, "StrF");
}

CryptFilterRules::Use CryptFilterRules::ResolveDefaultFilter(const PdfObject& encrypt,
                                                             std::string_view entry) const {
  EngineContext& ctx = encrypt.Context();
  Use use;
  const auto error = TryRun(ctx, [&] {
    const OptionalObject name = encrypt.GetOptionalName(entry);
    // Absent: nothing is encrypted that way.
    use.key = name && FilterUsesKey(ctx, name->NameText());
  });
  if (error) {
    // Only the file's own faults wait for the data that needs the filter.
    if (!error->IsRuntime(kMalformed) && !error->IsRuntime(kUnsupported)) ThrowError(ctx, *error);
    use.key = false;
    use.error = error->code;
  }
  return use;
}

bool CryptFilterRules::Use::Resolve(EngineContext& ctx) const {
  if (error >= 0) ThrowRuntimeError(ctx, error);
  return key;
}

bool CryptFilterRules::FilterUsesKey(EngineContext& ctx, std::string_view name) const {
  if (!encrypt_) ThrowRuntimeError(ctx, kOutOfRange);
  if (name == "Identity") return false;
  const PdfObject filters = encrypt_->Get("CF");
  if (filters.Type() != kValueDictionary) ThrowRuntimeError(ctx, kMalformed);
  const PdfObject filter = filters.Get(name);
  if (filter.Type() != kValueDictionary) ThrowRuntimeError(ctx, kMalformed);
  const PdfObject method = filter.Get("CFM");
  if (method.Type() != kValueName || method.NameText() != "V2") {
    ThrowRuntimeError(ctx, kUnsupported);
  }
  return true;
}

}  // namespace scryva
