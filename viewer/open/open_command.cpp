#include "viewer/open/open_command.h"

#include <optional>
#include <string>

#include "pdf/io/file_data_source.h"
#include "runtime/drive_loops.h"
#include "runtime/engine_error.h"
#include "runtime/task_scheduler.h"
#include "runtime/try_frame.h"
#include "viewer/document/viewer_document.h"
#include "viewer/host/viewer_host.h"
#include "viewer/menus/viewer_messages.h"
#include "viewer/open/document_install.h"
#include "viewer/open/open_failure_message.h"
#include "viewer/open/open_job.h"
#include "viewer/session/application_entry.h"
#include "viewer/session/host_calls.h"
#include "viewer/session/menu_node.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/strings/ui_strings.h"

namespace scryva {
namespace {

// The scheduler's slice while an open waits for its job.
constexpr int32_t kOpenSliceMs = 200;
// How often a handed-over path checks whether it may open.
constexpr int32_t kHandOverPollMs = 100;

bool IsEmptyPath(const char16_t* path) { return path == nullptr || path[0] == 0; }

// The open of `document`, which sits in the pending slot, has ended one way or another.
bool OpenHasEnded(ViewerSession& session, ViewerDocument* document) {
  if (session.open_finished) return true;
  // Replaced by another open (its job was cancelled with it), or taken away.
  if (session.pending_document.Get() != document) return true;
  return !document->OpenJob().IsUnfinished();
}

void HandOverTimerFired(void* user_data);

// Arms the hand-over timer unless it runs.
void ArmHandOverTimer(ViewerSession& session) {
  if (session.hand_over_timer != nullptr) return;
  HostCallCreateTimer(session.Engine(), session.Host(), kHandOverPollMs, &session,
                      &HandOverTimerFired, session.hand_over_timer);
}

void HandOverTimerFired(void* user_data) {
  auto& session = *static_cast<ViewerSession*>(user_data);
  RunApplicationEntry(session.ctx, [&] {
    // Still inside a dialog or an open: the timer fires again later.
    if (session.running_dialog != nullptr || session.opening) return;
    HostCallDestroyTimer(session.Engine(), session.Host(), session.hand_over_timer);
    if (!session.handed_over_path) return;
    const std::u16string path = std::move(*session.handed_over_path);
    session.handed_over_path.reset();
    OpenDocumentByPath(session, path.c_str());
  });
}

// The two soft keys of the open dialogs.
struct OpenSoftKeys {
  MenuNode left;
  MenuNode right;
  OpenSoftKeys() { left.next_sibling = &right; }
  void SetLeft(ViewerSession& session, uint32_t command, int32_t text) {
    left.command = command;
    left.text = UiString(session.language_index, text);
  }
  void SetRight(ViewerSession& session, uint32_t command, int32_t text) {
    right.command = command;
    right.text = UiString(session.language_index, text);
  }
};

// Runs the dialog as the session's running dialog, so that a hand-over can cancel it.
template <class Dialog>
int32_t RunOpenDialog(ViewerSession& session, Dialog& dialog) {
  dialog.SetTitle(session.product_name);
  session.running_dialog = &dialog;
  const int32_t result = dialog.Run();
  session.running_dialog = nullptr;
  return result;
}

// The dialog goes back to the host however its run ends.
template <class Dialog, void (ViewerHost::*kDestroy)(Dialog*)>
struct HostDialogScope {
  HostDialogScope(ViewerHost& owner, Dialog* made) : host(owner), dialog(made) {}
  HostDialogScope(const HostDialogScope&) = delete;
  HostDialogScope& operator=(const HostDialogScope&) = delete;
  ~HostDialogScope() { (host.*kDestroy)(dialog); }
  ViewerHost& host;
  Dialog* dialog;
};

struct DialogOutcome {
  bool shown = false;
  bool done = false;
  bool quit = false;
  bool recent = false;
};

void OfferRecentFiles(ViewerSession& session, OpenSoftKeys& keys, DialogOutcome& outcome) {
  ViewerHost& host = session.Host();
  RecentFilesDialog* dialog = host.CreateRecentFilesDialog(session.mode.large_layout);
  if (dialog == nullptr) return;
  const HostDialogScope<RecentFilesDialog, &ViewerHost::DestroyRecentFilesDialog> scope(host,
                                                                                    dialog);
  outcome.shown = true;
  if (session.mode.large_layout) {
    keys.SetLeft(session, kOpenCommand, kStrOpen);
  } else {
    keys.SetLeft(session, kBrowseCommand, kStrBrowse);
  }
  const int32_t language = session.language_index;
  dialog->SetString(1204, UiString(language, kStrBrowse));
  dialog->SetString(1205, UiString(language, kStrBrowseHint));
  dialog->SetString(1206, UiString(language, kStrRecentFilesPrompt));
  dialog->SetString(1201, UiString(language, kStrNameColumn));
  dialog->SetString(1202, UiString(language, kStrFolderColumn));
  dialog->SetString(1203, UiString(language, kStrDateColumn));
  dialog->SetString(1207, UiString(language, kStrRecentFiles));
  dialog->SetSoftKeyMenu(&keys.left);
  for (int32_t i = 0; i < 10; ++i) {
    const char16_t* recent = host.GetRecentFile(i);
    if (IsEmptyPath(recent)) continue;
    dialog->AddPath(recent);
    outcome.recent = true;
  }
  if (!outcome.recent) return;
  const int32_t result = RunOpenDialog(session, *dialog);
  if (result == kDialogOk) {
    outcome.done = true;
    const std::u16string chosen = dialog->SelectedPath() != nullptr ? dialog->SelectedPath() : u"";
    if (!chosen.empty()) OpenDocumentByPath(session, chosen.c_str());
  } else if (result == kDialogCancel) {
    outcome.done = true;
  } else if (result == kDialogOtherChoice) {
    outcome.done = true;
    outcome.quit = true;
  }
}

void OfferFileBrowser(ViewerSession& session, OpenSoftKeys& keys, DialogOutcome& outcome) {
  ViewerHost& host = session.Host();
  FileBrowserDialog* dialog = host.CreateFileBrowserDialog();
  if (dialog == nullptr) return;
  const HostDialogScope<FileBrowserDialog, &ViewerHost::DestroyFileBrowserDialog> scope(host,
                                                                                    dialog);
  outcome.shown = true;
  keys.SetLeft(session, kOpenCommand, kStrOpen);
  if (outcome.recent) keys.SetRight(session, kCancelCommand, kStrCancel);
  const int32_t language = session.language_index;
  dialog->SetString(1301, UiString(language, kStrMyDevice));
  dialog->SetString(1302, UiString(language, kStrOpen));
  dialog->SetString(1303, UiString(language, kStrClose));
  dialog->SetSoftKeyMenu(&keys.left);
  const int32_t result = RunOpenDialog(session, *dialog);
  // Leaving the browser without a file goes back to the recent files, when there are any.
  outcome.done = !outcome.recent;
  if (result == kDialogOk) {
    const std::u16string chosen = dialog->SelectedPath() != nullptr ? dialog->SelectedPath() : u"";
    if (!chosen.empty()) {
      OpenDocumentByPath(session, chosen.c_str());
      outcome.done = true;
    }
  } else if (result == kDialogOtherChoice) {
    outcome.done = true;
    outcome.quit = true;
  }
}

}  // namespace

bool OpenDocumentByPath(ViewerSession& session, const char16_t* path) {
  if (path == nullptr) return false;
  if (session.current_document && session.current_path == path) return true;
  EngineContext& ctx = session.Engine();
  TaskScheduler& scheduler = ctx.Scheduler();
  if (!scheduler.IsOnMainTask() || !scheduler.IsPumpingAllowed()) return false;

  ViewerHost& host = session.Host();
  RunApplicationEntry(&ctx, [&] { host.AddRecentFile(path); });
  const bool outer_opening = session.opening;
  session.opening = true;
  session.open_finished = false;
  session.open_succeeded = false;
  session.open_failure_reported = false;
  session.open_failure.reset();
  session.last_open_path = path;
  bool succeeded = false;
  bool superseded = false;
  ViewerDocument* document = nullptr;
  bool file_opened = false;
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    session.pending_path = path;
    DataSourceHandle source = MakeCounted<FileDataSource>(ctx, ctx, std::u16string(path));
    file_opened = true;
    document = NewAccounted<ViewerDocument>(ctx, ctx, &session, std::move(source));
    session.pending_document.Reset(&ctx, document, &DestroyViewerDocument);
    StartOpenJob(*document, ctx);
    while (!OpenHasEnded(session, document)) RunTasksFor(ctx, kOpenSliceMs);
    // An open started meanwhile (inside a dialog of this one) took the pending slot over.
    superseded = !session.open_finished && session.pending_document.Get() != document;
    succeeded = session.open_finished && session.open_succeeded;
  });
  if (error || !succeeded) {
    // The failed document goes at once, with its file; its job has ended or is cancelled.
    if (document != nullptr && session.pending_document.Get() == document) {
      session.pending_document.Reset();
    }
    session.pending_path.clear();
  }
  const bool explained = session.open_failure_reported;
  session.opening = outer_opening;
  if (error && error->IsRuntime(kCancelled)) return false;
  if (!succeeded && !superseded && !session.open_failure) {
    // The job classified its own failures; what is left failed around it: the file did not
    // open, or the job could not be made or driven.
    if (error && !file_opened) {
      session.open_failure = ClassifyFileOpenError(*error, path);
    } else if (error && error->IsRuntime(kOutOfMemory)) {
      session.open_failure = OpenFailure::kOutOfMemory;
    } else {
      session.open_failure = OpenFailure::kDamaged;
    }
  }
  // An open that failed before its job could tell (the file did not open) has ended too.
  if (!succeeded && !superseded) session.open_finished = true;
  if (!succeeded && !explained && !superseded && session.open_failure) {
    const std::u16string failed_path(path);
    const OpenFailure failure = *session.open_failure;
    RunApplicationEntry(&ctx, [&] { ShowOpenFailure(session, failed_path, failure); });
  }
  return succeeded;
}

