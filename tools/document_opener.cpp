#include "tools/document_opener.h"

#include <cstdio>
#include <utility>

#include "pdf/io/file_data_source.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"
#include "tools/tool_support.h"
#include "viewer/session/document_password.h"

namespace scryva::tool {

DocumentOpener::DocumentOpener(std::string path, std::string password)
    : path_(std::move(path)), password_(std::move(password)) {}

AccountedPtr<PdfDocument> DocumentOpener::Open(EngineContext& ctx) {
  failure_.reset();
  const std::u16string path = PathToUtf16(path_);
  DataSourceHandle source;
  const auto unopened = TryRun(ctx, [&] { source = MakeCounted<FileDataSource>(ctx, ctx, path); });
  if (unopened) {
    failure_ = ClassifyFileOpenError(*unopened, path);
    ThrowError(ctx, *unopened);
  }
  return OpenSource(ctx, source);
}

AccountedPtr<PdfDocument> DocumentOpener::OpenSource(EngineContext& ctx,
                                                     const DataSourceHandle& source) {
  AccountedPtr<PdfDocument> document;
  PasswordOutcome outcome = PasswordOutcome::kRefused;
  const auto error = TryRun(ctx, [&] {
    document = MakeAccounted<PdfDocument>(ctx, ctx, source);
    outcome = TryDocumentPassword(ctx, *document, password_);
  });
  if (error) {
    failure_ = ClassifyOpenError(ctx, *error, source);
    ThrowError(ctx, *error);
  }
  if (outcome != PasswordOutcome::kAccepted) {
    failure_ = PasswordFailure(outcome, !password_.empty());
    ThrowRuntimeError(ctx, outcome == PasswordOutcome::kRefused ? kOutOfRange : kUnsupported);
  }
  return document;
}

int DocumentOpener::Fail(const ErrorRecord& error, const std::string& what) const {
  if (!failure_) return tool::Fail(error, what);
  std::fprintf(stderr, "error: cannot open %s: %s\n", path_.c_str(),
               OpenFailureReason(*failure_).c_str());
  return 1;
}

std::string OpenFailureReason(OpenFailure failure) {
  std::string reason = OpenFailureText(failure);
  if (failure == OpenFailure::kNeedsPassword) reason += " (give it with --password)";
  return reason;
}

}  // namespace scryva::tool
