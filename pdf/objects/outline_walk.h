#pragma once
// Walking a document outline into the viewer's outline tree.

#include <cstdint>

#include "pdf/objects/optional_object.h"
#include "pdf/objects/pdf_object.h"

namespace scryva {

// What the walk keeps of an entry of the viewer's outline tree: whether every child below it
// has been read, so that a later walk skips the subtree.
struct OutlineWalkItem {
  bool children_complete = false;
};

// The viewer's outline tree, as the walk sees it.
class OutlineTree {
 public:
  // The tree item of the outline entry `item`, created on first sight and updated after: its
  // parent (null at the top) and previous sibling (null for the first), its index among its
  // siblings, and whether it has children, a successor and is open.
  virtual OutlineWalkItem* SyncItem(const PdfObject& item, OutlineWalkItem* parent,
                                    OutlineWalkItem* previous, int32_t index, bool has_children,
                                    bool has_successor, bool open) = 0;

 protected:
  ~OutlineTree() = default;
};

// The outline item's child number n: its First, then Next n times. Runtime code 2 when one
// of them is missing or not a dictionary.
PdfObject OutlineChildAt(const PdfObject& item, int32_t n);

// Syncs the sibling chain that starts at `first` into `tree` below `parent`, and the children
// of every item below it: all of them, or with `open_only` those of open items only (an item
// is open when it has children and a positive Count). A parent is flagged complete once its
// children have all been read and each of them that has children is complete too (a closed
// item two levels down keeps its ancestors incomplete, so that the next walk reaches it); a
// complete item is not read again. Runtime code 4 when the outline nests too deep for the
// task's stack; code 2 for an entry of the wrong type, and for an entry that the walk
// reaches twice through First or Next (a circle, or subtrees shared between parents, which
// would multiply the tree). Without a parent, `top_level` (when given) keeps the
// completeness of the top level the same way, so that a later walk of a complete outline
// reads nothing again (a flat outline of 100,000 items is then read once, not once a walk).
void ReadOutlineItems(OutlineTree& tree, OutlineWalkItem* parent, const OptionalObject& first,
                      bool open_only, OutlineWalkItem* top_level = nullptr);

}  // namespace scryva
