#pragma once
// The pages and caches of an opened document as a text capture reads them: each page's
// recorded content from the document's page-content cache, its fonts, Unicode maps and
// colour spaces.

#include <cstddef>
#include <cstdint>

#include "content/records/page_content.h"
#include "document/text/text_page_context.h"

namespace scryva {

class PdfDocument;
struct DocumentCacheSet;

class DocumentTextPageSource final : public TextPageSource {
 public:
  DocumentTextPageSource(PdfDocument& document, DocumentCacheSet& caches)
      : document_(document), caches_(caches) {}

  // The record stays held until several other pages have been asked for: builds that
  // interleave on the view's tasks each keep theirs.
  DisplayList& LookupPageCache(int32_t page_index) override;
  FontCache& Fonts() override;
  UnicodeMapCache& UnicodeMaps() override;
  DocumentColorContext& ListParameter() override;

 private:
  static constexpr size_t kHeldPages = 8;

  PdfDocument& document_;
  DocumentCacheSet& caches_;
  int32_t pages_[kHeldPages] = {-1, -1, -1, -1, -1, -1, -1, -1};
  PageContentHandle held_[kHeldPages];
  size_t next_ = 0;
};

}  // namespace scryva
