#pragma once
// Walking a document outline into the viewer's outline tree.

#include <cstdint>

#include "pdf/objects/optional_object.h"
#include "pdf/objects/pdf_object.h"

namespace scryva {

// An entry of the viewer's outline tree. Complete once all its children have been read.
struct OutlineTreeItem {
  bool complete = false;
};

// The viewer's outline tree, as the walk sees it.
class OutlineTree {
 public:
  // The tree item of the outline entry `item`, created on first sight and updated after: its
  // parent (null at the top) and previous sibling (null for the first), its index among its
  // siblings, and whether it has children, a successor and is open.
  virtual OutlineTreeItem* SyncItem(const PdfObject& item, OutlineTreeItem* parent,
                                    OutlineTreeItem* previous, int32_t index, bool has_children,
                                    bool has_successor, bool open) = 0;

 protected:
  ~OutlineTree() = default;
};

// The outline item's child number n: its First, then Next n times. Runtime code 2 when one
// of them is missing or not a dictionary.
PdfObject OutlineChildAt(const PdfObject& item, int32_t n);

// Syncs the sibling chain that starts at `first` into `tree` below `parent`, and the children
// of every item below it: all of them, or with `open_only` those of open items only (an item
// is open when it has children and a positive Count). A parent whose children have all been
// read is flagged complete, and a complete item is not read again. Runtime code 4 when the
// outline nests too deep for the task's stack, code 2 for a sibling chain that runs in a
// circle or an entry of the wrong type.
void ReadOutlineItems(OutlineTree& tree, OutlineTreeItem* parent, const OptionalObject& first,
                      bool open_only);

}  // namespace scryva
