#pragma once
// The output unit of the decode filters.

#include <cstddef>
#include <cstdint>

#include "pdf/io/data_block.h"

namespace scryva {

// The most bytes a decode filter hands out in one block.
inline constexpr size_t kFilterBlockSize = 4096;

// A block that carries its bytes inline after the header, so that each block a filter hands
// out is one allocation. It starts empty; the filter writes into Bytes() and then sets the
// length.
class FilterBlock final : public DataBlock {
 public:
  FilterBlock() : DataBlock(bytes_, 0) {}

  uint8_t* Bytes() { return bytes_; }
  void SetLength(size_t length) { SetWindow(bytes_, length); }
  size_t MemorySize() const override { return sizeof(*this); }

 private:
  uint8_t bytes_[kFilterBlockSize];
};

}  // namespace scryva
