#pragma once
// Making an opened document the current one, with its view.

namespace scryva {

class ViewerDocument;
class ViewerSession;

// Called by the open job once the document is authenticated and its page table made: the old
// document's tasks, search, view and document end; the new view is made while the document is
// still pending; then the document and its path become current, the bookmark pane is cleared
// and refilled, and the open is reported successful. Throws when the view cannot be made: the
// open fails, and no document is current.
void InstallOpenedDocument(ViewerSession& session, ViewerDocument& document);

// Whether the catalog's Outlines has a First and a Last entry that are dictionaries. An
// outline that cannot be read has no bookmarks; cancellation and lack of memory pass on.
bool DocumentHasBookmarks(ViewerDocument& document);

// Replaces the session's view with a new one of `document`; nothing when the document is
// already current. False (and no view) when the view cannot be made.
bool CreateDocumentView(ViewerSession& session, ViewerDocument* document);

// Ends a running search (the search layer's own stop when it has plugged one in).
void StopTextSearch(ViewerSession& session);

}  // namespace scryva
