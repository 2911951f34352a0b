#pragma once
// The decryptor of one object of a document that the standard security handler opened.

#include <optional>

#include "pdf/objects/object_decryptor.h"
#include "pdf/security/crypt_filter_rules.h"
#include "pdf/security/crypt_key.h"

namespace scryva {

// Made on the object's arena when the object is read with its header: the object key and
// the handler's crypt filter rules. Strings decrypt through the lexer (MakeStringCipher),
// stream data through OpenStreamData (WrapStream, and WrapNamedFilter for a "Crypt" entry
// of the stream's filter list).
class CryptFilterSet final : public ObjectDecryptor {
 public:
  CryptFilterSet(EngineContext& ctx, const CryptKey& object_key,
                 CountedHandle<CryptFilterRules> rules);

  // A fresh cipher keyed by StringKey; nothing without a key (strings stay as stored).
  std::optional<Rc4> MakeStringCipher() const override;
  bool LeavesMetadataInClear() const override { return rules_->MetadataInClear(); }
  // An Rc4DecryptFilter keyed by StreamKey over the raw data; nothing without a key.
  void WrapStream(EngineContext& ctx, ProviderHandle& provider) const override;
  // The crypt filter that `parms` names with "Name" (no parameters or no name: the data
  // passes unchanged), applied like WrapStream. Runtime code 2 for parameters that are not
  // a dictionary or a "Name" that is not a name; code 1 for revisions 2 and 3, which have no
  // crypt filters.
  void WrapNamedFilter(EngineContext& ctx, ProviderHandle& provider,
                       const PdfObject& parms) const override;

  // The object key, or (revision 4) the key of the filter "StmF" / "StrF" names: none for
  // "Identity" or an absent entry. Runtime code 2 or 5 for a filter that cannot be used.
  std::optional<CryptKey> StreamKey(EngineContext& ctx) const;
  std::optional<CryptKey> StringKey(EngineContext& ctx) const;

  // Charged to the object cache with the object.
  size_t MemorySize() const { return key_.Size(); }

 private:
  EngineContext& ctx_;
  CryptKey key_;
  CountedHandle<CryptFilterRules> rules_;
};

}  // namespace scryva
