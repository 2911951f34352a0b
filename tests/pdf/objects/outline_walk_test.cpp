#include "pdf/objects/outline_walk.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>

#include "tests/pdf/objects/object_table.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

// Keeps one tree item per Title and records every sync as "Title<parent" lines.
class FakeOutlineTree final : public OutlineTree {
 public:
  struct Item : OutlineWalkItem {
    std::string title;
    bool open = false;
  };
  OutlineWalkItem* SyncItem(const PdfObject& item, OutlineWalkItem* parent,
                            OutlineWalkItem* previous, int32_t index, bool has_children,
                            bool has_successor, bool open) override {
    const std::string title(item.GetString("Title").StringBytes());
    Item*& slot = by_title[title];
    if (slot == nullptr) {
      items.emplace_back();
      slot = &items.back();
      slot->title = title;
    }
    slot->open = open;
    log += title + "<" + TitleOf(parent) + ":" +
           std::to_string(index) + (previous ? "p" : "") + (has_children ? "c" : "") +
           (has_successor ? "s" : "") + " ";
    return slot;
  }
  // The title of a tree item of this tree; "-" for the root or none.
  std::string TitleOf(const OutlineWalkItem* item) const {
    for (const Item& known : items) {
      if (&known == item) return known.title;
    }
    return "-";
  }
  std::deque<Item> items;
  std::map<std::string, Item*> by_title;
  std::string log;
};

// Outline:  A (open: A1, A2 (closed: A2a)), B (closed: B1)
class OutlineWalkTest : public ::testing::Test {
 protected:
  OutlineWalkTest() {
    table.Add(1, "<< /First 2 0 R /Count 4 >>");
    table.Add(2, "<< /Title (A) /First 4 0 R /Next 3 0 R /Count 2 >>");
    table.Add(3, "<< /Title (B) /First 7 0 R /Count -1 >>");
    table.Add(4, "<< /Title (A1) /Next 5 0 R >>");
    table.Add(5, "<< /Title (A2) /First 6 0 R /Count -1 >>");
    table.Add(6, "<< /Title (A2a) >>");
    table.Add(7, "<< /Title (B1) >>");
  }
  EngineContext& ctx() { return engine.Context(); }
  OptionalObject First() { return table.FetchObject(ctx(), {1, 0}).GetOptionalDictionary("First"); }
  FakeOutlineTree::Item& Item(const std::string& title) { return *tree.by_title.at(title); }

  testing::TestEngine engine;
  testing::ObjectTable table;
  FakeOutlineTree tree;
};

TEST_F(OutlineWalkTest, AFullWalkReadsEveryItemAndCompletesEveryParent) {
  RunInEngine(ctx(), [&] {
    OutlineWalkItem root;
    ReadOutlineItems(tree, &root, First(), /*open_only=*/false);
    EXPECT_EQ(tree.log, "A<-:0cs A1<A:0s A2<A:1pc A2a<A2:0 B<-:1pc B1<B:0 ");
    EXPECT_TRUE(root.children_complete);
    EXPECT_TRUE(Item("A").children_complete);
    EXPECT_TRUE(Item("A2").children_complete);
    EXPECT_TRUE(Item("A").open);
    EXPECT_FALSE(Item("B").open);
  });
}

TEST_F(OutlineWalkTest, AnOpenOnlyWalkLeavesClosedChildrenForLater) {
  RunInEngine(ctx(), [&] {
    OutlineWalkItem root;
    ReadOutlineItems(tree, &root, First(), /*open_only=*/true);
    EXPECT_EQ(tree.log, "A<-:0cs A1<A:0s A2<A:1pc B<-:1pc ");
    EXPECT_FALSE(root.children_complete);
    EXPECT_FALSE(Item("A").children_complete);
    // Opening B later reads only B's children.
    tree.log.clear();
    ReadOutlineItems(tree, &Item("B"), table.FetchObject(ctx(), {3, 0}).GetOptionalDictionary("First"), true);
    EXPECT_EQ(tree.log, "B1<B:0 ");
    EXPECT_TRUE(Item("B").children_complete);
    // A complete parent is not read again.
    tree.log.clear();
    ReadOutlineItems(tree, &Item("B"), table.FetchObject(ctx(), {3, 0}).GetOptionalDictionary("First"), true);
    EXPECT_EQ(tree.log, "");
  });
}

