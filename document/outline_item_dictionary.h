#pragma once
// Finding a bookmark's outline dictionary again when the user activates it.

#include "document/outline_tree_item.h"
#include "pdf/objects/pdf_document.h"

namespace scryva {

// The outline dictionary of `item`, found by its position: its parent's dictionary (the
// catalog's Outlines for a top-level item), then that dictionary's First followed `index`
// times along Next. Runtime code 2 when Outlines is missing or the chain does not reach the
// position; code 4 when the item nests too deep for the stack.
PdfObject OutlineItemDictionary(PdfDocument& document, const OutlineTreeItem& item);

}  // namespace scryva
