// The outline task with the recording bookmark tree: what the host's tree receives after
// each pass, placeholders, titles in display form, errors that end the task with the entries
// made so far, and bookmarks found again by their position.

#include "document/outline_task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/outline_item_dictionary.h"
#include "document/outline_sync.h"
#include "runtime/cache_registry.h"
#include "runtime/memory_accountant.h"
#include "tests/document/outline_fixture.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

using testing::ObjectList;
using testing::RunOutlineTaskOn;
using testing::WriteOutlineFile;
using Lines = std::vector<std::string>;

class OutlineTaskTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine_.Context(); }
  testing::TestEngine engine_;
};

// A (open: A1, A2), B (closed: B1).
const ObjectList kOpenAndClosed = {
    {10, "<< /Title (A) /First 11 0 R /Last 12 0 R /Next 13 0 R /Count 2 >>"},
    {11, "<< /Title (A1) /Next 12 0 R >>"},
    {12, "<< /Title (A2) >>"},
    {13, "<< /Title (B) /First 14 0 R /Last 14 0 R /Count -1 >>"},
    {14, "<< /Title (B1) >>"},
};

// `items` top-level items in one chain of Next links, numbered from 10.
ObjectList FlatOutline(int items) {
  ObjectList outline;
  for (int i = 0; i < items; ++i) {
    std::string item = "<< /Title (Item " + std::to_string(i) + ")";
    if (i + 1 < items) item += " /Next " + std::to_string(11 + i) + " 0 R";
    outline.push_back({10 + i, item + " >>"});
  }
  return outline;
}

TEST_F(OutlineTaskTest, TheFirstPassShowsOpenBranchesAndPlaceholdersTheSecondTheRest) {
  const testing::OutlineRun run = RunOutlineTaskOn(ctx(), WriteOutlineFile(kOpenAndClosed));
  EXPECT_EQ(run.first_pass, (Lines{
                                "insert A (parent -, previous -, open)",
                                "insert ... (parent A, previous -, closed)",
                                "insert ... (parent -, previous A, closed)",
                                "update A1 (parent A, previous -, closed)",
                                "insert ... (parent A, previous A1, closed)",
                                "update A2 (parent A, previous A1, closed)",
                                "update B (parent -, previous A, closed)",
                                "insert ... (parent B, previous -, closed)",
                            }));
  // B has no Next: no placeholder after it. A is complete and is not visited again.
  EXPECT_EQ(run.second_pass, (Lines{"update B1 (parent B, previous -, closed)"}));
  EXPECT_EQ(run.listing, "A\topen\n\tA1\tclosed\n\tA2\tclosed\nB\tclosed\n\tB1\tclosed\n");
  EXPECT_EQ(run.error, "");
}

// A flat outline is read whole by the first pass: the second finds the top level complete
// and reads nothing again. Reading the 3,000 items a second time doubled the work; with the
// caches under pressure it meant loading every item again.
TEST_F(OutlineTaskTest, ASecondPassOverACompleteTopLevelResolvesNothing) {
  constexpr int kItems = 3'000;
  const std::string file = WriteOutlineFile(FlatOutline(kItems));
  uint64_t first_pass = 0;
  uint64_t second_pass = 0;
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    AccountedPtr<PdfDocument> document = testing::OpenBytes(ctx(), file);
    OutlineTreeRecorder tree(ctx(), /*has_tree=*/true, /*keep_log=*/false);
    TaskHandle task = MakeTask<OutlineTask>(ctx(), *document, tree);
    auto& outline_task = static_cast<OutlineTask&>(*task);
    task.Start();
    const uint64_t start = document->ObjectFetches();
    RunTasksUntil(ctx(), [&] { return task->IsFinished() || outline_task.PassesDone() >= 1; });
    first_pass = document->ObjectFetches() - start;
    RunTasksUntil(ctx(), [&] { return task->IsFinished(); });
    second_pass = document->ObjectFetches() - start - first_pass;
    EXPECT_EQ(tree.EntryCount(), static_cast<size_t>(kItems));
  });
  EXPECT_GE(first_pass, static_cast<uint64_t>(kItems));
  EXPECT_EQ(second_pass, 0u);
}

