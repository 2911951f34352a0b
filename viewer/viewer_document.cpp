#include "viewer/viewer_document.h"

#include <algorithm>

#include "pdf/objects/pdf_document.h"
#include "runtime/engine_error.h"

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
  current_highlight = nullptr;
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

void ViewerDocument::NotifyObserversTwoPhase() {
  DocumentObserver* listed[kMaxObservers];
  const int count = observer_count_;
  std::copy(observers_, observers_ + count, listed);
  for (int i = 0; i < count; ++i) listed[i]->BeforeHighlightChange();
  current_highlight = nullptr;
  for (int i = 0; i < count; ++i) listed[i]->AfterHighlightChange();
}

void ViewerDocument::AddObserver(DocumentObserver& observer) {
  if (observer_count_ == kMaxObservers) ThrowRuntimeError(ctx_, kOutOfRange);
  observers_[observer_count_++] = &observer;
}

void ViewerDocument::RemoveObserver(DocumentObserver& observer) {
  for (int i = 0; i < observer_count_; ++i) {
    if (observers_[i] != &observer) continue;
    std::copy(observers_ + i + 1, observers_ + observer_count_, observers_ + i);
    observers_[--observer_count_] = nullptr;
    return;
  }
}

void DestroyViewerDocument(EngineContext& ctx, ViewerDocument* document) {
  DeleteAccounted(ctx, document);
}

}  // namespace scryva
