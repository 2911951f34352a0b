#include "pdf/objects/outline_walk.h"

#include <optional>

#include "runtime/engine_error.h"
#include "runtime/stack_depth.h"

namespace scryva {
namespace {

// Spots a Next chain that comes back to an item it has passed, with constant memory: the
// reference seen at each power-of-two step is kept, and meeting it again means a circle.
// Only references can close a circle: direct dictionaries nest, and nesting ends.
class ChainCircleCheck {
 public:
  // Runtime code 2 when `next` closes a circle.
  void Step(EngineContext& ctx, const PdfObject& item) {
    const std::optional<PdfReference> next = GetOptionalReferenceEntry(item, "Next");
    if (!next) return;
    if (saved_ && *saved_ == *next) ThrowRuntimeError(ctx, kMalformed);
    if (++steps_ == power_) {
      saved_ = next;
      power_ *= 2;
      steps_ = 0;
    }
  }

 private:
  std::optional<PdfReference> saved_;
  uint64_t power_ = 1;
  uint64_t steps_ = 0;
};

}  // namespace

PdfObject OutlineChildAt(const PdfObject& item, int32_t n) {
  PdfObject child = item.GetDictionary("First");
  for (int32_t i = 0; i < n; ++i) child = child.GetDictionary("Next");
  return child;
}

void ReadOutlineItems(OutlineTree& tree, OutlineTreeItem* parent, const OptionalObject& first,
                      bool open_only) {
  if (!first) {
    if (parent != nullptr) parent->complete = true;
    return;
  }
  EngineContext& ctx = first->Context();
  CheckStackDepth(ctx);
  if (parent != nullptr && parent->complete) return;
  bool children_left = false;
  OutlineTreeItem* previous = nullptr;
  ChainCircleCheck circle;
  OptionalObject item = first;
  for (int32_t index = 0; item; ++index) {
    const PdfObject& entry = item.Get();
    const bool has_children = !entry.GetUnresolved("First").IsNull();
    const bool has_successor = !entry.GetUnresolved("Next").IsNull();
    const bool open = has_children && entry.GetIntOr("Count", 0) > 0;
    OutlineTreeItem* tree_item =
        tree.SyncItem(entry, parent, previous, index, has_children, has_successor, open);
    if (has_children && !tree_item->complete) {
      if (!open_only || open) {
        ReadOutlineItems(tree, tree_item, entry.GetOptionalDictionary("First"), open_only);
      } else {
        children_left = true;
      }
    }
    circle.Step(ctx, entry);
    previous = tree_item;
    OptionalObject next = entry.GetOptionalDictionary("Next");
    item = std::move(next);
  }
  if (!children_left && parent != nullptr) parent->complete = true;
}

}  // namespace scryva