TEST_F(OutlineWalkTest, AParentIsCompleteOnlyWhenItsChildrenWithChildrenAreComplete) {
  // X (open: Y (open: Z (closed: Z1))): the open-only walk reads down to Z and leaves Z1.
  table.Add(20, "<< /Title (X) /First 21 0 R /Count 3 >>");
  table.Add(21, "<< /Title (Y) /First 22 0 R /Count 2 >>");
  table.Add(22, "<< /Title (Z) /First 23 0 R /Count -1 >>");
  table.Add(23, "<< /Title (Z1) >>");
  RunInEngine(ctx(), [&] {
    OptionalObject x(table.FetchObject(ctx(), {20, 0}));
    ReadOutlineItems(tree, nullptr, x, /*open_only=*/true);
    EXPECT_EQ(tree.log, "X<-:0c Y<X:0c Z<Y:0c ");
    EXPECT_FALSE(Item("Z").children_complete);
    EXPECT_FALSE(Item("Y").children_complete);
    EXPECT_FALSE(Item("X").children_complete);
    // So the full walk comes down to Z's child.
    tree.log.clear();
    ReadOutlineItems(tree, nullptr, x, /*open_only=*/false);
    EXPECT_EQ(tree.log, "X<-:0c Y<X:0c Z<Y:0c Z1<Z:0 ");
    EXPECT_TRUE(Item("X").children_complete);
  });
}

TEST_F(OutlineWalkTest, SharedChildrenAreMalformed) {
  // B's First is A's child A1: the walk would show A1 and A2 twice.
  table.Add(3, "<< /Title (B) /First 4 0 R /Count 2 >>");
  OutlineWalkItem root;
  EXPECT_RUNTIME_ERROR(ctx(), ReadOutlineItems(tree, &root, First(), false), kMalformed);
  EXPECT_EQ(tree.log, "A<-:0cs A1<A:0s A2<A:1pc A2a<A2:0 B<-:1pc ");
}

TEST_F(OutlineWalkTest, ASiblingChainInACircleIsMalformedInsteadOfEndless) {
  // A2 leads back to A1: A1, A2, A1, ...
  table.Add(5, "<< /Title (A2) /Next 4 0 R >>");
  OutlineWalkItem root;
  EXPECT_RUNTIME_ERROR(ctx(), ReadOutlineItems(tree, &root, First(), false), kMalformed);
  // A circle of one, and a longer one entered after a run of items.
  table.Add(8, "<< /Title (L) /Next 8 0 R >>");
  EXPECT_RUNTIME_ERROR(ctx(), ReadOutlineItems(tree, nullptr, OptionalObject(table.FetchObject(ctx(), {8, 0})), false), kMalformed);
  for (int32_t i = 10; i < 40; ++i) {
    table.Add(i, "<< /Title (" + std::to_string(i) + ") /Next " + std::to_string(i == 39 ? 25 : i + 1) + " 0 R >>");
  }
  EXPECT_RUNTIME_ERROR(ctx(), ReadOutlineItems(tree, nullptr, OptionalObject(table.FetchObject(ctx(), {10, 0})), false), kMalformed);
}

TEST_F(OutlineWalkTest, ChildrenAreCountedAlongTheFirstAndNextChain) {
  RunInEngine(ctx(), [&] {
    const PdfObject a = table.FetchObject(ctx(), {2, 0});
    EXPECT_EQ(OutlineChildAt(a, 0).GetString("Title").StringBytes(), "A1");
    EXPECT_EQ(OutlineChildAt(a, 1).GetString("Title").StringBytes(), "A2");
    EXPECT_RUNTIME_ERROR(ctx(), OutlineChildAt(a, 2), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), OutlineChildAt(table.FetchObject(ctx(), {6, 0}), 0), kMalformed);
  });
}

}  // namespace
}  // namespace scryva
