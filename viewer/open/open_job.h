#pragma once
// The task that builds an opened file's PDF document, authenticates it (with the empty
// password, then with up to three that the user types) and installs it with its view.

#include <memory>

#include "pdf/io/data_source.h"
#include "runtime/accounted_memory.h"
#include "runtime/task.h"

namespace scryva {

class PdfDocument;
class ViewerDocument;
class ViewerSession;

class OpenJob final : public Task {
 public:
  OpenJob(EngineContext& ctx, ViewerDocument& document);
  // OpenDocumentJobRun: reports through the session's open-finished and open-succeeded flags.
  void Run(EngineContext& ctx) override;

  static constexpr size_t kStackSize = 16'384;

 private:
  ViewerDocument& document_;
  DataSourceHandle source_;
  // The document being opened, until the open completes and the viewer document takes it.
  AccountedPtr<PdfDocument> pdf_;
};

// Makes the document's open job, keeps it in the document and starts it.
void StartOpenJob(ViewerDocument& document, EngineContext& ctx);

// Completes an authenticated open: the viewer document takes the PDF document over, its page
// table is made and page 0's geometry read, and it becomes the session's current document.
void CompleteDocumentOpen(ViewerDocument& document, EngineContext& ctx,
                          AccountedPtr<PdfDocument>& pdf);

}  // namespace scryva
