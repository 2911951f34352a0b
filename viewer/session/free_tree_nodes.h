#pragma once
// Freeing a tree of first-child and next-sibling links without recursion: an outline nested
// a hundred thousand levels deep is freed in constant stack, also during tear-down, where a
// stack-depth error would have no frame to go to.

namespace scryva {

// `first_child(node)` and `next_sibling(node)` give references to a node's two links;
// `free_node(node)` frees one node whose links are no longer read. Each step either frees a
// node without a first child and moves on to its next sibling, or rotates the first child
// up, so that every node is visited a bounded number of times.
template <class Node, class FirstChild, class NextSibling, class FreeNode>
void FreeTreeNodes(Node* root, FirstChild first_child, NextSibling next_sibling,
                   FreeNode free_node) {
  Node* node = root;
  while (node != nullptr) {
    if (Node* child = first_child(*node)) {
      first_child(*node) = next_sibling(*child);
      next_sibling(*child) = node;
      node = child;
    } else {
      Node* next = next_sibling(*node);
      free_node(node);
      node = next;
    }
  }
}

}  // namespace scryva
