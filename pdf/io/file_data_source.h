#pragma once
// The bytes of a file, read through a cache of 4,096-byte pages.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdf/io/data_source.h"
#include "pdf/io/file_page.h"
#include "platform/file.h"
#include "runtime/cache_map.h"

namespace scryva {

// A file opened by its path. Blocks are windows into cached pages, never copies, and never
// cross a page boundary. Pages are entries of the engine's shared cache, evicted under
// memory pressure like any other cached value; a page is evicted only while no block reads
// it. Offsets are 64-bit throughout, so files larger than 2 GiB read whole.
//
// Only the main task touches the file: a worker's page read is handed to it, and the worker
// waits meanwhile. Reads name their offset, so no file position needs checking or restoring
// between reads, and a page already cached costs no system call at all.
class FileDataSource final : public DataSource {
 public:
  // Opens the file and takes its size: runtime code 1 when either fails.
  FileDataSource(EngineContext& ctx, std::u16string_view path);
  ~FileDataSource() override;

  // The rest of the page that holds `offset`; length 0 at or past the end of the file (as it
  // was measured when opened), without reading anything. Runtime code 1 when the read fails;
  // a failed read caches nothing, so the page is read again next time.
  BlockHandle GetBlock(uint64_t offset) override;
  uint64_t Length() override { return length_; }
  size_t MemorySize() const override { return sizeof(*this); }

  // The page at `page_offset` (a multiple of FilePage::kSize), from the cache or read now.
  CountedHandle<FilePage> FetchPage(uint64_t page_offset);
  size_t CachedPageCount() const { return pages_.Count(); }

 private:
  CacheLoad<FilePage> LoadPage(uint64_t page_offset);

  EngineContext& ctx_;
  platform::ReadOnlyFile file_;
  uint64_t length_ = 0;
  // Keyed by the page's offset: signed 64-bit, and file offsets never reach 2^63.
  CacheMap<int64_t, FilePage> pages_;
};

}  // namespace scryva
