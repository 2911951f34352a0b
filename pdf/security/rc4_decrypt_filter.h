#pragma once
// RC4 decryption as a stage of a stream's provider chain.

#include <optional>

#include "pdf/filters/stream_filter.h"
#include "pdf/security/crypt_key.h"
#include "pdf/security/rc4.h"

namespace scryva {

// Decrypts the bytes of the provider beneath it with one RC4 keystream that starts at the
// stream's first byte. Rewinding starts the keystream again from the kept key, so a rewound
// chain delivers the same plaintext.
class Rc4DecryptFilter final : public StreamFilter {
 public:
  Rc4DecryptFilter(EngineContext& ctx, ProviderHandle upstream, const CryptKey& key);

  void Rewind() override;

 protected:
  size_t Decode(uint8_t* buffer, size_t capacity) override;
  size_t OwnMemorySize() const override { return sizeof(*this); }

 private:
  CryptKey key_;
  Rc4 cipher_;
};

// With a key, replaces `provider` by an Rc4DecryptFilter over it; without one (an Identity
// crypt filter, or nothing to decrypt) leaves it as it is.
void WrapDecryptFilter(EngineContext& ctx, ProviderHandle& provider,
                       const std::optional<CryptKey>& key);

}  // namespace scryva
