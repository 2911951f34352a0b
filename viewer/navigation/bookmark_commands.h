#pragma once
// Bookmarks followed: the selected entry of the bookmark tree reaches the document view as a
// command carrying the item, and the view follows the item's outline entry.

namespace scryva {

struct OutlineTreeItem;
class ViewerContext;
class ViewerSession;

// On the view's task: nothing without a document view, an item, or when the item is a
// placeholder not read yet. Otherwise a busy period around following the item's outline
// entry; its errors are dropped (the view stays where it is), except a cancellation, which
// ends the view's task as everywhere else.
void ActivateOutlineItem(ViewerSession& session, OutlineTreeItem* item);

// From the user interface: the item followed on the view's task (at once off the main task,
// else posted). `from_select` (the Select command) also hides the bookmark pane of a device
// that has no pane button.
void FollowBookmarkItem(ViewerSession& session, OutlineTreeItem* item, bool from_select);

// The bookmark tree's selected item, followed; nothing without a tree or a selection.
void FollowSelectedBookmark(ViewerSession& session, bool from_select);

// Application entry: the selection of the bookmark tree changed. Followed at once on a device
// with the bookmark pane, unless the tree is being cleared.
void ViewerBookmarkSelected(ViewerContext& context);

}  // namespace scryva
