#pragma once
// The Find dialog: the search text and its three options, kept for the next Find, then the
// search started.

namespace scryva {

class ViewerSession;

// Nothing without a document view, while a search runs or while a Find dialog is up. Found
// with a text: the settings count as changed (a new search) only when the text or an option
// differs from the last ones.
void RunFindDialog(ViewerSession& session);

}  // namespace scryva
