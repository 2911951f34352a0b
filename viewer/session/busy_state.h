#pragma once
// The busy state (the wait cursor and the suspension of full screen), the modal state around
// the host's dialogs, and the search menu mode.

namespace scryva {

class ViewerContext;
class ViewerSession;

// Every begin and every end asks the host to suspend or resume full screen (which it ignores
// when `keep` is set); the wait cursor shows from the first begin to the last end while no
// dialog runs. The count never goes below 0: an end without its begin is ignored.
void ViewerBeginBusy(ViewerSession& session, bool keep);
void ViewerEndBusy(ViewerSession& session, bool keep);

// Application entries around every dialog and message box the host runs: the dialog gets the
// arrow cursor, and the wait cursor comes back afterwards while the viewer is still busy.
void ViewerBeginModalUi(ViewerContext& context);
void ViewerEndModalUi(ViewerContext& context);

// While a search runs: the search soft keys (bar 106) and one busy level.
void EnterSearchMenuMode(ViewerSession& session);
// Back to the main menu (bar 102) and the busy level ended.
void LeaveSearchMenuMode(ViewerSession& session);

}  // namespace scryva
