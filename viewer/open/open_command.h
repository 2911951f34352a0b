#pragma once
// Opening a file: by path, through the Recent Files dialog and the file browser, and from a
// path that another instance of the program hands over.

#include <cstdint>

namespace scryva {

class ViewerContext;
class ViewerSession;

// Commands of the open dialogs' soft keys.
inline constexpr uint32_t kExitCommand = 102;
inline constexpr uint32_t kCancelCommand = 135;
inline constexpr uint32_t kBrowseCommand = 136;
inline constexpr uint32_t kOpenCommand = 137;

// Opens the file on the main task and waits for the open job: true when the path is already
// the current document's or the document was installed. A failed open that the job did not
// explain itself (a missing file, no PDF, a damaged one) shows "Error"; a cancelled password
// prompt stays silent. False at once where the open job cannot be driven (on a worker, or
// inside a call that the main task runs for one).
bool OpenDocumentByPath(ViewerSession& session, const char16_t* path);

// The Open command: a non-empty path opens at once; otherwise the Recent Files dialog (when
// there are recent files) and the file browser are offered until a file is chosen or the
// user leaves. `at_start`: the right soft key is "Exit", which quits the program.
void RunOpenCommand(ViewerSession& session, bool at_start, const char16_t* path);

// The start timer's callback: fires once, then runs the Open command with the start path.
void StartTimerFired(void* session);

// The first step of a hand-over: a running dialog is asked to cancel (false when it cannot:
// a message box refuses, and stays until the user answers it); without one, a pane with no
// toggle button is hidden. True when nothing is left in the open's way.
bool PrepareForHandOver(ViewerSession& session, const char16_t* path);

// Application entry for a path handed over by another instance. After PrepareForHandOver it
// opens the path at once when nothing is under way; during a dialog (one that could not be
// cancelled included) or an open it keeps the path and opens it from a host timer once
// neither is (a dialog's own task may be waiting inside it). Of several paths handed over
// meanwhile the last opens; the earlier ones go to Recent Files. Either way an Open command
// whose dialog was cancelled shows no further dialog.
void ViewerReopenDocument(ViewerContext& context, const char16_t* path);

}  // namespace scryva
