#include "pdf/objects/page_node_kind.h"

namespace scryva {

PageNodeKind ClassifyPageNode(const PdfObject& node) {
  const PdfObject type = node.Get("Type");
  if (type.IsNull()) {
    return node.Get("Count").IsNull() ? PageNodeKind::kLeaf : PageNodeKind::kIntermediate;
  }
  const std::string_view name = type.AsName().NameText();
  if (name == "Pages") return PageNodeKind::kIntermediate;
  if (name == "Page") return PageNodeKind::kLeaf;
  return PageNodeKind::kOther;
}

}  // namespace scryva
