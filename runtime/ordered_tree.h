#pragma once
// The engine's ordered associative container: an intrusive red-black tree.

#include <cstddef>
#include <utility>

namespace scryva {

// The links at the start of every node. Nodes belong to their owner: the tree never
// allocates and never frees, it only links and unlinks them.
struct OrderedTreeNode {
  OrderedTreeNode* left = nullptr;
  OrderedTreeNode* right = nullptr;
  OrderedTreeNode* parent = nullptr;
  bool black = false;
};

// The untyped half of every tree: the links, the red-black balancing and the walks. It knows
// nothing of keys; OrderedTree adds the search.
//
// Invariants (checked by the tests after long random runs): the root is black, no red node
// has a red child, every path from a node down to a missing child passes the same number of
// black nodes, and every child's parent link points back. Together they keep the height
// within 2 log2(n + 1), removals included.
class OrderedTreeCore {
 public:
  OrderedTreeCore() = default;
  OrderedTreeCore(const OrderedTreeCore&) = delete;
  OrderedTreeCore& operator=(const OrderedTreeCore&) = delete;
  OrderedTreeCore(OrderedTreeCore&& other) noexcept
      : root_(std::exchange(other.root_, nullptr)), size_(std::exchange(other.size_, 0)) {}

  OrderedTreeNode* Root() const { return root_; }
  size_t Size() const { return size_; }
  bool IsEmpty() const { return root_ == nullptr; }

  // Hangs `node` as the left or right child of `parent` (null: as the root of an empty
  // tree), where that child slot is empty, and rebalances.
  void LinkAt(OrderedTreeNode* parent, bool as_left, OrderedTreeNode* node);
  // Puts `replacement` (not in any tree) in the place of `node`: it takes the colour, the
  // parent and both children. `node` leaves the tree with its links cleared.
  void Replace(OrderedTreeNode* node, OrderedTreeNode* replacement);
  // Takes `node` out of the tree and rebalances; its links are cleared.
  void Erase(OrderedTreeNode* node);
  // Empties the tree and returns what was its root; the detached nodes keep their links.
  OrderedTreeNode* Detach() {
    size_ = 0;
    return std::exchange(root_, nullptr);
  }

  // In-order walks; null past either end.
  static OrderedTreeNode* Leftmost(OrderedTreeNode* node);
  static OrderedTreeNode* Rightmost(OrderedTreeNode* node);
  static OrderedTreeNode* Next(OrderedTreeNode* node);
  static OrderedTreeNode* Previous(OrderedTreeNode* node);

 private:
  void RotateLeft(OrderedTreeNode* node);
  void RotateRight(OrderedTreeNode* node);
  void SetChildOfParent(OrderedTreeNode* old_child, OrderedTreeNode* new_child);
  void RepairAfterInsert(OrderedTreeNode* node);
  void RepairAfterErase(OrderedTreeNode* node, OrderedTreeNode* parent);

  OrderedTreeNode* root_ = nullptr;
  size_t size_ = 0;
};

// The dispose function of a tree that only forgets the nodes it lets go of.
struct KeepNodes {
  template <class Node>
  void operator()(Node*) const {}
};

// A red-black tree of caller-built nodes of type Node (derived from OrderedTreeNode).
//
// `Compare` orders a search key against a node: compare(key, node) is negative when the key
// orders before the node, positive after it, 0 when equal. Keys may be of any type the
// comparator accepts. Two keys that compare equal share one node: inserting the second
// replaces the first. `Dispose` receives every node that the tree lets go of by itself (a
// replaced node, and every node at Clear and at destruction); nodes taken out by Remove or
// SpliceOut go back to the caller instead.
template <class Node, class Compare, class Dispose = KeepNodes>
class OrderedTree {
 public:
  explicit OrderedTree(Compare compare = Compare(), Dispose dispose = Dispose())
      : compare_(std::move(compare)), dispose_(std::move(dispose)) {}
  OrderedTree(const OrderedTree&) = delete;
  OrderedTree& operator=(const OrderedTree&) = delete;
  ~OrderedTree() { Clear(); }

  size_t Size() const { return core_.Size(); }
  bool IsEmpty() const { return core_.IsEmpty(); }
  OrderedTreeCore& Core() { return core_; }
  const Compare& Comparator() const { return compare_; }

