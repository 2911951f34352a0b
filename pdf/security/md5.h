#pragma once
// The MD5 message digest, fed incrementally.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace scryva {

using Md5Digest = std::array<uint8_t, 16>;

// Digests any number of Update calls as one message. MD5 is broken as a collision-resistant
// hash; it is here only because the standard security handler derives its keys with it.
class Md5 {
 public:
  Md5() { Init(); }

  // Starts a new message.
  void Init();
  void Update(std::span<const uint8_t> data);
  // Pads the message, answers its digest and starts a new message, so that the object can be
  // used again at once.
  Md5Digest Final();

  // The digest of one whole message.
  static Md5Digest Compute(std::span<const uint8_t> data);

 private:
  void Transform(const uint8_t* block);

  std::array<uint32_t, 4> state_;
  uint64_t length_ = 0;  // message bytes so far; the padding carries it in bits, modulo 2^64
  std::array<uint8_t, 64> pending_;
};

}  // namespace scryva
