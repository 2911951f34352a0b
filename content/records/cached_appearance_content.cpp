#include "content/records/cached_appearance_content.h"

namespace scryva {

CachedContentRef LookupCachedContent(CachedContentCache& cache,
                                     const CachedContentRequest& request) {
  CachedContentMap& map = cache.Map();
  CachedContentHandle record = map.FindOrLoad(request.key, [&] {
    CacheLoad<CachedContent> load;
    load.value = request.maker->Make();
    if (load.value) load.byte_cost = CachedContentCost(*load.value);
    return load;
  });
  if (!record) return {};
  if (!record->IsLinkedToCache()) record->LinkToCache(map, request.key);
  return CachedContentRef(map.Context(), record.Get());
}

}  // namespace scryva
