#include "viewer/session/open_failure.h"

#include <optional>

#include "pdf/io/data_source_stream.h"
#include "pdf/io/search_forward.h"
#include "pdf/objects/pdf_document.h"
#include "platform/file.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"

namespace scryva {
namespace {

// Whether the file carries the header the document reader looks for, where it looks.
bool HasPdfHeader(EngineContext& ctx, const DataSourceHandle& source) {
  bool found = false;
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    DataSourceStream stream(source, 0);
    found = SearchForwardInStream("%PDF", stream, PdfDocument::kHeaderWindow);
  });
  return found && !error;
}

}  // namespace

const char* OpenFailureText(OpenFailure failure) {
  switch (failure) {
    case OpenFailure::kNotFound: return "not found";
    case OpenFailure::kPermissionDenied: return "permission denied";
    case OpenFailure::kNotPdf: return "not a PDF";
    case OpenFailure::kDamaged: return "damaged";
    case OpenFailure::kUnsupportedEncryption: return "unsupported encryption";
    case OpenFailure::kWrongPassword: return "wrong password";
    case OpenFailure::kNeedsPassword: return "needs a password";
    case OpenFailure::kOutOfMemory: return "out of memory";
  }
  return "damaged";
}

OpenFailure ClassifyOpenError(EngineContext& ctx, const ErrorRecord& error,
                              const DataSourceHandle& source) {
  if (error.IsRuntime(kOutOfMemory)) return OpenFailure::kOutOfMemory;
  if (error.IsRuntime(kUnsupported)) return OpenFailure::kUnsupportedEncryption;
  if (!HasPdfHeader(ctx, source)) return OpenFailure::kNotPdf;
  return OpenFailure::kDamaged;
}

OpenFailure ClassifyFileOpenError(const ErrorRecord& error, std::u16string_view path) {
  if (error.IsRuntime(kOutOfMemory)) return OpenFailure::kOutOfMemory;
  switch (platform::DiagnosePath(path)) {
    case platform::PathState::kPermissionDenied: return OpenFailure::kPermissionDenied;
    // A folder, a pipe or a device holds no document to read.
    case platform::PathState::kNotAFile: return OpenFailure::kNotPdf;
    case platform::PathState::kMissing: break;
    // It opens now: it came into being after the open had found nothing there.
    case platform::PathState::kReadable: break;
  }
  return OpenFailure::kNotFound;
}

}  // namespace scryva
