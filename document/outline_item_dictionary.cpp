#include "document/outline_item_dictionary.h"

#include "pdf/objects/outline_walk.h"
#include "runtime/stack_depth.h"

namespace scryva {

PdfObject OutlineItemDictionary(PdfDocument& document, const OutlineTreeItem& item) {
  CheckStackDepth(document.Context());
  const PdfObject parent = item.parent != nullptr
                               ? OutlineItemDictionary(document, *item.parent)
                               : document.GetCatalog().GetDictionary("Outlines");
  return OutlineChildAt(parent, item.index);
}

}  // namespace scryva
