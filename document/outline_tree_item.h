#pragma once
// The entries of the bookmark tree: one item per outline entry read so far, and placeholders
// for entries known to exist but not read yet.

#include <cstdint>

#include "pdf/objects/outline_walk.h"
#include "runtime/typed_buffer.h"

namespace scryva {

// One entry of the session's bookmark tree. The first-child and next-sibling links make the
// items of a session a binary tree whose root is the first top-level item. An item keeps no
// reference to its outline dictionary: its position (the parent chain and each index) finds
// it again (OutlineItemDictionary).
//
// A placeholder is an item that is not loaded: its title is "..." until the walk reaches
// its entry and reads the title, which happens once. Every field is set before the item is
// handed to the host's tree, which reads it on the main task while the outline task runs.
struct OutlineTreeItem : OutlineWalkItem {
  OutlineTreeItem(EngineContext& ctx, int32_t position, OutlineTreeItem* owner);
  OutlineTreeItem(const OutlineTreeItem&) = delete;
  OutlineTreeItem& operator=(const OutlineTreeItem&) = delete;
  virtual ~OutlineTreeItem() = default;

  // What the host's tree control reads, in this order: the title (NUL-terminated UTF-16),
  // whether it is loaded (it picks the entry's image), and the handle of the entry the host
  // made for the item.
  virtual const char16_t* GetTitle() const { return title.Data(); }
  virtual bool IsLoaded() const { return loaded; }
  virtual void SetTreeHandle(intptr_t handle) { tree_handle = handle; }
  virtual intptr_t GetTreeHandle() const { return tree_handle; }

  // At most kMaxTitleUnits units and a NUL.
  Utf16Buffer title;
  OutlineTreeItem* parent;
  OutlineTreeItem* first_child = nullptr;
  OutlineTreeItem* next_sibling = nullptr;
  intptr_t tree_handle = 0;
  // The item is its parent's First followed `index` times along Next (the top level: the
  // First of the catalog's Outlines).
  int32_t index;
  bool loaded = false;

  static constexpr size_t kMaxTitleUnits = 255;
};

// A placeholder item at `index` below `parent` (none at the top level), from the accounted
// heap. Runtime code 0 when memory is short.
OutlineTreeItem* NewOutlineTreeItem(EngineContext& ctx, int32_t index, OutlineTreeItem* parent);

// Frees the items of a tree from its root (the first top-level item) down, siblings and
// children alike; null is ignored. It uses no stack per level, so that a tree as deep as the
// outline task could make it is freed whole.
void DeleteOutlineTree(EngineContext& ctx, OutlineTreeItem* root);

}  // namespace scryva
