#include "viewer/document/document_text_page_source.h"

#include "viewer/document/document_cache_set.h"
#include "viewer/document/page_content_cache.h"

namespace scryva {

DisplayList& DocumentTextPageSource::LookupPageCache(int32_t page_index) {
  for (size_t i = 0; i < kHeldPages; ++i) {
    if (pages_[i] == page_index && held_[i]) return held_[i]->List();
  }
  PageContentHandle record = LookupPageCacheByIndex(caches_, document_, page_index);
  const size_t slot = next_;
  next_ = (next_ + 1) % kHeldPages;
  held_[slot] = std::move(record);
  pages_[slot] = page_index;
  return held_[slot]->List();
}

FontCache& DocumentTextPageSource::Fonts() { return caches_.fonts; }
UnicodeMapCache& DocumentTextPageSource::UnicodeMaps() { return caches_.unicode_maps; }
DocumentColorContext& DocumentTextPageSource::ListParameter() { return caches_.colors; }

}  // namespace scryva
