#pragma once
// A byte range of another source: the raw bytes of a stream inside the file.

#include <cstddef>
#include <cstdint>

#include "pdf/io/data_source.h"

namespace scryva {

// The bytes [start, end) of the source beneath, seen from offset 0. Blocks are the source's
// blocks, cut at the range's end.
class RangeDataSource final : public DataSource {
 public:
  // An end before the start makes an empty range.
  RangeDataSource(DataSourceHandle source, uint64_t start, uint64_t end);

  BlockHandle GetBlock(uint64_t offset) override;
  uint64_t Length() override { return end_ - start_; }
  size_t MemorySize() const override { return sizeof(*this); }

 private:
  DataSourceHandle source_;
  uint64_t start_;
  uint64_t end_;
};

}  // namespace scryva
