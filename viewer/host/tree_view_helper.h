#pragma once
// The host's bookmark tree control, as the outline loader fills it.

#include <cstdint>

namespace scryva {

// The outline's entry record; the tree control reads its title, its loaded flag and the
// handle it stored in it.
struct OutlineTreeItem;

class TreeViewHelper {
 public:
  TreeViewHelper() = default;
  TreeViewHelper(const TreeViewHelper&) = delete;
  TreeViewHelper& operator=(const TreeViewHelper&) = delete;
  virtual ~TreeViewHelper() = default;

  // Removes every entry.
  virtual void Clear() = 0;
  // Inserts the item last below the parent (at the top level without one); `previous` is not
  // used by the control.
  virtual void InsertItem(OutlineTreeItem* item, OutlineTreeItem* parent,
                          OutlineTreeItem* previous, bool expanded) = 0;
  // Rewrites the text, image and expanded state of an inserted item.
  virtual void UpdateItem(OutlineTreeItem* item, OutlineTreeItem* unused, bool expanded) = 0;
  // The item of the selected entry, or null.
  virtual OutlineTreeItem* SelectedItem() = 0;
};

}  // namespace scryva
