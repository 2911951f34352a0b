#pragma once
// One opened file: its data source, the PDF document built over it, its page table and
// caches, and the open job that builds them.

#include "document/selection/document_highlight.h"
#include "pdf/io/data_source.h"
#include "runtime/accounted_memory.h"
#include "runtime/task_handle.h"
#include "viewer/document/document_cache_set.h"
#include "viewer/document/page_table.h"

namespace scryva {

class EngineContext;
class PdfDocument;
class ViewerSession;

// Told around every change of the document's highlight: before it (a view takes the old
// outline off its surfaces) and after it (a view captures and paints the new one).
using DocumentObserver = HighlightObserver;

class ViewerDocument {
 public:
  ViewerDocument(EngineContext& ctx, ViewerSession* session, DataSourceHandle source);
  ViewerDocument(const ViewerDocument&) = delete;
  ViewerDocument& operator=(const ViewerDocument&) = delete;
  // The open job first (cancelled when it still runs), then the highlight, the PDF document,
  // the caches, the page table and the data source.
  ~ViewerDocument();

  EngineContext& Context() const { return ctx_; }
  ViewerSession* Session() const { return session_; }
  const DataSourceHandle& Source() const { return source_; }
  // Null until the open job has authenticated the document.
  PdfDocument* Pdf() const { return pdf_.get(); }
  PageTable* Pages() const { return page_table_.get(); }
  DocumentCacheSet& Caches() { return *caches_; }
  TaskHandle& OpenJob() { return open_job_; }
  int32_t PageCount() const { return page_table_ ? page_table_->PageCount() : 0; }

  // Takes the PDF document over (a previous one is destroyed).
  void AssignOwnedDocument(AccountedPtr<PdfDocument> document);
  // Takes the page table over (a previous one is destroyed).
  void AssignOwnedPageTable(AccountedPtr<PageTable> table);

  // The highlighted text range (a found match), if any.
  const std::optional<TextRange>& Highlight() const { return highlight_.Range(); }
  // Makes `range` the highlight; the same range again tells no one.
  void SetHighlight(const TextRange& range) { highlight_.SetHighlight(range); }
  // Clears the highlight between the observers' two notifications.
  void NotifyObserversTwoPhase() { highlight_.ClearHighlight(); }
  void AddObserver(DocumentObserver& observer) { highlight_.AddObserver(observer); }
  void RemoveObserver(DocumentObserver& observer) { highlight_.RemoveObserver(observer); }

 private:
  EngineContext& ctx_;
  ViewerSession* session_;
  DataSourceHandle source_;
  AccountedPtr<PageTable> page_table_;
  AccountedPtr<DocumentCacheSet> caches_;
  AccountedPtr<PdfDocument> pdf_;
  DocumentHighlight highlight_;
  TaskHandle open_job_;
};

// The session's slots destroy documents with this.
void DestroyViewerDocument(EngineContext& ctx, ViewerDocument* document);

}  // namespace scryva