// A flat outline whose items take more memory than the cache budget: the pages of the file
// and the cross-reference blocks each item is read from stay cached, rather than being
// loaded again for every item once the items alone pass the budget.
TEST_F(OutlineTaskTest, ItemsPastTheCacheBudgetDoNotReloadTheFileForEachItem) {
  constexpr int kItems = 3'000;
  const std::string file = WriteOutlineFile(FlatOutline(kItems));
  // Cache entries admitted (loads of pages, cross-reference blocks, ...) by one run, with a
  // cache budget of `room` bytes above what the open document takes.
  auto admissions = [&](uint64_t room) {
    uint32_t admitted = 0;
    EXPECT_NO_ENGINE_ERROR(ctx(), {
      AccountedPtr<PdfDocument> document = testing::OpenBytes(ctx(), file);
      const MemoryLimits saved = ctx().Accountant().Limits();
      MemoryLimits limits = saved;
      limits.cache_budget = ctx().Accountant().BytesInUse() + room;
      ctx().Accountant().SetLimits(limits);
      OutlineTreeRecorder tree(ctx(), /*has_tree=*/true, /*keep_log=*/false);
      const uint32_t start = ctx().Caches().UseClock();
      TaskHandle task = MakeTask<OutlineTask>(ctx(), *document, tree);
      task.Start();
      RunTasksUntil(ctx(), [&] { return task->IsFinished(); });
      admitted = ctx().Caches().UseClock() - start;
      EXPECT_EQ(tree.EntryCount(), static_cast<size_t>(kItems));
      ctx().Accountant().SetLimits(saved);
    });
    return admitted;
  };
  const uint32_t ample = admissions(1'000'000'000);
  const uint32_t tight = admissions(40'000);  // passed by the items a little way in
  EXPECT_LE(tight, ample + ample / 10 + 20) << "ample budget: " << ample;
}

TEST_F(OutlineTaskTest, AClosedItemBelowTwoOpenLevelsGetsItsChildren) {
  const ObjectList outline = {
      {10, "<< /Title (A) /First 11 0 R /Last 11 0 R /Count 3 >>"},
      {11, "<< /Title (B) /First 12 0 R /Last 12 0 R /Count 1 >>"},
      {12, "<< /Title (C) /First 13 0 R /Last 14 0 R /Count -2 >>"},
      {13, "<< /Title (D) /Next 14 0 R >>"},
      {14, "<< /Title (E) >>"},
  };
  const testing::OutlineRun run = RunOutlineTaskOn(ctx(), WriteOutlineFile(outline));
  EXPECT_EQ(run.second_pass, (Lines{"update D (parent C, previous -, closed)",
                                    "insert ... (parent C, previous D, closed)",
                                    "update E (parent C, previous D, closed)"}));
  EXPECT_EQ(run.listing, "A\topen\n\tB\topen\n\t\tC\tclosed\n\t\t\tD\tclosed\n\t\t\tE\tclosed\n");
}

TEST_F(OutlineTaskTest, TitlesAreShownInDisplayForm) {
  const std::string long_title(300, 'x');
  const ObjectList outline = {
      {10, "<< /Title (" + long_title + ") /Next 11 0 R >>"},
      {11, "<< /Title (Caf\\351 \\200 \\t tab) /Next 12 0 R >>"},
      {12, "<< /Title " + testing::Utf16Title(u"\x1B" u"en\x1B" u"Line\nbreak\r\uFFFD") + " >>"},
  };
  const testing::OutlineRun run = RunOutlineTaskOn(ctx(), WriteOutlineFile(outline));
  EXPECT_EQ(run.listing, std::string(255, 'x') + "\tclosed\n" +
                             "Caf\u00E9 \u2022   tab\tclosed\n"
                             "Line break  \tclosed\n");
}

TEST_F(OutlineTaskTest, AMissingTitleEndsTheTaskAndKeepsTheEntriesMadeSoFar) {
  const ObjectList outline = {
      {10, "<< /Title (A) /Next 11 0 R >>"},
      {11, "<< /Next 12 0 R >>"},
      {12, "<< /Title (C) >>"},
  };
  const testing::OutlineRun run = RunOutlineTaskOn(ctx(), WriteOutlineFile(outline));
  EXPECT_EQ(run.error, "velantria_runtime 2");
  EXPECT_EQ(run.listing, "A\tclosed\n...\tclosed\n");
  // A title that is not a string ends it the same way.
  const ObjectList number_title = {{10, "<< /Title (A) /Next 11 0 R >>"}, {11, "<< /Title 7 >>"}};
  EXPECT_EQ(RunOutlineTaskOn(ctx(), WriteOutlineFile(number_title)).error, "velantria_runtime 2");
}

TEST_F(OutlineTaskTest, NothingToDoWithoutOutlinesOrFirst) {
  for (const char* outlines : {"<< /Count 0 >>", "null", "<< /First null >>"}) {
    const testing::OutlineRun run = RunOutlineTaskOn(ctx(), WriteOutlineFile({}, outlines));
    EXPECT_EQ(run.listing, "") << outlines;
    EXPECT_EQ(run.error, "") << outlines;
  }
}

TEST_F(OutlineTaskTest, WithoutABookmarkTreeOnlyTheItemsAreMade) {
  const std::string bytes = WriteOutlineFile(kOpenAndClosed);
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    AccountedPtr<PdfDocument> document = testing::OpenBytes(ctx(), bytes);
    OutlineTreeRecorder tree(ctx(), /*has_tree=*/false);
    const testing::OutlineRun run = testing::RunOutlineTask(ctx(), *document, tree);
    EXPECT_TRUE(run.first_pass.empty());
    EXPECT_TRUE(run.second_pass.empty());
    std::string titles;
    for (const OutlineTreeItem* top = tree.RootItem(); top != nullptr; top = top->next_sibling) {
      titles += OutlineTreeRecorder::TitleUtf8(top) + "(";
      for (const OutlineTreeItem* child = top->first_child; child; child = child->next_sibling) {
        titles += OutlineTreeRecorder::TitleUtf8(child) + std::to_string(child->index) + " ";
      }
      titles += ") ";
    }
    EXPECT_EQ(titles, "A(A10 A21 ) B(B10 ) ");
  });
}

