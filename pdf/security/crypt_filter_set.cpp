#include "pdf/security/crypt_filter_set.h"

#include <utility>

#include "pdf/objects/pdf_object.h"
#include "pdf/security/rc4_decrypt_filter.h"
#include "runtime/engine_error.h"

namespace scryva {

CryptFilterSet::CryptFilterSet(EngineContext& ctx, const CryptKey& object_key,
                               CountedHandle<CryptFilterRules> rules)
    : ctx_(ctx), key_(object_key), rules_(std::move(rules)) {}

std::optional<CryptKey> CryptFilterSet::StreamKey(EngineContext& ctx) const {
  if (rules_->StreamsUseKey(ctx)) return key_;
  return std::nullopt;
}

std::optional<CryptKey> CryptFilterSet::StringKey(EngineContext& ctx) const {
  if (rules_->StringsUseKey(ctx)) return key_;
  return std::nullopt;
}

std::optional<Rc4> CryptFilterSet::MakeStringCipher() const {
  const std::optional<CryptKey> key = StringKey(ctx_);
  if (!key) return std::nullopt;
  return Rc4(key->Bytes());
}

void CryptFilterSet::WrapStream(EngineContext& ctx, ProviderHandle& provider) const {
  WrapDecryptFilter(ctx, provider, StreamKey(ctx));
}

void CryptFilterSet::WrapNamedFilter(EngineContext& ctx, ProviderHandle& provider,
                                     const PdfObject& parms) const {
  if (!rules_->HasCryptFilters()) ThrowRuntimeError(ctx, kOutOfRange);
  if (parms.IsNull()) return;
  const OptionalObject name = parms.AsDictionary().GetOptionalName("Name");
  if (!name) return;
  if (rules_->FilterUsesKey(ctx, name->NameText())) WrapDecryptFilter(ctx, provider, key_);
}

}  // namespace scryva
