// Cyclic and absurdly deep structures end the walks with an error, never a crash or a hang:
// cyclic Kids and cyclic name trees with runtime code 4 from the stack check, Parent chains
// with code 2 from the step budget; on the main task and on a worker.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "document/name_tree.h"
#include "document/page_tree.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/task_scheduler.h"
#include "tests/document/page_tree_fixture.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

using testing::ObjectList;
using testing::WithDocument;
using testing::WriteTree;

using Walk = std::function<std::string(PdfDocument&)>;

// The outcome of `walk` over `file` on the main task and on a worker.
std::pair<std::string, std::string> OnBothTasks(const std::string& file, const Walk& walk) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::string on_main = WithDocument(ctx, file, walk);
  std::string on_worker;
  TaskHandle task = testing::StartFunctionTask(
      ctx, [&](EngineContext& c) { on_worker = WithDocument(c, file, walk); });
  while (!task->IsFinished()) ctx.Scheduler().SwitchTask();
  return {on_main, on_worker};
}

std::string RefOfPage(PdfDocument& document, int32_t index) {
  return testing::RefText(PageRefByIndex(document, index));
}

// A chain of `parents` Pages nodes above page 10: node 100 + k is the parent of node 99 + k
// (node 100 of the page), the last one the root.
ObjectList ParentChain(int parents) {
  ObjectList objects = {{10, "<< /Type /Page /Parent 100 0 R >>"}};
  for (int k = 0; k < parents; ++k) {
    const int number = 100 + k;
    const int child = k == 0 ? 10 : number - 1;
    std::string body = "<< /Type /Pages /Count 1 /Kids [" + std::to_string(child) + " 0 R]";
    if (k + 1 < parents) body += " /Parent " + std::to_string(number + 1) + " 0 R";
    objects.push_back({number, body + " >>"});
  }
  objects.push_back({2, "<< /Type /Pages /Count 1 /Kids [" + std::to_string(99 + parents) +
                            " 0 R] >>"});
  return objects;
}

TEST(WalkLimitsTest, CyclicKidsEndInCode4) {
  const struct {
    const char* name;
    ObjectList objects;
  } cases[] = {
      {"a node that is its own kid", {{2, "<< /Type /Pages /Kids [2 0 R] /Count 1 >>"}}},
      {"two nodes that hold each other",
       {{2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Pages /Kids [10 0 R 2 0 R] /Count 2 >>"},
        {10, "<< /Type /Other >>"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [on_main, on_worker] =
        OnBothTasks(WriteTree(c.objects), [](PdfDocument& d) { return RefOfPage(d, 0); });
    EXPECT_EQ(on_main, "error 4");
    EXPECT_EQ(on_worker, "error 4");
  }
}

TEST(WalkLimitsTest, ParentChainsEndInCode2) {
  const Walk index_of_page = [](PdfDocument& document) {
    return std::to_string(PageIndexFromRef(document, {10, 0}));
  };
  // 999 parents are climbed; the thousandth step is refused.
  const auto [deep_main, deep_worker] = OnBothTasks(WriteTree(ParentChain(999)), index_of_page);
  EXPECT_EQ(deep_main, "0");
  EXPECT_EQ(deep_worker, "0");
  const auto [long_main, long_worker] = OnBothTasks(WriteTree(ParentChain(1000)), index_of_page);
  EXPECT_EQ(long_main, "error 2");
  EXPECT_EQ(long_worker, "error 2");
  const ObjectList cycle = {{2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                            {3, "<< /Type /Pages /Kids [10 0 R 4 0 R] /Count 1 /Parent 4 0 R >>"},
                            {4, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Parent 3 0 R >>"},
                            {10, "<< /Type /Page /Parent 3 0 R >>"}};
  const auto [cycle_main, cycle_worker] = OnBothTasks(WriteTree(cycle), index_of_page);
  EXPECT_EQ(cycle_main, "error 2");
  EXPECT_EQ(cycle_worker, "error 2");
}

TEST(WalkLimitsTest, CyclicNameTreesEndInCode4) {
  const ObjectList cycle = {{2, "<< /Kids [3 0 R] >>"},
                            {3, "<< /Limits [(A) (Z)] /Kids [4 0 R] >>"},
                            {4, "<< /Limits [(A) (Z)] /Kids [3 0 R] >>"}};
  const auto [on_main, on_worker] =
      OnBothTasks(WriteTree(cycle, "<< /Type /Catalog >>"), [](PdfDocument& document) {
        return testing::DescribeValue(NameTreeLookup(document.GetObject({2, 0}), "K").Value());
      });
  EXPECT_EQ(on_main, "error 4");
  EXPECT_EQ(on_worker, "error 4");
}

}  // namespace
}  // namespace scryva
