#include "content/render/image_sample_cache.h"

#include "runtime/engine_context.h"

namespace scryva {

CountedHandle<CachedImageSamples> SmallImageCache::LookupSmallImage(
    const PdfReference& image, size_t size,
    const std::function<void(CachedImageSamples&)>& decode) {
  const RefKey key{image.number, image.generation};
  bool loaded = false;
  CountedHandle<CachedImageSamples> samples = map_.FindOrLoad(key, [&] {
    CacheLoad<CachedImageSamples> load;
    load.value = MakeCounted<CachedImageSamples>(map_.Context(), map_.Context(), size);
    decode(*load.value);
    load.byte_cost = size + sizeof(CachedImageSamples);
    // A bounded cache: rather than walk it for the oldest entries, a full cache starts
    // afresh; the samples still drawn stay alive through their handles.
    if (admitted_ + load.byte_cost > kSmallImageCacheBytes) {
      map_.Clear();
      admitted_ = 0;
    }
    admitted_ += load.byte_cost;
    loaded = true;
    return load;
  });
  ++(loaded ? counts_.loaded : counts_.reused);
  return samples;
}

}  // namespace scryva
