#pragma once
// Annotation appearances recorded once per document and replayed on every render.

#include <cstdint>

#include "content/records/cached_content.h"
#include "runtime/key_order.h"

namespace scryva {

// Builds the record of an appearance stream on a cache miss.
class CachedContentMaker {
 public:
  virtual CachedContentHandle Make() = 0;

 protected:
  ~CachedContentMaker() = default;
};

// The appearance stream's object number and generation, and how to record it.
struct CachedContentRequest {
  RefKey key;
  CachedContentMaker* maker = nullptr;
};

// The record for the request's key: a hit becomes the most recently used entry; a miss calls
// the maker (timed as the entry's load time) and admits the record at its measured cost. When
// the maker's own work cached the key meanwhile, the new record is dropped and the cached one
// used. Errors of the maker pass on and cache nothing.
CachedContentRef LookupCachedContent(CachedContentCache& cache,
                                     const CachedContentRequest& request);

// The key of an appearance stream of `reference`.
inline RefKey AppearanceKey(uint32_t number, uint32_t generation) {
  return RefKey{static_cast<int64_t>(number), static_cast<int32_t>(generation)};
}

}  // namespace scryva
