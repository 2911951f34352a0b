#pragma once
// A window into another block.

#include <cstddef>
#include <cstdint>

#include "pdf/io/data_block.h"

namespace scryva {

// Part of a parent block, kept alive by the window: a range source cuts the blocks of the
// source beneath at its end this way. Without a parent it is empty.
class SubBlock final : public DataBlock {
 public:
  // The window [data, data + length) must lie inside the parent's bytes.
  SubBlock(BlockHandle parent, const uint8_t* data, size_t length)
      : DataBlock(data, length), parent_(static_cast<BlockHandle&&>(parent)) {}
  SubBlock() : DataBlock(nullptr, 0) {}

  size_t MemorySize() const override {
    return sizeof(*this) + (parent_ ? parent_->MemorySize() : 0);
  }

 private:
  BlockHandle parent_;
};

}  // namespace scryva
