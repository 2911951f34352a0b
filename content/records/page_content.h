#pragma once
// Page content records: a page's content recorded once and kept by the document's caches.

#include <cstddef>

#include "colour/icc/builtin_profiles.h"
#include "content/records/cached_content.h"
#include "pdf/objects/pdf_object.h"

namespace scryva {

// A viewer's page slot or a render's hold on a page's record.
using PageContentHandle = CachedContentRef;

// A record over the page's content scope (the page and its inherited Resources), with the
// document's colour spaces as the list parameter. Nothing of the content is read: recording
// starts with the first replay.
CachedContentHandle CreatePageContent(const PdfObject& page, DocumentColorContext* colors);
// The same over any content scope (a form, or a test's own content).
CachedContentHandle CreateCachedContent(ContentScopeHandle scope, DocumentColorContext* colors);

// Drops a user's reference (see ReleaseCachedContentRef).
inline void ReleasePageContent(EngineContext& ctx, CachedContent* record) {
  ReleaseCachedContentRef(ctx, record);
}

// Empties a document's colour context: no output or device space made yet.
void InitResourceMapSet(DocumentColorContext& colors);

// Makes the page records of one document when its caches miss.
class PageContentFactory {
 public:
  explicit PageContentFactory(DocumentColorContext& colors) : colors_(colors) {}

  CachedContentHandle Create(const PdfObject& page) const {
    return CreatePageContent(page, &colors_);
  }
  size_t MemorySize() const { return sizeof(*this); }

 private:
  DocumentColorContext& colors_;
};

}  // namespace scryva
