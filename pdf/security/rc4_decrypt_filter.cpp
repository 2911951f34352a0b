#include "pdf/security/rc4_decrypt_filter.h"

#include <algorithm>
#include <utility>

namespace scryva {

Rc4DecryptFilter::Rc4DecryptFilter(EngineContext& ctx, ProviderHandle upstream,
                                   const CryptKey& key)
    : StreamFilter(ctx, std::move(upstream)), key_(key), cipher_(key.Bytes()) {}

void Rc4DecryptFilter::Rewind() {
  StreamFilter::Rewind();
  cipher_.Init(key_.Bytes());
}

size_t Rc4DecryptFilter::Decode(uint8_t* buffer, size_t capacity) {
  size_t written = 0;
  while (written < capacity && !IsAtEnd()) {
    if (!InputLeft()) {
      Refill();
      continue;
    }
    const size_t n = std::min(capacity - written, static_cast<size_t>(input_end_ - cursor_));
    cipher_.Crypt({cursor_, n}, buffer + written);
    cursor_ += n;
    written += n;
  }
  return written;
}

void WrapDecryptFilter(EngineContext& ctx, ProviderHandle& provider,
                       const std::optional<CryptKey>& key) {
  if (!key) return;
  WrapProvider<Rc4DecryptFilter>(ctx, provider, *key);
}

}  // namespace scryva
