#pragma once
// Counted blocks of bytes: the unit in which sources and providers hand out data.

#include <cstddef>
#include <cstdint>

#include "runtime/counted_handle.h"

namespace scryva {

// A window of read-only bytes that stays valid while a reference to the block is held. A
// block of length 0 means the end of the data to every consumer. Blocks never exceed 2^31
// bytes; positions in a stream are 64-bit.
class DataBlock : public CountedObject {
 public:
  const uint8_t* Data() const { return data_; }
  size_t Length() const { return length_; }
  bool IsEmpty() const { return length_ == 0; }
  bool IsUnique() const { return ReferenceCount() == 1; }
  // Heap bytes held by the block, the bytes it keeps alive included (for cache accounting).
  virtual size_t MemorySize() const = 0;

 protected:
  DataBlock(const uint8_t* data, size_t length) : data_(data), length_(length) {}
  void SetWindow(const uint8_t* data, size_t length) {
    data_ = data;
    length_ = length;
  }

 private:
  const uint8_t* data_;
  size_t length_;
};

using BlockHandle = CountedHandle<DataBlock>;

// The longest block any source or provider hands out.
inline constexpr size_t kMaxBlockLength = size_t{1} << 31;

// Bytes the block does not own (a memory source's bytes, a constant separator). Whoever makes
// one keeps the bytes alive for as long as the block can be referenced.
class ViewBlock final : public DataBlock {
 public:
  ViewBlock(const uint8_t* data, size_t length) : DataBlock(data, length) {}
  size_t MemorySize() const override { return sizeof(*this); }
};

// A fresh block of length 0: the end of the data.
BlockHandle MakeEmptyBlock(EngineContext& ctx);
// A fresh view of bytes owned elsewhere.
BlockHandle MakeViewBlock(EngineContext& ctx, const uint8_t* data, size_t length);

}  // namespace scryva
