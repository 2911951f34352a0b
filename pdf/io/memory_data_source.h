#pragma once
// Bytes already in memory, read as a data source.

#include <cstddef>
#include <cstdint>

#include "pdf/io/data_source.h"

namespace scryva {

// Built-in fonts, CMaps and profiles, and inline data. The source owns nothing: whoever
// makes it keeps the bytes alive for as long as the source or any of its blocks is used.
class MemoryDataSource final : public DataSource {
 public:
  MemoryDataSource(EngineContext& ctx, const uint8_t* data, size_t length)
      : ctx_(ctx), data_(data), length_(length) {}

  // The bytes from `offset` to the end; length 0 at or past the end.
  BlockHandle GetBlock(uint64_t offset) override;
  uint64_t Length() override { return length_; }
  size_t MemorySize() const override { return sizeof(*this); }

 private:
  EngineContext& ctx_;
  const uint8_t* data_;
  size_t length_;
};

}  // namespace scryva
