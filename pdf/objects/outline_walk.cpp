#include "pdf/objects/outline_walk.h"

#include "pdf/objects/value_checks.h"

#include "runtime/arena.h"
#include "runtime/engine_error.h"
#include "runtime/ordered_tree.h"
#include "runtime/stack_depth.h"
#include "runtime/task.h"
#include "runtime/task_scheduler.h"

namespace scryva {
namespace {

// The outline entries one walk has reached through a reference. A well-formed outline
// reaches each entry once; an entry reached again is a circle (a Next chain that comes
// back, a First that leads to an ancestor) or a shared subtree, which would be shown over
// and over: two siblings sharing their First, at every level, double the tree per level.
// Only references can be reached twice: direct dictionaries nest, and nesting ends. The
// nodes live on the task's arena until the walk ends.
class ReachedEntries {
 public:
  explicit ReachedEntries(EngineContext& ctx)
      : arena_(ctx.Scheduler().CurrentTask().TransientArena()), checkpoint_(arena_) {}

  // Runtime code 2 when the entry `key` of `item` leads to an entry reached before.
  void Reach(EngineContext& ctx, const PdfObject& item, const char* key) {
    const PdfObject target = item.GetUnresolved(key);
    if (target.Value().type != kValueReference) return;
    const PdfReference reference = ValueAsReference(ctx, target.Value());
    if (reached_.Find(reference) != nullptr) ThrowRuntimeError(ctx, kMalformed);
    reached_.InsertOrReplace(arena_.New<Node>(reference), reference);
  }

 private:
  struct Node : OrderedTreeNode {
    explicit Node(const PdfReference& r) : reference(r) {}
    PdfReference reference;
  };
  struct Order {
    int operator()(const PdfReference& key, const Node& node) const {
      if (key.number != node.reference.number) return key.number < node.reference.number ? -1 : 1;
      if (key.generation != node.reference.generation) {
        return key.generation < node.reference.generation ? -1 : 1;
      }
      return 0;
    }
  };

  Arena& arena_;
  ArenaCheckpoint checkpoint_;
  OrderedTree<Node, Order> reached_;
};

// `level` carries the completeness of the chain: the parent's item, or for the top level the
// caller's flag (none: the top level is walked every time).
void ReadChain(OutlineTree& tree, ReachedEntries& reached, OutlineWalkItem* parent,
               OutlineWalkItem* level, const OptionalObject& first, bool open_only) {
  if (!first) {
    if (level != nullptr) level->children_complete = true;
    return;
  }
  EngineContext& ctx = first->Context();
  CheckStackDepth(ctx);
  if (level != nullptr && level->children_complete) return;
  bool children_left = false;
  OutlineWalkItem* previous = nullptr;
  OptionalObject item = first;
  for (int32_t index = 0; item; ++index) {
    const PdfObject& entry = item.Get();
    const bool has_children = !entry.GetUnresolved("First").IsNull();
    const bool has_successor = !entry.GetUnresolved("Next").IsNull();
    const bool open = has_children && entry.GetIntOr("Count", 0) > 0;
    OutlineWalkItem* tree_item =
        tree.SyncItem(entry, parent, previous, index, has_children, has_successor, open);
    if (has_children && !tree_item->children_complete) {
      if (!open_only || open) {
        reached.Reach(ctx, entry, "First");
        ReadChain(tree, reached, tree_item, tree_item, entry.GetOptionalDictionary("First"),
                  open_only);
      }
      // Read or not, a child left incomplete leaves this level incomplete: the next walk
      // must come down here to reach it.
      if (!tree_item->children_complete) children_left = true;
    }
    reached.Reach(ctx, entry, "Next");
    previous = tree_item;
    OptionalObject next = entry.GetOptionalDictionary("Next");
    item = std::move(next);
  }
  if (!children_left && level != nullptr) level->children_complete = true;
}

}  // namespace

PdfObject OutlineChildAt(const PdfObject& item, int32_t n) {
  PdfObject child = item.GetDictionary("First");
  for (int32_t i = 0; i < n; ++i) child = child.GetDictionary("Next");
  return child;
}

void ReadOutlineItems(OutlineTree& tree, OutlineWalkItem* parent, const OptionalObject& first,
                      bool open_only, OutlineWalkItem* top_level) {
  OutlineWalkItem* level = parent != nullptr ? parent : top_level;
  if (!first) {
    if (level != nullptr) level->children_complete = true;
    return;
  }
  ReachedEntries reached(first->Context());
  ReadChain(tree, reached, parent, level, first, open_only);
}

}  // namespace scryva
