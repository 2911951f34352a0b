#pragma once
// Random access to the bytes of a sequential producer.

#include <cstddef>
#include <cstdint>

#include "pdf/io/block_provider.h"
#include "pdf/io/cached_range.h"
#include "pdf/io/data_source.h"
#include "runtime/cache_map.h"
#include "runtime/key_order.h"

namespace scryva {

// Makes a provider (a decode chain: a font program, a profile) readable at any offset. The
// provider's blocks are kept as ranges in a cache map shared with the engine's other caches;
// a range that is evicted is read again, rewinding the provider when the offset lies before
// the provider's position, since a provider reads only forward. Cached ranges never
// overlap: a block that overlaps ranges cached earlier (after a rewind with other block
// boundaries) is trimmed against them, and only then copied.
//
// A provider left in the middle of a failed read is rewound before the next read.
class CachingDataSource final : public DataSource {
 public:
  CachingDataSource(EngineContext& ctx, ProviderHandle provider);

  BlockHandle GetBlock(uint64_t offset) override;
  // Measured once, by reading the provider to its end.
  uint64_t Length() override;
  size_t MemorySize() const override;

  size_t CachedRangeCount() const { return ranges_.Count(); }

 private:
  CountedHandle<CachedRange> FindRange(uint64_t offset);
  CountedHandle<CachedRange> ReadRange(uint64_t offset);
  void RewindProvider();

  EngineContext& ctx_;
  ProviderHandle provider_;
  CacheMap<ByteRangeKey, CachedRange> ranges_;
  // Bytes handed out by the provider since its last rewind.
  uint64_t provider_position_ = 0;
  uint64_t length_ = 0;
  bool length_known_ = false;
  bool rewind_needed_ = false;
};

}  // namespace scryva
