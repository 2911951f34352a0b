#pragma once
// A CFF INDEX: a count, an offset array and the data the offsets point into.

#include <cstdint>

#include "runtime/typed_buffer.h"

namespace scryva {

class DataSourceStream;
class EngineContext;

// Where one charstring, subroutine or INDEX entry lies in the font data.
struct CharstringLocation {
  uint64_t start = 0;
  uint32_t length = 0;
};

// Entry i spans [data_base + offset[i] - 1, data_base + offset[i + 1] - 1). The offsets are
// read and checked once, when the INDEX is read: they never decrease, never point before the
// data and never past the end of the font data.
class CffIndex {
 public:
  explicit CffIndex(EngineContext& ctx) : offsets_(ctx) {}

  // Reads the INDEX at `position`; runtime code 2 for an offset size outside 1..4, offsets
  // that decrease or leave the data, and short data.
  void Read(DataSourceStream& stream, uint64_t position, uint64_t data_length);

  uint32_t Count() const { return count_; }
  // The position just past the INDEX.
  uint64_t End() const { return end_; }
  // Entry `i`; runtime code 2 when i is not below the count.
  CharstringLocation Entry(EngineContext& ctx, int64_t i) const;

 private:
  IntArray offsets_;  // count + 1 offsets, relative to data_base_ (first one subtracted)
  uint32_t count_ = 0;
  uint64_t data_base_ = 0;
  uint64_t end_ = 0;
};

}  // namespace scryva