void RunOpenCommand(ViewerSession& session, bool at_start, const char16_t* path) {
  if (session.search_mode) StopTextSearch(session);
  if (!IsEmptyPath(path)) {
    OpenDocumentByPath(session, path);
    return;
  }
  OpenSoftKeys keys;
  if (at_start) {
    keys.SetRight(session, kExitCommand, kStrExit);
  } else {
    keys.SetRight(session, kCancelCommand, kStrCancel);
  }
  session.hand_over_ended_open = false;
  bool quit = false;
  while (true) {
    DialogOutcome outcome;
    OfferRecentFiles(session, keys, outcome);
    if (!outcome.done) OfferFileBrowser(session, keys, outcome);
    quit = quit || outcome.quit;
    if (outcome.done || session.hand_over_ended_open || !outcome.shown) break;
  }
  if (quit) {
    DestroyViewerWindows(session);
    session.Host().Quit();
  }
}

void StartTimerFired(void* user_data) {
  auto& session = *static_cast<ViewerSession*>(user_data);
  RunApplicationEntry(session.ctx, [&] {
    HostCallDestroyTimer(session.Engine(), session.Host(), session.start_timer);
    std::optional<std::u16string> path = std::move(session.start_path);
    session.start_path.reset();
    RunOpenCommand(session, true, path ? path->c_str() : nullptr);
  });
}

