#include "viewer/session/free_tree_nodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"

namespace scryva::testing {
namespace {

struct Node {
  Node* first_child = nullptr;
  Node* next_sibling = nullptr;
  int id = 0;
};

void FreeAll(Node* root, std::vector<int>& freed) {
  FreeTreeNodes(
      root, [](Node& n) -> Node*& { return n.first_child; },
      [](Node& n) -> Node*& { return n.next_sibling; },
      [&](Node* n) {
        freed.push_back(n->id);
        delete n;
      });
}

// A chain of `depth` nodes, each the first child of the one before.
Node* DeepChain(int depth) {
  Node* root = nullptr;
  for (int i = depth - 1; i >= 0; --i) {
    Node* node = new Node;
    node->id = i;
    node->first_child = root;
    root = node;
  }
  return root;
}

TEST(FreeTreeNodesTest, FreesEveryNodeOfABranchyTree) {
  //   0
  //   +- 1 -- 2
  //   |  +- 3
  //   +- 4
  // 5 (sibling of 0)
  std::vector<Node*> n(6);
  for (int i = 0; i < 6; ++i) n[i] = new Node{nullptr, nullptr, i};
  n[0]->first_child = n[1];
  n[1]->first_child = n[3];
  n[1]->next_sibling = n[4];
  n[3]->next_sibling = n[2];
  n[0]->next_sibling = n[5];
  std::vector<int> freed;
  FreeAll(n[0], freed);
  std::sort(freed.begin(), freed.end());
  EXPECT_EQ(freed, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(FreeTreeNodesTest, EmptyTreeFreesNothing) {
  std::vector<int> freed;
  FreeAll(nullptr, freed);
  EXPECT_TRUE(freed.empty());
}

// An outline nested 100,000 deep, freed on a worker's small stack: no recursion, so no stack
// check can fire during the tear-down that frees it.
TEST(FreeTreeNodesTest, HundredThousandLevelsOnAWorkerStack) {
  TestEngine engine;
  Node* root = DeepChain(100'000);
  std::vector<int> freed;
  freed.reserve(100'000);
  bool done = false;
  TaskHandle task = StartFunctionTask(engine.Context(), [&](EngineContext&) {
    FreeAll(root, freed);
    done = true;
  });
  EXPECT_NO_ENGINE_ERROR(engine.Context(),
                         engine.Context().Scheduler().DriveMainTaskUntil([&] { return done; }));
  EXPECT_EQ(freed.size(), 100'000u);
}

}  // namespace
}  // namespace scryva::testing
