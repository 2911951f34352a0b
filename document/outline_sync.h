#pragma once
// Mirroring one outline entry into the session's item tree and the host's bookmark tree.

#include <cstdint>

#include "document/outline_session.h"
#include "pdf/objects/pdf_object.h"

namespace scryva {

// The item of the outline entry `dictionary` at `index` below `parent` (none at the top),
// after `previous` (none for the first): found in its place in the session's tree, or
// created there as a placeholder. Its title is read once, when it is not loaded yet. A
// created item is inserted into the host's tree, a newly loaded one updated there; then an
// entry with children gets a placeholder first child, and one with a Next a placeholder next
// sibling, until the walk reaches them. Without a bookmark tree only the item is synced.
// Runtime code 2 when Title is missing or not a string; the items made so far stay.
OutlineTreeItem* SyncOutlineTreeItem(OutlineSession& session, const PdfObject& dictionary,
                                     OutlineTreeItem* parent, OutlineTreeItem* previous,
                                     int32_t index, bool has_children, bool has_next,
                                     bool expanded);

// Reads the entry's Title into its item in display form, cut to kMaxTitleUnits units (a
// surrogate pair is never split), and marks the item loaded.
void LoadOutlineTitle(OutlineTreeItem& item, const PdfObject& dictionary);

}  // namespace scryva
