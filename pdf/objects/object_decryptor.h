#pragma once
// What reading an encrypted object needs of its decryptor.

#include <optional>

#include "pdf/io/block_provider.h"
#include "pdf/security/rc4.h"

namespace scryva {

class EngineContext;
class PdfObject;

// The per-object decryptor of an encrypted document, made when the object is read with its
// header. The parser asks it for each string it reads; opening a stream's data asks it to
// wrap the raw bytes. The security handler implements it.
class ObjectDecryptor {
 public:
  virtual ~ObjectDecryptor() = default;
  // A fresh cipher state for one string of the object (every string is encrypted on its
  // own, from the start of the key stream); nothing when strings are not encrypted.
  virtual std::optional<Rc4> MakeStringCipher() const = 0;
  // Whether a metadata stream ("Type" "Metadata") is stored unencrypted unless its filter
  // list names a crypt filter.
  virtual bool LeavesMetadataInClear() const { return false; }
  // Replaces `provider` (a stream's raw bytes) by its decryption with the document's
  // stream cipher. A decryptor that cannot decrypt streams raises runtime code 5.
  virtual void WrapStream(EngineContext& ctx, ProviderHandle& provider) const;
  // Applies the crypt filter that a "Crypt" entry of the stream's filter list names through
  // `parms` (its DecodeParms, possibly the null object). Runtime code 5 by default.
  virtual void WrapNamedFilter(EngineContext& ctx, ProviderHandle& provider,
                               const PdfObject& parms) const;
};

// The decryptor of an encrypted document whose password is not known: strings stay as
// stored (unreadable, but the object's structure can still be walked) and stream data is
// refused with runtime code 5 rather than handed out as cipher text.
class LockedDecryptor final : public ObjectDecryptor {
 public:
  std::optional<Rc4> MakeStringCipher() const override { return std::nullopt; }
};

}  // namespace scryva
