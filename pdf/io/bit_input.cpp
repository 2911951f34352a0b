#include "pdf/io/bit_input.h"

namespace scryva {

uint32_t BitInput::ReadBits(int n) {
  uint64_t result = 0;
  while (n > 0) {
    if (bits_left_ == 0) {
      stream_.EnsureData(true);
      bits_left_ = 8;
    }
    const int take = n < bits_left_ ? n : bits_left_;
    const uint32_t byte = stream_.CurrentByte() & (0xFFu >> (8 - bits_left_));
    result = result << take | byte >> (bits_left_ - take);
    bits_left_ -= take;
    n -= take;
    if (bits_left_ == 0) stream_.Advance(1);
  }
  return static_cast<uint32_t>(result);
}

void BitInput::AlignToByte() {
  if (bits_left_ == 0) return;
  stream_.Advance(1);
  bits_left_ = 0;
}

}  // namespace scryva
