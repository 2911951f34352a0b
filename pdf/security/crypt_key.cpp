#include "pdf/security/crypt_key.h"

#include <algorithm>

#include "pdf/security/md5.h"

namespace scryva {

CryptKey::CryptKey(std::span<const uint8_t> bytes) : size_(std::min(bytes.size(), kMaxSize)) {
  std::copy_n(bytes.begin(), size_, bytes_.begin());
}

CryptKey ComputeObjectKey(const CryptKey& file_key, uint32_t number, uint32_t generation) {
  const uint8_t suffix[5] = {
      static_cast<uint8_t>(number),          static_cast<uint8_t>(number >> 8),
      static_cast<uint8_t>(number >> 16),    static_cast<uint8_t>(generation),
      static_cast<uint8_t>(generation >> 8),
  };
  Md5 md5;
  md5.Update(file_key.Bytes());
  md5.Update(suffix);
  const Md5Digest digest = md5.Final();
  return CryptKey(std::span(digest).first(std::min(file_key.Size() + 5, CryptKey::kMaxSize)));
}

}  // namespace scryva
