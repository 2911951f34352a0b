#pragma once
// Keys of the standard security handler: the file key and the per-object keys.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace scryva {

// An RC4 key of at most 16 bytes, held by value: file keys are 5 to 16 bytes, object keys at
// most 16. Bytes past Size() are always zero.
class CryptKey {
 public:
  static constexpr size_t kMaxSize = 16;

  CryptKey() = default;
  // The first min(bytes.size(), kMaxSize) bytes.
  explicit CryptKey(std::span<const uint8_t> bytes);

  size_t Size() const { return size_; }
  bool IsEmpty() const { return size_ == 0; }
  std::span<const uint8_t> Bytes() const { return {bytes_.data(), size_}; }

  friend bool operator==(const CryptKey& a, const CryptKey& b) {
    return a.size_ == b.size_ && a.bytes_ == b.bytes_;
  }

 private:
  std::array<uint8_t, kMaxSize> bytes_{};
  size_t size_ = 0;
};

// The key of the strings and streams of one object: MD5 of the file key, the three low bytes of
// the object number and the two low bytes of the generation (least significant first), cut to
// min(file key size + 5, 16) bytes.
CryptKey ComputeObjectKey(const CryptKey& file_key, uint32_t number, uint32_t generation);

}  // namespace scryva
