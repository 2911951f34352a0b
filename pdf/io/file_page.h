#pragma once
// One page of a file's page cache, and the blocks that read it.

#include <cstddef>
#include <cstdint>

#include "pdf/io/data_block.h"
#include "runtime/counted_handle.h"

namespace scryva {

// 4,096 bytes of a file at an offset that is a multiple of 4,096. Only the last page of a
// file holds fewer valid bytes. The page cache holds one reference; every block reading the
// page holds another, so a page in use survives its eviction from the cache.
struct FilePage final : CountedObject {
  static constexpr size_t kSize = 4096;
  // The bytes are left unset: the read fills them.
  FilePage() {}
  // Bytes read into `bytes`: kSize except at the end of the file.
  uint32_t valid = 0;
  uint8_t bytes[kSize];
};

// The bytes of one page from an offset inside it to its last valid byte.
class FilePageBlock final : public DataBlock {
 public:
  FilePageBlock(CountedHandle<FilePage> page, const uint8_t* data, size_t length)
      : DataBlock(data, length), page_(static_cast<CountedHandle<FilePage>&&>(page)) {}

  size_t MemorySize() const override { return sizeof(*this); }

 private:
  CountedHandle<FilePage> page_;
};

}  // namespace scryva
