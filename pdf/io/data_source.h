#pragma once
// Random-access bytes.

#include <cstddef>
#include <cstdint>

#include "pdf/io/data_block.h"
#include "runtime/counted_handle.h"

namespace scryva {

class ByteRangeSet;

// Every byte the engine reads comes out of a data source: the file through its page cache, a
// stream's range of it, a decoded provider made random-access, or bytes already in memory.
// Parsers never touch sources directly; they read them through input streams.
class DataSource : public CountedObject {
 public:
  // The block that begins at `offset` and runs to the end of the unit that holds it (page,
  // cached range, range end, end of memory); at or past the end a block of length 0.
  virtual BlockHandle GetBlock(uint64_t offset) = 0;
  virtual uint64_t Length() = 0;
  // A hint that these byte ranges will be read soon (the page requests of a file that
  // arrives progressively). Sources that hold their bytes already ignore it.
  virtual void RequestRanges(const ByteRangeSet& /*ranges*/) {}
  // Heap bytes held, for cache accounting.
  virtual size_t MemorySize() const = 0;
};

using DataSourceHandle = CountedHandle<DataSource>;

}  // namespace scryva
