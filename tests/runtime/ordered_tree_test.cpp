#include "runtime/ordered_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "runtime/key_order.h"

namespace scryva {
namespace {

struct IntNode : OrderedTreeNode {
  int key = 0;
};

struct IntOrder {
  int operator()(int key, const IntNode& node) const { return CompareKeyInt32(key, node.key); }
};

// Records every node the tree lets go of.
struct RecordDisposal {
  std::vector<const IntNode*>* disposed;
  void operator()(IntNode* node) const { disposed->push_back(node); }
};

using IntTree = OrderedTree<IntNode, IntOrder>;
using DisposingTree = OrderedTree<IntNode, IntOrder, RecordDisposal>;

struct Shape {
  size_t count = 0;
  int height = 0;
};

// Walks a subtree checking parent links, order and colours; returns its black height.
std::optional<int> CheckSubtree(const OrderedTreeNode* node, const OrderedTreeNode* parent,
                                std::optional<int>& previous_key, Shape& shape, int depth,
                                std::string& failure) {
  if (node == nullptr) return 0;
  if (node->parent != parent) {
    failure = "a parent link does not point back";
    return std::nullopt;
  }
  if (!node->black && parent != nullptr && !parent->black) {
    failure = "a red node has a red child";
    return std::nullopt;
  }
  shape.height = std::max(shape.height, depth);
  const auto left = CheckSubtree(node->left, node, previous_key, shape, depth + 1, failure);
  if (!left) return std::nullopt;
  const int key = static_cast<const IntNode*>(node)->key;
  if (previous_key && *previous_key >= key) {
    failure = "keys out of order at " + std::to_string(key);
    return std::nullopt;
  }
  previous_key = key;
  ++shape.count;
  const auto right = CheckSubtree(node->right, node, previous_key, shape, depth + 1, failure);
  if (!right) return std::nullopt;
  if (*left != *right) {
    failure = "black heights differ under " + std::to_string(key);
    return std::nullopt;
  }
  return *left + (node->black ? 1 : 0);
}

// The red-black rules, the parent links, the order, the size and the height bound
// 2 log2(n + 1) that the rules guarantee.
::testing::AssertionResult IsSoundRedBlackTree(OrderedTreeCore& core) {
  const OrderedTreeNode* root = core.Root();
  if (root != nullptr && !root->black) return ::testing::AssertionFailure() << "red root";
  std::optional<int> previous;
  Shape shape;
  std::string failure;
  if (!CheckSubtree(root, nullptr, previous, shape, 1, failure)) {
    return ::testing::AssertionFailure() << failure;
  }
  if (shape.count != core.Size()) {
    return ::testing::AssertionFailure() << "size " << core.Size() << " but " << shape.count
                                         << " nodes";
  }
  const double bound = 2.0 * std::log2(static_cast<double>(shape.count) + 1.0);
  if (shape.height > bound) {
    return ::testing::AssertionFailure() << "height " << shape.height << " for " << shape.count
                                         << " nodes exceeds " << bound;
  }
  return ::testing::AssertionSuccess();
}

std::vector<int> KeysInOrder(const IntTree& tree) {
  std::vector<int> keys;
  for (IntNode* node = tree.First(); node != nullptr; node = IntTree::Next(node)) {
    keys.push_back(node->key);
  }
  return keys;
}

TEST(OrderedTreeTest, RandomInsertsAndRemovesKeepTheRedBlackRules) {
  constexpr int kKeys = 20'000;
  constexpr int kOperations = 100'000;
  // Two nodes per key, so that an insert of a present key can hand in a fresh node.
  std::vector<IntNode> nodes(2 * kKeys);
  std::vector<int> in_tree(kKeys, -1);  // index of the node holding the key, or -1
  std::vector<const IntNode*> disposed;
  DisposingTree tree(IntOrder(), RecordDisposal{&disposed});
  std::set<int> model;
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> any_key(0, kKeys - 1);

  for (int step = 1; step <= kOperations; ++step) {
    const int key = any_key(random);
    if (random() % 100 < 55) {
      const int slot = in_tree[key] == 2 * key ? 2 * key + 1 : 2 * key;
      IntNode* node = &nodes[slot];
      node->key = key;
      const size_t disposed_before = disposed.size();
      ASSERT_EQ(tree.InsertOrReplace(node, key), node);
      if (in_tree[key] >= 0) {
        ASSERT_EQ(disposed.size(), disposed_before + 1);
        EXPECT_EQ(disposed.back(), &nodes[in_tree[key]]);
      } else {
        ASSERT_EQ(disposed.size(), disposed_before);
      }
      in_tree[key] = slot;
      model.insert(key);
    } else {
      IntNode* removed = tree.Remove(key);
      if (in_tree[key] >= 0) {
        ASSERT_EQ(removed, &nodes[in_tree[key]]);
        EXPECT_EQ(removed->parent, nullptr);
      } else {
        ASSERT_EQ(removed, nullptr);
      }
      in_tree[key] = -1;
      model.erase(key);
    }
    if (step % 1000 == 0) {
      ASSERT_TRUE(IsSoundRedBlackTree(tree.Core())) << "after step " << step;
      ASSERT_EQ(tree.Size(), model.size());
    }
  }
  std::vector<int> keys;
  for (IntNode* node = tree.First(); node != nullptr; node = DisposingTree::Next(node)) {
    keys.push_back(node->key);
  }
  EXPECT_EQ(keys, std::vector<int>(model.begin(), model.end()));
  // Walking backwards gives the same keys reversed.
  std::vector<int> reversed;
  for (IntNode* node = tree.Last(); node != nullptr; node = DisposingTree::Previous(node)) {
    reversed.push_back(node->key);
  }
  EXPECT_EQ(reversed, std::vector<int>(model.rbegin(), model.rend()));
  disposed.clear();
  tree.Clear();
  EXPECT_EQ(disposed.size(), model.size());
}

// A cache evicts its oldest key while it admits new ones. Removal must rebalance, or the
// tree degrades into a long spine under this pattern.
TEST(OrderedTreeTest, SlidingWindowOfInsertsAndOldestRemovalsStaysBalanced) {
  constexpr int kWindow = 1000;
  constexpr int kSteps = 50'000;
  std::vector<IntNode> nodes(kSteps);
  IntTree tree;
  for (int key = 0; key < kSteps; ++key) {
    nodes[key].key = key;
    tree.InsertOrReplace(&nodes[key], key);
    if (key >= kWindow) {
      ASSERT_EQ(tree.Remove(key - kWindow), &nodes[key - kWindow]);
    }
    if (key % 5000 == 4999) {
      ASSERT_TRUE(IsSoundRedBlackTree(tree.Core())) << "at key " << key;
    }
  }
  EXPECT_EQ(tree.Size(), static_cast<size_t>(kWindow));
  // Erasing the smallest node again and again (the eviction order) keeps the rules too.
  while (!tree.IsEmpty()) {
    tree.SpliceOut(tree.First());
    if (tree.Size() % 97 == 0) {
      ASSERT_TRUE(IsSoundRedBlackTree(tree.Core()));
    }
  }
}

TEST(OrderedTreeTest, OrderedInsertionsLeaveABlackRootAndNoRedPairs) {
  for (const bool ascending : {true, false}) {
    std::vector<IntNode> nodes(1000);
    IntTree tree;
    for (int i = 0; i < 1000; ++i) {
      const int key = ascending ? i + 1 : 1000 - i;
      nodes[i].key = key;
      tree.InsertOrReplace(&nodes[i], key);
    }
    EXPECT_TRUE(IsSoundRedBlackTree(tree.Core())) << (ascending ? "ascending" : "descending");
    EXPECT_TRUE(tree.Core().Root()->black);
  }
}

TEST(OrderedTreeTest, ReplacingTakesTheOldNodesColourAndPlaceAndDisposesItOnce) {
  std::vector<IntNode> nodes(7);
  std::vector<const IntNode*> disposed;
  DisposingTree tree(IntOrder(), RecordDisposal{&disposed});
  for (int i = 0; i < 6; ++i) {
    nodes[i].key = (i + 1) * 10;
    tree.InsertOrReplace(&nodes[i], nodes[i].key);
  }
  IntNode* old = tree.Find(40);
  ASSERT_NE(old, nullptr);
  const OrderedTreeNode before = *old;
  IntNode& fresh = nodes[6];
  fresh.key = 40;
  EXPECT_EQ(tree.InsertOrReplace(&fresh, 40), &fresh);
  EXPECT_EQ(fresh.black, before.black);
  EXPECT_EQ(fresh.parent, before.parent);
  EXPECT_EQ(fresh.left, before.left);
  EXPECT_EQ(fresh.right, before.right);
  if (fresh.left != nullptr) {
    EXPECT_EQ(fresh.left->parent, &fresh);
  }
  if (fresh.right != nullptr) {
    EXPECT_EQ(fresh.right->parent, &fresh);
  }
  EXPECT_EQ(tree.Find(40), &fresh);
  ASSERT_EQ(disposed.size(), 1u);
  EXPECT_EQ(disposed[0], old);
  EXPECT_EQ(tree.Size(), 6u);
  EXPECT_TRUE(IsSoundRedBlackTree(tree.Core()));

  // Without a dispose function the replaced node is only forgotten.
  IntNode a, b;  // outlive the tree, whose destructor still walks them
  IntTree plain;
  a.key = b.key = 5;
  plain.InsertOrReplace(&a, 5);
  EXPECT_EQ(plain.InsertOrReplace(&b, 5), &b);
  EXPECT_EQ(plain.Size(), 1u);
  EXPECT_EQ(plain.First(), &b);
}

void PostOrder(const OrderedTreeNode* node, std::vector<const IntNode*>& out) {
  if (node == nullptr) return;
  PostOrder(node->left, out);
  PostOrder(node->right, out);
  out.push_back(static_cast<const IntNode*>(node));
}

TEST(OrderedTreeTest, ClearDisposesChildrenBeforeParentsLeftSubtreeFirst) {
  std::vector<IntNode> nodes(50);
  std::vector<const IntNode*> disposed;
  DisposingTree tree(IntOrder(), RecordDisposal{&disposed});
  for (int i = 0; i < 50; ++i) {
    nodes[i].key = (i * 37) % 50;
    tree.InsertOrReplace(&nodes[i], nodes[i].key);
  }
  std::vector<const IntNode*> expected;
  PostOrder(tree.Core().Root(), expected);
  tree.Clear();
  EXPECT_EQ(disposed, expected);
  EXPECT_TRUE(tree.IsEmpty());
  EXPECT_EQ(tree.Core().Root(), nullptr);

  // Without a dispose function, Clear only empties the tree.
  IntTree plain;
  plain.InsertOrReplace(&nodes[0], nodes[0].key);
  plain.Clear();
  EXPECT_EQ(plain.Core().Root(), nullptr);
  EXPECT_EQ(plain.Size(), 0u);
}

TEST(OrderedTreeTest, BoundedLookups) {
  std::vector<IntNode> nodes(3);
  IntTree tree;
  for (int i = 0; i < 3; ++i) {
    nodes[i].key = (i + 1) * 10;  // 10, 20, 30
    tree.InsertOrReplace(&nodes[i], nodes[i].key);
  }
  auto key_of = [](const IntNode* node) { return node == nullptr ? -1 : node->key; };
  struct Case {
    int key;
    int find, floor, ceiling, below, above;
  };
  const Case cases[] = {
      {5, -1, -1, 10, -1, 10},    // below every key
      {10, 10, 10, 10, -1, 20},   // the least key
      {20, 20, 20, 20, 10, 30},   // a present key: Below is its predecessor
      {25, -1, 20, 30, 20, 30},   // between keys
      {30, 30, 30, 30, 20, -1},   // the greatest key
      {35, -1, 30, -1, 30, -1},   // above every key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(key_of(tree.Find(c.key)), c.find);
    EXPECT_EQ(key_of(tree.FindFloor(c.key)), c.floor);
    EXPECT_EQ(key_of(tree.FindCeiling(c.key)), c.ceiling);
    EXPECT_EQ(key_of(tree.FindBelow(c.key)), c.below);
    EXPECT_EQ(key_of(tree.FindAbove(c.key)), c.above);
  }
  EXPECT_EQ(tree.Remove(15), nullptr);
  EXPECT_EQ(tree.Size(), 3u);
  EXPECT_EQ(KeysInOrder(tree), (std::vector<int>{10, 20, 30}));
  IntTree empty;
  EXPECT_EQ(empty.First(), nullptr);
  EXPECT_EQ(empty.FindFloor(1), nullptr);
  EXPECT_EQ(empty.Remove(1), nullptr);
}

// Ranges that overlap compare equal, so a lookup finds the stored range it overlaps.
struct RangeNode : OrderedTreeNode {
  ByteRangeKey range;
};
struct RangeOrder {
  int operator()(const ByteRangeKey& key, const RangeNode& node) const {
    return CompareKeyByteRange(key, node.range);
  }
};

TEST(OrderedTreeTest, ByteRangeTreeFindsTheRangeALookupOverlaps) {
  RangeNode blocks[3];
  blocks[0].range = {0, 4096};
  blocks[1].range = {4096, 4096};
  blocks[2].range = {16384, 100};
  OrderedTree<RangeNode, RangeOrder> tree;
  for (RangeNode& block : blocks) tree.InsertOrReplace(&block, block.range);
  const RangeNode* straddling = tree.Find(ByteRangeKey{4000, 200});  // overlaps two blocks
  EXPECT_TRUE(straddling == &blocks[0] || straddling == &blocks[1]);
  EXPECT_EQ(tree.Find(ByteRangeKey{5000, 1}), &blocks[1]);
  EXPECT_EQ(tree.Find(ByteRangeKey{16483, 10}), &blocks[2]);
  EXPECT_EQ(tree.Find(ByteRangeKey{8192, 8192}), nullptr);  // ends where the third begins
  EXPECT_EQ(tree.Find(ByteRangeKey{16384, 0}), nullptr);     // empty: orders before it
  EXPECT_EQ(tree.FindCeiling(ByteRangeKey{16384, 0}), &blocks[2]);
  EXPECT_EQ(tree.Find(ByteRangeKey{16400, 0}), &blocks[2]);  // empty, inside the block
}

}  // namespace
}  // namespace scryva