TEST_F(OutlineTaskTest, ABookmarkIsFoundAgainByItsPosition) {
  const ObjectList outline = {
      {10, "<< /Title (T0) /Next 11 0 R >>"},
      {11, "<< /Title (T1) /First 20 0 R /Last 22 0 R /Count -3 >>"},
      {20, "<< /Title (C0) /Next 21 0 R >>"},
      {21, "<< /Title (C1) /Next 22 0 R >>"},
      {22, "<< /Title (C2) >>"},
  };
  const std::string bytes = WriteOutlineFile(outline);
  testing::RunInEngine(ctx(), [&] {
    AccountedPtr<PdfDocument> document = testing::OpenBytes(ctx(), bytes);
    OutlineTreeRecorder tree(ctx());
    testing::RunOutlineTask(ctx(), *document, tree);
    const OutlineTreeItem* third = tree.RootItem()->next_sibling->first_child->next_sibling->next_sibling;
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->index, 2);
    EXPECT_EQ(OutlineItemDictionary(*document, *third).GetString("Title").StringBytes(), "C2");
    // Positions the chain does not reach.
    OutlineTreeItem beyond(ctx(), 3, tree.RootItem()->next_sibling);
    EXPECT_RUNTIME_ERROR(ctx(), OutlineItemDictionary(*document, beyond), kMalformed);
    OutlineTreeItem below_leaf(ctx(), 0, tree.RootItem());
    EXPECT_RUNTIME_ERROR(ctx(), OutlineItemDictionary(*document, below_leaf), kMalformed);
  });
  // Without Outlines nothing is found.
  const std::string without = WriteOutlineFile({}, "null");
  testing::RunInEngine(ctx(), [&] {
    AccountedPtr<PdfDocument> document = testing::OpenBytes(ctx(), without);
    OutlineTreeItem top(ctx(), 0, nullptr);
    EXPECT_RUNTIME_ERROR(ctx(), OutlineItemDictionary(*document, top), kMalformed);
  });
}

TEST_F(OutlineTaskTest, DeletingATreeNeedsNoStackPerLevel) {
  const size_t before = engine_.heap.LiveBytes();
  OutlineTreeItem* root = nullptr;
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    // 20,000 levels, each with a sibling: far more than a task's stack holds frames for.
    root = NewOutlineTreeItem(ctx(), 0, nullptr);
    OutlineTreeItem* item = root;
    for (int i = 0; i < 20'000; ++i) {
      item->next_sibling = NewOutlineTreeItem(ctx(), 1, item->parent);
      item->first_child = NewOutlineTreeItem(ctx(), 0, item);
      item = item->first_child;
    }
  });
  TaskHandle worker = testing::StartFunctionTask(ctx(), [&](EngineContext& c) { DeleteOutlineTree(c, root); });
  RunTasksUntil(ctx(), [&] { return worker->IsFinished(); });
  ASSERT_TRUE(worker->IsFinished());
  worker.Destroy();
  EXPECT_EQ(engine_.heap.LiveBytes(), before);
}

}  // namespace
}  // namespace scryva
