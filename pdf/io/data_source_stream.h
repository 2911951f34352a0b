#pragma once
// An input stream over a data source, from any start offset, with seeking.

#include <cstdint>

#include "pdf/io/data_source.h"
#include "pdf/io/input_stream.h"

namespace scryva {

// Reads a source's blocks in order from a start offset; positions are the source's offsets.
// Data skipped over (by advancing past the window) is never read: only the offset of the
// next block to fetch moves.
class DataSourceStream final : public InputStream {
 public:
  DataSourceStream(DataSourceHandle source, uint64_t start);

  // Continues at `position`; the next read fetches the source's block there.
  void Seek(uint64_t position) {
    next_fetch_ = position;
    SetPositionAndReset(position);
  }

 protected:
  uint64_t Skip(uint64_t count) override {
    next_fetch_ += count;
    return count;
  }
  BlockHandle FetchBlock() override;

 private:
  DataSourceHandle source_;
  uint64_t next_fetch_;
};

}  // namespace scryva
