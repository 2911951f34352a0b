#pragma once
// Reading an input stream bit by bit.

#include <cstdint>

#include "pdf/io/input_stream.h"

namespace scryva {

// Bits most significant first. The stream advances past a byte once all its bits are
// read, so byte reads may follow AlignToByte.
class BitInput {
 public:
  explicit BitInput(InputStream& stream) : stream_(stream) {}

  // The next n bits (0 to 32) as an unsigned number; 0 bits read nothing. Runtime code 2
  // when the data ends first.
  uint32_t ReadBits(int n);
  // Drops the rest of a partly read byte.
  void AlignToByte();
  InputStream& Stream() const { return stream_; }

 private:
  // Bits of the byte at the cursor not read yet (0 to 8).
  int bits_left_ = 0;
  InputStream& stream_;
};

}  // namespace scryva
