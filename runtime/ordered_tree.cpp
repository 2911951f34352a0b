#include "runtime/ordered_tree.h"

namespace scryva {

namespace {

bool IsRed(const OrderedTreeNode* node) { return node != nullptr && !node->black; }
bool IsBlack(const OrderedTreeNode* node) { return node == nullptr || node->black; }

}  // namespace

OrderedTreeNode* OrderedTreeCore::Leftmost(OrderedTreeNode* node) {
  if (node == nullptr) return nullptr;
  while (node->left != nullptr) node = node->left;
  return node;
}

OrderedTreeNode* OrderedTreeCore::Rightmost(OrderedTreeNode* node) {
  if (node == nullptr) return nullptr;
  while (node->right != nullptr) node = node->right;
  return node;
}

OrderedTreeNode* OrderedTreeCore::Next(OrderedTreeNode* node) {
  if (node->right != nullptr) return Leftmost(node->right);
  // Climb until we arrive from a left child: that ancestor is the successor.
  OrderedTreeNode* parent = node->parent;
  while (parent != nullptr && node == parent->right) {
    node = parent;
    parent = parent->parent;
  }
  return parent;
}

OrderedTreeNode* OrderedTreeCore::Previous(OrderedTreeNode* node) {
  if (node->left != nullptr) return Rightmost(node->left);
  OrderedTreeNode* parent = node->parent;
  while (parent != nullptr && node == parent->left) {
    node = parent;
    parent = parent->parent;
  }
  return parent;
}

void OrderedTreeCore::SetChildOfParent(OrderedTreeNode* old_child, OrderedTreeNode* new_child) {
  OrderedTreeNode* parent = old_child->parent;
  if (parent == nullptr) {
    root_ = new_child;
  } else if (parent->left == old_child) {
    parent->left = new_child;
  } else {
    parent->right = new_child;
  }
  if (new_child != nullptr) new_child->parent = parent;
}

void OrderedTreeCore::RotateLeft(OrderedTreeNode* node) {
  OrderedTreeNode* pivot = node->right;
  node->right = pivot->left;
  if (pivot->left != nullptr) pivot->left->parent = node;
  SetChildOfParent(node, pivot);
  pivot->left = node;
  node->parent = pivot;
}

void OrderedTreeCore::RotateRight(OrderedTreeNode* node) {
  OrderedTreeNode* pivot = node->left;
  node->left = pivot->right;
  if (pivot->right != nullptr) pivot->right->parent = node;
  SetChildOfParent(node, pivot);
  pivot->right = node;
  node->parent = pivot;
}

void OrderedTreeCore::LinkAt(OrderedTreeNode* parent, bool as_left, OrderedTreeNode* node) {
  node->left = nullptr;
  node->right = nullptr;
  node->parent = parent;
  node->black = false;
  if (parent == nullptr) {
    root_ = node;
  } else if (as_left) {
    parent->left = node;
  } else {
    parent->right = node;
  }
  ++size_;
  RepairAfterInsert(node);
}

void OrderedTreeCore::RepairAfterInsert(OrderedTreeNode* node) {
  // `node` is red; the only rule that can be broken is a red node under a red parent.
  while (IsRed(node->parent)) {
    OrderedTreeNode* parent = node->parent;
    OrderedTreeNode* grandparent = parent->parent;  // exists: a red parent is never the root
    const bool parent_is_left = parent == grandparent->left;
    OrderedTreeNode* uncle = parent_is_left ? grandparent->right : grandparent->left;
    if (IsRed(uncle)) {
      // Push the blackness down from the grandparent and continue from there.
      parent->black = true;
      uncle->black = true;
      grandparent->black = false;
      node = grandparent;
      continue;
    }
    if (parent_is_left) {
      if (node == parent->right) {
        node = parent;
        RotateLeft(node);
        parent = node->parent;
      }
      parent->black = true;
      grandparent->black = false;
      RotateRight(grandparent);
    } else {
      if (node == parent->left) {
        node = parent;
        RotateRight(node);
        parent = node->parent;
      }
      parent->black = true;
      grandparent->black = false;
      RotateLeft(grandparent);
    }
    break;
  }
  root_->black = true;
}

void OrderedTreeCore::Replace(OrderedTreeNode* node, OrderedTreeNode* replacement) {
  replacement->left = node->left;
  replacement->right = node->right;
  replacement->black = node->black;
  if (replacement->left != nullptr) replacement->left->parent = replacement;
  if (replacement->right != nullptr) replacement->right->parent = replacement;
  SetChildOfParent(node, replacement);
  *node = OrderedTreeNode{};
}

void OrderedTreeCore::Erase(OrderedTreeNode* node) {
  // `moved` is the node that leaves its own position: `node` itself when it has at most one
  // child, else its in-order successor, which then takes over node's place and colour. The
  // tree loses a black from the position of `moved` when it was black; `hole` (possibly
  // null) now sits there, under `hole_parent`.
  OrderedTreeNode* hole;
  OrderedTreeNode* hole_parent;
  bool removed_black;
  if (node->left == nullptr || node->right == nullptr) {
    hole = node->left != nullptr ? node->left : node->right;
    hole_parent = node->parent;
    removed_black = node->black;
    SetChildOfParent(node, hole);
  } else {
    OrderedTreeNode* successor = Leftmost(node->right);
    removed_black = successor->black;
    hole = successor->right;
    if (successor->parent == node) {
      hole_parent = successor;
    } else {
      hole_parent = successor->parent;
      SetChildOfParent(successor, hole);
      successor->right = node->right;
      successor->right->parent = successor;
    }
    SetChildOfParent(node, successor);
    successor->left = node->left;
    successor->left->parent = successor;
    successor->black = node->black;
  }
  *node = OrderedTreeNode{};
  --size_;
  if (removed_black) RepairAfterErase(hole, hole_parent);
}

void OrderedTreeCore::RepairAfterErase(OrderedTreeNode* node, OrderedTreeNode* parent) {
  // The paths through `node` are one black short. Either node is red (paint it black and
  // done), or the shortage moves up the tree, or a rotation at the sibling settles it.
  while (node != root_ && IsBlack(node)) {
    if (node == parent->left) {
      OrderedTreeNode* sibling = parent->right;  // exists: its side has a black to spare
      if (!sibling->black) {
        sibling->black = true;
        parent->black = false;
        RotateLeft(parent);
        sibling = parent->right;
      }
      if (IsBlack(sibling->left) && IsBlack(sibling->right)) {
        sibling->black = false;
        node = parent;
        parent = node->parent;
        continue;
      }
      if (IsBlack(sibling->right)) {
        sibling->left->black = true;
        sibling->black = false;
        RotateRight(sibling);
        sibling = parent->right;
      }
      sibling->black = parent->black;
      parent->black = true;
      sibling->right->black = true;
      RotateLeft(parent);
    } else {
      OrderedTreeNode* sibling = parent->left;
      if (!sibling->black) {
        sibling->black = true;
        parent->black = false;
        RotateRight(parent);
        sibling = parent->left;
      }
      if (IsBlack(sibling->left) && IsBlack(sibling->right)) {
        sibling->black = false;
        node = parent;
        parent = node->parent;
        continue;
      }
      if (IsBlack(sibling->left)) {
        sibling->right->black = true;
        sibling->black = false;
        RotateLeft(sibling);
        sibling = parent->left;
      }
      sibling->black = parent->black;
      parent->black = true;
      sibling->left->black = true;
      RotateRight(parent);
    }
    node = root_;
    break;
  }
  if (node != nullptr) node->black = true;
}

}  // namespace scryva
