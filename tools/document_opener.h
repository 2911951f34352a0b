#pragma once
// Opening the document a scryva-tool command works on, and saying why it did not open in the
// words the program uses ("cannot open FILE: not found"), so that a script can act on the
// reason and the tool and the program never disagree about a file.

#include <optional>
#include <string>

#include "pdf/io/data_source.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/accounted_memory.h"
#include "runtime/error_record.h"
#include "viewer/session/open_failure.h"

namespace scryva::tool {

class DocumentOpener {
 public:
  // `path` in UTF-8; `password` as given with --password (empty when none was).
  DocumentOpener(std::string path, std::string password);

  // Opens the file, reads it as a document and authenticates it with the password (the empty
  // password opens every document whose user password is empty). When it does not open, the
  // reason is kept and an engine error is thrown: call it in a try frame.
  AccountedPtr<PdfDocument> Open(EngineContext& ctx);

  // Why Open failed; nothing when it did not fail.
  const std::optional<OpenFailure>& Failure() const { return failure_; }

  // Prints the line for `error`, which ended the command: "error: cannot open FILE: REASON"
  // when it was the open that failed, the general line of `what` (see Fail in tool_support)
  // otherwise. Returns 1.
  int Fail(const ErrorRecord& error, const std::string& what) const;

 private:
  // The rest of Open once the file's data is there, classifying failures while it lives.
  AccountedPtr<PdfDocument> OpenSource(EngineContext& ctx, const DataSourceHandle& source);

  std::string path_;
  std::string password_;
  std::optional<OpenFailure> failure_;
};

// What the open line says after "cannot open FILE: ": the program's words, with a hint of how
// to give the tool a password where one is needed.
std::string OpenFailureReason(OpenFailure failure);

}  // namespace scryva::tool