  // The node equal to `key`, or null.
  template <class Key>
  Node* Find(const Key& key) const {
    OrderedTreeNode* node = core_.Root();
    while (node != nullptr) {
      const int order = compare_(key, AsNode(node));
      if (order == 0) return &AsNode(node);
      node = order < 0 ? node->left : node->right;
    }
    return nullptr;
  }
  // The node equal to `key`, else the greatest node below it, else null.
  template <class Key>
  Node* FindFloor(const Key& key) const {
    return Bound(key, /*equal_ok=*/true, /*below=*/true);
  }
  // The node equal to `key`, else the least node above it, else null.
  template <class Key>
  Node* FindCeiling(const Key& key) const {
    return Bound(key, /*equal_ok=*/true, /*below=*/false);
  }
  // The greatest node strictly below `key`, else null.
  template <class Key>
  Node* FindBelow(const Key& key) const {
    return Bound(key, /*equal_ok=*/false, /*below=*/true);
  }
  // The least node strictly above `key`, else null.
  template <class Key>
  Node* FindAbove(const Key& key) const {
    return Bound(key, /*equal_ok=*/false, /*below=*/false);
  }

  Node* First() const { return Typed(OrderedTreeCore::Leftmost(core_.Root())); }
  Node* Last() const { return Typed(OrderedTreeCore::Rightmost(core_.Root())); }
  static Node* Next(Node* node) { return Typed(OrderedTreeCore::Next(node)); }
  static Node* Previous(Node* node) { return Typed(OrderedTreeCore::Previous(node)); }

  // Links `node` under `key` and returns it. A node equal to the key is replaced: the new
  // node takes its colour and place, and the old one goes to the dispose function.
  template <class Key>
  Node* InsertOrReplace(Node* node, const Key& key) {
    OrderedTreeNode* parent = nullptr;
    OrderedTreeNode* at = core_.Root();
    int order = 0;
    while (at != nullptr) {
      order = compare_(key, AsNode(at));
      if (order == 0) {
        core_.Replace(at, node);
        dispose_(&AsNode(at));
        return node;
      }
      parent = at;
      at = order < 0 ? at->left : at->right;
    }
    *static_cast<OrderedTreeNode*>(node) = OrderedTreeNode{};
    core_.LinkAt(parent, order < 0, node);
    return node;
  }
  // Takes the node equal to `key` out of the tree and returns it; null when absent.
  template <class Key>
  Node* Remove(const Key& key) {
    Node* node = Find(key);
    if (node != nullptr) core_.Erase(node);
    return node;
  }
  // Takes a node that is in this tree out of it.
  void SpliceOut(Node* node) { core_.Erase(node); }
  // Puts `replacement` in the place of `node`, which leaves the tree (and is not disposed).
  // The replacement must order as `node` does.
  void ReplaceNode(Node* node, Node* replacement) { core_.Replace(node, replacement); }

  // Hands every node to the dispose function, both children before their parent, the left
  // subtree first, and leaves the tree empty. The tree is empty before the first node is
  // disposed, so a dispose function may use the tree.
  void Clear() {
    OrderedTreeNode* node = core_.Detach();
    while (node != nullptr) {
      if (node->left != nullptr) {
        node = node->left;
      } else if (node->right != nullptr) {
        node = node->right;
      } else {
        OrderedTreeNode* parent = node->parent;
        if (parent != nullptr) (parent->left == node ? parent->left : parent->right) = nullptr;
        dispose_(&AsNode(node));
        node = parent;
      }
    }
  }

 private:
  static Node& AsNode(OrderedTreeNode* node) { return *static_cast<Node*>(node); }
  static Node* Typed(OrderedTreeNode* node) {
    return node == nullptr ? nullptr : static_cast<Node*>(node);
  }

  template <class Key>
  Node* Bound(const Key& key, bool equal_ok, bool below) const {
    OrderedTreeNode* node = core_.Root();
    OrderedTreeNode* best = nullptr;
    while (node != nullptr) {
      const int order = compare_(key, AsNode(node));
      if (order == 0 && equal_ok) return &AsNode(node);
      // Going below: a node under the key is a candidate, and better ones lie to its right.
      const bool node_is_candidate = below ? order > 0 : order < 0;
      if (node_is_candidate) best = node;
      if (below) {
        node = order > 0 ? node->right : node->left;
      } else {
        node = order < 0 ? node->left : node->right;
      }
    }
    return Typed(best);
  }

  OrderedTreeCore core_;
  Compare compare_;
  Dispose dispose_;
};

}  // namespace scryva
