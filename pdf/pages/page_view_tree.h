#pragma once
// The page views of a document view, by page number.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "runtime/accounted_memory.h"
#include "runtime/ordered_tree.h"

namespace scryva {

// An ordered tree of page-view records keyed by page number. It owns its nodes: each is an
// accounted allocation, and its payload is destroyed and the node freed when it is removed,
// replaced or the tree goes.
template <class Payload>
class PageViewTree {
 public:
  struct Node : OrderedTreeNode {
    template <class... Args>
    explicit Node(int32_t page_number, Args&&... args)
        : page(page_number), payload(std::forward<Args>(args)...) {}
    int32_t page;
    Payload payload;
  };

  explicit PageViewTree(EngineContext& ctx) : tree_(Order(), Dispose{&ctx}), ctx_(ctx) {}

  // The bytes one node takes.
  static constexpr size_t NodeSize() { return sizeof(Node); }
  size_t Count() const { return tree_.Size(); }

  // A new payload for `page`, replacing (and destroying) one that exists.
  template <class... Args>
  Payload& Emplace(int32_t page, Args&&... args) {
    Node* node = NewAccounted<Node>(ctx_, page, std::forward<Args>(args)...);
    tree_.InsertOrReplace(node, page);
    return node->payload;
  }
  Payload* Find(int32_t page) const {
    Node* node = tree_.Find(page);
    return node != nullptr ? &node->payload : nullptr;
  }
  // False when there is no such page.
  bool Erase(int32_t page) {
    Node* node = tree_.Remove(page);
    if (node == nullptr) return false;
    DeleteAccounted(ctx_, node);
    return true;
  }
  void Clear() { tree_.Clear(); }

  // In page order: First, then Next until null.
  Node* First() const { return tree_.First(); }
  static Node* Next(Node* node) { return Tree::Next(node); }

 private:
  struct Order {
    int operator()(int32_t key, const Node& node) const {
      return key < node.page ? -1 : (key > node.page ? 1 : 0);
    }
  };
  struct Dispose {
    EngineContext* ctx;
    void operator()(Node* node) const { DeleteAccounted(*ctx, node); }
  };
  using Tree = OrderedTree<Node, Order, Dispose>;

  Tree tree_;
  EngineContext& ctx_;
};

}  // namespace scryva
