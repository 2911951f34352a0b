#pragma once
// Writing hand-made bit-packed data in tests (mesh streams, fax codes, packed tables): values
// most significant bit first, as PDF's bit-packed formats store them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace scryva::testing {

class BitWriter {
 public:
  // The low `count` bits of `value`, highest first.
  void Put(uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (bits_ % 8 == 0) bytes_.push_back(0);
      if (((value >> i) & 1) != 0) bytes_.back() |= static_cast<uint8_t>(0x80 >> (bits_ % 8));
      ++bits_;
    }
  }
  // Pads the last byte with 0 bits.
  void Align() { bits_ = (bits_ + 7) / 8 * 8; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t bits_ = 0;
};

}  // namespace scryva::testing
