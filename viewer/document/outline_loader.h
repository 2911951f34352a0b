#pragma once
// Loading the current document's bookmarks into the session's item tree and the host's
// bookmark tree.

namespace scryva {

class ViewerSession;

// Starts the outline task for the current document (a loader still running is cancelled
// first). The items hang below a holder item in the session's bookmark slot, whose first child
// is the first top-level item, so that the slot frees them all whatever the task reached; the
// host's tree is filled through the main task. Nothing without a current document.
void StartOutlineTask(ViewerSession& session);

}  // namespace scryva
