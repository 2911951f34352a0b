#pragma once
// Find and Find Next in the document view: the session's search job, built over the current
// document and its view, shows each match as the document's highlight.

#include "document/text/text_position.h"

namespace scryva {

class ViewerSession;

// Starts a search for the session's search string with its options, or lets the waiting one
// go on to its next match. A new search is built when the settings changed since the last
// start, when there is none, or when the last one has finished; it starts after the current
// highlight when that lies in the view's pages (before it backwards), else at the first page
// of the view (the end of its last page backwards). Every error is dropped: an empty string
// starts nothing.
void StartTextSearch(ViewerSession& session);

// On the search task: the search soft keys go, the match becomes the document's highlight
// (the old outline taken off the surfaces, the new one painted) and the view moves to it.
void ShowSearchMatch(ViewerSession& session, const TextRange& match);

// The current document's highlight cleared, under the view's lock when there is a view.
void ClearSessionHighlight(ViewerSession& session);

}  // namespace scryva
