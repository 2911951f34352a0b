#include "viewer/document/page_content_cache.h"

#include "pdf/objects/pdf_document.h"
#include "viewer/document/document_cache_set.h"

namespace scryva {

PageContentHandle LookupPageCache(CachedContentCache& cache, CachedContentMaker& maker,
                                  const std::optional<ObjectRef>& reference) {
  if (!reference) {
    CachedContentHandle record = maker.Make();
    return PageContentHandle(cache.Map().Context(), record.Get());
  }
  const CachedContentRequest request{RefKey{reference->number, reference->generation}, &maker};
  return LookupCachedContent(cache, request);
}

PageContentHandle LookupPageCache(DocumentCacheSet& caches, const PdfObject& page,
                                  const std::optional<ObjectRef>& reference) {
  PageRecordMaker maker(page, caches.colors);
  return LookupPageCache(caches.page_contents, maker, reference);
}

PageContentHandle LookupPageCacheByIndex(DocumentCacheSet& caches, PdfDocument& document,
                                         int32_t index) {
  const ObjectRef reference = PageRefByIndex(document, index);
  const PdfObject page = document.GetObject(reference).AsDictionary();
  return LookupPageCache(caches, page, reference);
}

}  // namespace scryva