bool PrepareForHandOver(ViewerSession& session, const char16_t* /*path*/) {
  if (DialogInterface* dialog = session.running_dialog) {
    return dialog->CanCancel() && dialog->Cancel();
  }
  if (!session.mode.bookmark_pane && session.pane_shown) {
    if (session.toggle_bookmark_pane != nullptr) session.toggle_bookmark_pane(session);
  }
  return true;
}

void ViewerReopenDocument(ViewerContext& context, const char16_t* path) {
  ViewerSession& session = context.Session();
  RunApplicationEntry(session.ctx, [&] {
    if (IsEmptyPath(path)) return;
    const bool inside_dialog = session.running_dialog != nullptr;
    // A dialog that cannot be cancelled (a message box) is answered first; the path waits
    // for it rather than being dropped, since the start that handed it over has ended.
    PrepareForHandOver(session, path);
    // The Open command whose dialog was cancelled ends instead of showing the next one.
    session.hand_over_ended_open = true;
    if (!inside_dialog && !session.opening) {
      OpenDocumentByPath(session, path);
      return;
    }
    // Opening here would run inside the dialog's loop, perhaps inside a call that the main
    // task runs for the open job, which cannot drive another job: the path waits. A later
    // hand-over takes its place; the one it replaces stays within reach in Recent Files.
    if (session.handed_over_path) {
      const std::u16string replaced = std::move(*session.handed_over_path);
      session.Host().AddRecentFile(replaced.c_str());
    }
    session.handed_over_path = std::u16string(path);
    ArmHandOverTimer(session);
  });
}

}  // namespace scryva
