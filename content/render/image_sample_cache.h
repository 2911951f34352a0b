#pragma once
// The decoded samples of a document's small images, kept across renders: a logo or a bullet
// drawn on every page, or a page drawn again, is not decoded anew each time.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "pdf/objects/pdf_value.h"
#include "runtime/cache_map.h"
#include "runtime/counted_handle.h"
#include "runtime/key_order.h"
#include "runtime/typed_buffer.h"

namespace scryva {

class EngineContext;

// Images whose decoded data is at most this many bytes are decoded whole and cached; larger
// ones are decoded row by row on every draw.
inline constexpr int64_t kSmallImageBytes = 4095;

// The cache holds at most this many bytes of samples: when an admission would pass it, the
// cache starts afresh. The engine's memory accountant may purge it sooner.
inline constexpr uint64_t kSmallImageCacheBytes = uint64_t{4} << 20;

// One image's decoded data, shared by the cache and the draws using it.
class CachedImageSamples final : public CountedObject {
 public:
  CachedImageSamples(EngineContext& ctx, size_t size) : bytes_(ctx, size) {}
  ByteBuffer& Bytes() { return bytes_; }
  const ByteBuffer& Bytes() const { return bytes_; }

 private:
  ByteBuffer bytes_;
};

// The small images of one document, keyed by their stream's object number and generation.
// Lives beside the document's font cache and is freed with it.
class SmallImageCache {
 public:
  explicit SmallImageCache(EngineContext& ctx) : map_(ctx) {}
  SmallImageCache(const SmallImageCache&) = delete;
  SmallImageCache& operator=(const SmallImageCache&) = delete;

  // What drawing images through this cache cost, for diagnostics and tests.
  struct Counts {
    int64_t loaded = 0;    // small images decoded whole and admitted
    int64_t reused = 0;    // draws served from the cache
    int64_t streamed = 0;  // draws that decoded a larger image row by row
  };
  const Counts& Tally() const { return counts_; }
  void CountStreamed() { ++counts_.streamed; }
  size_t Count() const { return map_.Count(); }

  // The samples of image `image`: cached ones, or those `decode` fills into a buffer of
  // `size` bytes (at most kSmallImageBytes), then cached. Errors of `decode` cache nothing.
  CountedHandle<CachedImageSamples> LookupSmallImage(
      const PdfReference& image, size_t size,
      const std::function<void(CachedImageSamples&)>& decode);

 private:
  CacheMap<RefKey, CachedImageSamples> map_;
  // Bytes admitted since the cache last started afresh (purged entries included).
  uint64_t admitted_ = 0;
  Counts counts_;
};

}  // namespace scryva
