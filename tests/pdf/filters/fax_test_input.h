#pragma once
// Coded bytes for the CCITT fax decoder in tests: whole, or in small pieces to show that rows
// may straddle the blocks the stream filter hands over.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pdf/filters/ccitt_fax_decoder.h"

namespace scryva::testing {

class MemoryFaxInput final : public CcittFaxInput {
 public:
  explicit MemoryFaxInput(std::vector<uint8_t> data, size_t piece = SIZE_MAX)
      : data_(std::move(data)), piece_(piece) {}
  std::span<const uint8_t> NextCodedBytes() override {
    const size_t n = std::min(piece_, data_.size() - at_);
    std::span<const uint8_t> out(data_.data() + at_, n);
    at_ += n;
    return out;
  }
  void Rewind() { at_ = 0; }

 private:
  std::vector<uint8_t> data_;
  size_t piece_;
  size_t at_ = 0;
};

// Bytes from a string of '0' and '1' (other characters are ignored), padded with 0 bits.
inline std::vector<uint8_t> BitsToBytes(const std::string& text) {
  std::vector<uint8_t> out;
  int n = 0;
  for (char c : text) {
    if (c != '0' && c != '1') continue;
    if (n % 8 == 0) out.push_back(0);
    if (c == '1') out.back() |= static_cast<uint8_t>(0x80 >> (n % 8));
    ++n;
  }
  return out;
}

}  // namespace scryva::testing
