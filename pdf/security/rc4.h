#pragma once
// The RC4 stream cipher.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace scryva {

// The cipher's state: the 256-byte permutation and the two indexes. Encryption and decryption
// are the same operation. Successive Crypt calls continue one keystream, so a stream may be
// transformed block by block in any split; Init starts the keystream again. The object is 258
// bytes, trivially copyable and destructible, and may live on an arena.
class Rc4 {
 public:
  // Schedules `key` (1 to 256 bytes; only the first 256 bytes of a longer key can matter).
  explicit Rc4(std::span<const uint8_t> key) { Init(key); }

  void Init(std::span<const uint8_t> key);
  // XORs `data` with the next data.size() keystream bytes, in place.
  void Crypt(std::span<uint8_t> data) { Crypt(data, data.data()); }
  // Writes `in` XORed with the keystream to `out`, which has room for in.size() bytes and is
  // either `in` itself or a buffer that does not overlap it.
  void Crypt(std::span<const uint8_t> in, uint8_t* out);

 private:
  std::array<uint8_t, 256> permutation_;
  uint8_t i_ = 0;
  uint8_t j_ = 0;
};

}  // namespace scryva
