#include "document/outline_sync.h"

#include <algorithm>

#include "runtime/pdf_text_string.h"

namespace scryva {

void LoadOutlineTitle(OutlineTreeItem& item, const PdfObject& dictionary) {
  const std::string_view bytes = dictionary.GetString("Title").StringBytes();
  const std::span<const uint8_t> title(reinterpret_cast<const uint8_t*>(bytes.data()),
                                       bytes.size());
  const size_t size = std::min(TextStringDisplaySize(title), OutlineTreeItem::kMaxTitleUnits + 1);
  item.title.Resize(size);
  TextStringToDisplayUtf16(title, item.title.View());
  item.loaded = true;
}

OutlineTreeItem* SyncOutlineTreeItem(OutlineSession& session, const PdfObject& dictionary,
                                     OutlineTreeItem* parent, OutlineTreeItem* previous,
                                     int32_t index, bool has_children, bool has_next,
                                     bool expanded) {
  EngineContext& ctx = dictionary.Context();
  OutlineTreeItem*& slot = previous != nullptr ? previous->next_sibling
                           : parent != nullptr ? parent->first_child
                                               : session.RootItem();
  const bool created = slot == nullptr;
  if (created) slot = NewOutlineTreeItem(ctx, index, parent);
  OutlineTreeItem* item = slot;
  const bool updated = !item->loaded;
  if (updated) LoadOutlineTitle(*item, dictionary);

  OutlineTreeView* tree = session.GetTreeHelper();
  if (tree == nullptr) return item;
  if (created) {
    tree->InsertItem(*item, parent, previous, expanded);
  } else if (updated) {
    tree->UpdateItem(*item, parent, previous, expanded);
  }
  if (has_children && item->first_child == nullptr) {
    item->first_child = NewOutlineTreeItem(ctx, 0, item);
    tree->InsertItem(*item->first_child, item, nullptr, false);
  }
  if (has_next && item->next_sibling == nullptr) {
    item->next_sibling = NewOutlineTreeItem(ctx, index + 1, parent);
    tree->InsertItem(*item->next_sibling, parent, item, false);
  }
  return item;
}

}  // namespace scryva
