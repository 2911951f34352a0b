#pragma once
// A page's recorded content, made once per document and handed to every render, search,
// selection and reflow of that page. Records live in the document's page-content cache while
// the engine's purge lets them; a user's handle keeps its record alive either way.

#include <cstdint>
#include <optional>

#include "content/records/cached_appearance_content.h"
#include "content/records/page_content.h"
#include "document/page_tree.h"

namespace scryva {

class PdfDocument;
struct DocumentCacheSet;

// Records a page's content scope on a cache miss.
class PageRecordMaker final : public CachedContentMaker {
 public:
  PageRecordMaker(const PdfObject& page, DocumentColorContext& colors)
      : page_(page), factory_(colors) {}
  CachedContentHandle Make() override { return factory_.Create(page_); }

 private:
  const PdfObject& page_;
  PageContentFactory factory_;
};

// The record of the page whose object is `reference`, made by `maker` on a miss (timed, and
// dropped in favour of the cached one when another task cached the page meanwhile). Without
// a reference (a page that is not an indirect object) a fresh record is made and not cached.
PageContentHandle LookupPageCache(CachedContentCache& cache, CachedContentMaker& maker,
                                  const std::optional<ObjectRef>& reference);
// The same for a page dictionary, recorded with the document's colour spaces.
PageContentHandle LookupPageCache(DocumentCacheSet& caches, const PdfObject& page,
                                  const std::optional<ObjectRef>& reference);
// The record of page `index` (runtime code 2 for a page the document does not have).
PageContentHandle LookupPageCacheByIndex(DocumentCacheSet& caches, PdfDocument& document,
                                         int32_t index);

}  // namespace scryva
