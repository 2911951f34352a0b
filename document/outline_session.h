#pragma once
// What the outline task needs of the viewer session and of the host's bookmark tree. The
// viewer implements it with its session and the host calls, which run each tree operation
// on the main task; scryva-tool and the tests use OutlineTreeRecorder.

#include "document/outline_tree_item.h"

namespace scryva {

// The host's bookmark tree. An error of an operation comes back with the operation's own
// domain and code and ends the outline task.
class OutlineTreeView {
 public:
  // Mode 0 of the host's tree-item call: the item becomes the last entry below `parent`
  // (at the top without one), shown open when `expanded`. The host gives the item its
  // entry's handle (SetTreeHandle). `previous` is the item before it, none for the first.
  virtual void InsertItem(OutlineTreeItem& item, OutlineTreeItem* parent,
                          OutlineTreeItem* previous, bool expanded) = 0;
  // Mode 1: the inserted item's title, loaded flag or expanded state changed.
  virtual void UpdateItem(OutlineTreeItem& item, OutlineTreeItem* parent,
                          OutlineTreeItem* previous, bool expanded) = 0;

 protected:
  ~OutlineTreeView() = default;
};

// The viewer session as the outline task sees it.
class OutlineSession {
 public:
  // The session's slot of its first top-level item, the root of its item tree. The session
  // owns the items linked from it and frees them with DeleteOutlineTree.
  virtual OutlineTreeItem*& RootItem() = 0;
  // The bookmark tree window's helper; none when the session has no bookmark tree.
  virtual OutlineTreeView* GetTreeHelper() = 0;

 protected:
  ~OutlineSession() = default;
};

}  // namespace scryva
