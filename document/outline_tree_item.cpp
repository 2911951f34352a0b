#include "document/outline_tree_item.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "runtime/accounted_memory.h"

namespace scryva {

namespace {

constexpr char16_t kPlaceholderTitle[] = u"...";

}  // namespace

OutlineTreeItem::OutlineTreeItem(EngineContext& ctx, int32_t position, OutlineTreeItem* owner)
    : title(ctx, std::size(kPlaceholderTitle)), parent(owner), index(position) {
  std::copy(std::begin(kPlaceholderTitle), std::end(kPlaceholderTitle), title.begin());
}

OutlineTreeItem* NewOutlineTreeItem(EngineContext& ctx, int32_t index, OutlineTreeItem* parent) {
  return NewAccounted<OutlineTreeItem>(ctx, ctx, index, parent);
}

void DeleteOutlineTree(EngineContext& ctx, OutlineTreeItem* root) {
  // Down the first children, cutting each link on the way so that the item is a leaf when
  // the walk comes back to it; a leaf goes, and the walk continues with its next sibling,
  // or after the last one with the parent. The top level has no parent: its last item ends
  // the walk.
  OutlineTreeItem* item = root;
  while (item != nullptr) {
    if (item->first_child != nullptr) {
      item = std::exchange(item->first_child, nullptr);
      continue;
    }
    OutlineTreeItem* next = item->next_sibling != nullptr ? item->next_sibling : item->parent;
    DeleteAccounted(ctx, item);
    item = next;
  }
}

}  // namespace scryva
