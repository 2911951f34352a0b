#pragma once
// Following destination values and actions in a document view: the open action, bookmarks,
// go-to actions and their Next chains. Each runs on the view's task with the view lock held;
// errors reach the caller, which decides what they mean.

#include <cstdint>

namespace scryva {

class DocumentView;
class PdfObject;
class RenderedDocumentView;
class ViewerSession;

// Any destination value: a name is looked up in the catalog's Dests dictionary, a string in
// the Dests name tree of the catalog's Names (runtime code 2 when a dictionary on the way is
// missing); an array is an explicit destination; a dictionary is an action (ExecuteAction);
// null, numbers and booleans do nothing. `default_page` stands for a null page element.
void FollowDestination(RenderedDocumentView& view, const PdfObject& value, int32_t default_page);
// The open action's entry: followed at once while the view is built.
void FollowOrPostDestination(RenderedDocumentView& view, const PdfObject& value,
                             int32_t default_page);
// The session's plug for a new view's open action (default page 0).
void FollowOpenActionOfView(ViewerSession& session, DocumentView& view, const PdfObject& action);

// A named destination's value: an array, or a dictionary whose D is one; runtime code 2 for
// anything else (a name the tree does not hold comes as null).
void GoToDestinationEntry(RenderedDocumentView& view, const PdfObject& value,
                          int32_t default_page);

// GoTo follows D (a dictionary as D is runtime code 2); GoToR and URI check their entries and
// hand over to the host, which is given nothing of the action; other types do nothing. A Next
// dictionary is executed afterwards from the page then current; a Next of another type is
// runtime code 2 after the action itself has run. A chain that loops ends with runtime code 4
// when the stack runs low.
void ExecuteAction(RenderedDocumentView& view, const PdfObject& action, int32_t default_page);

// An outline item: its A action, else its Dest, each from the current page; neither: nothing.
void FollowOutlineEntry(RenderedDocumentView& view, const PdfObject& item);

}  // namespace scryva
