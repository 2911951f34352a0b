#include "viewer/document/viewer_document.h"

#include "pdf/objects/pdf_document.h"

namespace scryva {

ViewerDocument::ViewerDocument(EngineContext& ctx, ViewerSession* session,
                               DataSourceHandle source)
    : ctx_(ctx),
      session_(session),
      source_(std::move(source)),
      caches_(MakeAccounted<DocumentCacheSet>(ctx, ctx)) {}

ViewerDocument::~ViewerDocument() {
  // The job still uses the document and its source: it ends before anything else goes.
  open_job_.Destroy();
  // The page table reads through the PDF document; both go before the caches that their
  // objects may hold entries of.
  page_table_.reset();
  pdf_.reset();
  caches_.reset();
  source_ = DataSourceHandle();
}

void ViewerDocument::AssignOwnedDocument(AccountedPtr<PdfDocument> document) {
  // The table reads the old document: it cannot outlive it.
  if (page_table_ && document.get() != pdf_.get()) page_table_.reset();
  pdf_ = std::move(document);
}

void ViewerDocument::AssignOwnedPageTable(AccountedPtr<PageTable> table) {
  page_table_ = std::move(table);
}

void DestroyViewerDocument(EngineContext& ctx, ViewerDocument* document) {
  DeleteAccounted(ctx, document);
}

}  // namespace scryva
