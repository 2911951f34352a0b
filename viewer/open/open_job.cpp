#include "viewer/open/open_job.h"

#include <optional>
#include <string>

#include "pdf/objects/pdf_document.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"
#include "viewer/document/viewer_document.h"
#include "viewer/menus/viewer_messages.h"
#include "viewer/open/document_install.h"
#include "viewer/open/open_failure_message.h"
#include "viewer/open/password_prompt.h"
#include "viewer/session/document_password.h"
#include "viewer/session/viewer_session.h"
#include "viewer/strings/ui_strings.h"

namespace scryva {

OpenJob::OpenJob(EngineContext& ctx, ViewerDocument& document)
    : Task(ctx, 1024, 256, kStackSize), document_(document), source_(document.Source()) {}

void OpenJob::Run(EngineContext& ctx) {
  ViewerSession& session = *document_.Session();
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    pdf_ = MakeAccounted<PdfDocument>(ctx, ctx, source_);
    PasswordOutcome outcome = TryDocumentPassword(ctx, *pdf_, std::string_view());
    // The open has ended once the message shows: whoever waits for its end (a run without
    // a user) need not wait for the message to go.
    const auto refuse_handler = [&] {
      const std::u16string path = session.pending_path;
      session.open_failure = OpenFailure::kUnsupportedEncryption;
      session.open_failure_reported = true;
      ReportOpenFailed(session);
      ShowOpenFailure(session, path, OpenFailure::kUnsupportedEncryption);
    };
    if (outcome == PasswordOutcome::kUnsupported) refuse_handler();
    for (int failures = 0; outcome == PasswordOutcome::kRefused;) {
      std::string password;
      if (PromptForPassword(session, password)) {
        // The user gave up: no word about it. A script that gave a wrong password and left
        // the next prompt unanswered learns that the password was wrong, as the tool says
        // for the one password it is given.
        session.open_failure = PasswordFailure(PasswordOutcome::kRefused, failures > 0);
        session.open_failure_reported = true;
        ReportOpenFailed(session);
        break;
      }
      outcome = TryDocumentPassword(ctx, *pdf_, password);
      if (outcome == PasswordOutcome::kUnsupported) {
        refuse_handler();
      } else if (outcome == PasswordOutcome::kRefused &&
                 !CheckPasswordRetries(session, ++failures)) {
        break;
      }
    }
    if (outcome == PasswordOutcome::kAccepted) CompleteDocumentOpen(document_, ctx, pdf_);
    pdf_.reset();
  });
  if (!error) return;
  pdf_.reset();
  // A cancelled job (its document was replaced or closed) changes nothing of the session.
  if (!error->IsRuntime(kCancelled)) {
    if (!session.open_failure) session.open_failure = ClassifyOpenError(ctx, *error, source_);
    ReportOpenFailed(session);
  }
  ThrowError(ctx, *error);
}

void StartOpenJob(ViewerDocument& document, EngineContext& ctx) {
  TaskHandle job = MakeTask<OpenJob>(ctx, document);
  document.OpenJob() = std::move(job);
  document.OpenJob().Start();
}

void CompleteDocumentOpen(ViewerDocument& document, EngineContext& ctx,
                          AccountedPtr<PdfDocument>& pdf) {
  document.AssignOwnedDocument(std::move(pdf));
  // The viewer's sources hold the whole file: every page can be read from the start.
  document.AssignOwnedPageTable(
      MakeAccounted<PageTable>(ctx, ctx, *document.Pdf(), &document, /*whole_file=*/true));
  document.Pages()->GetPageGeometry(0, /*load=*/true);
  InstallOpenedDocument(*document.Session(), document);
}

}  // namespace scryva
