// The reflow's leaf walk: leaves served one by one by an extraction task that replays the
// content from its top and stops after each leaf. Leaves in content order share one replay;
// a leaf before the replay's position starts a new one; the task's error reaches the walk.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "content/reflow/reflow_leaf_walk.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/task_scheduler.h"
#include "runtime/task_stack_limits.h"
#include "runtime/try_frame.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

// A node of a test tree; a leaf covers the operators [first, last].
struct Node {
  std::vector<const Node*> children;
  uint32_t first = 0;
  uint32_t last = 0;
  char name = '?';
};

class NodeView final : public ReflowTreeView {
 public:
  size_t ChildCount(const void* node) const override {
    return static_cast<const Node*>(node)->children.size();
  }
  const void* Child(const void* node, size_t index) const override {
    return static_cast<const Node*>(node)->children[index];
  }
  std::optional<ContentPosition> LeafStart(const void* leaf) const override {
    ContentPosition at;
    at.operator_count = static_cast<const Node*>(leaf)->first;
    return at;
  }
};

class CountingJob;

// Replays `operators` operators; each one inside the current leaf is served ("name:op"), and
// the leaf's last one suspends the task until the walk resumes it.
class ReplayTask final : public Task {
 public:
  ReplayTask(EngineContext& ctx, CountingJob& job);
  void Run(EngineContext& ctx) override;

 private:
  CountingJob& job_;
};

class CountingJob final : public ReflowJob {
 public:
  CountingJob(EngineContext& ctx, uint32_t operator_count, std::optional<uint32_t> failing_at)
      : ReflowJob(ctx), operators(operator_count), failing(failing_at) {}
  ~CountingJob() override { task.Destroy(); }

  TaskHandle MakeExtractTask() override {
    ++tasks;
    return MakeTask<ReplayTask>(Owner(), *this);
  }

  uint32_t operators;
  std::optional<uint32_t> failing;
  int tasks = 0;
  std::vector<std::string> served;
};

ReplayTask::ReplayTask(EngineContext& ctx, CountingJob& job)
    : Task(ctx, 4096, 1024, 16'384), job_(job) {}

void ReplayTask::Run(EngineContext& ctx) {
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    job_.resume.Wait();
    for (uint32_t op = 0; op < job_.operators; ++op) {
      if (job_.failing && op == *job_.failing) ThrowRuntimeError(ctx, kUnsupported);
      const Node* leaf = static_cast<const Node*>(job_.current_leaf);
      if (leaf == nullptr || op < leaf->first || op > leaf->last) continue;
      job_.served.push_back(std::string(1, leaf->name) + ":" + std::to_string(op));
      if (op == leaf->last) {
        job_.position.operator_count = op;
        job_.leaf_done.Set();
        job_.resume.Wait();
      }
    }
  });
  if (error && error->IsRuntime(kCancelled)) ThrowError(ctx, *error);
  if (error) job_.error = *error;
  job_.finished = !error;
  job_.leaf_done.Set();
}

struct Walk {
  std::vector<std::string> served;
  int tasks = 0;
  std::optional<ErrorRecord> error;
};

Walk RunWalk(const Node& root, uint32_t operators, std::optional<uint32_t> failing = {}) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  ctx.Scheduler().SetStackScale(platform::kAddressSanitizer ? 16 : kMinimumStackScale);
  Walk walk;
  {
    CountingJob job(ctx, operators, failing);
    const NodeView view;
    walk.error = TryRun(ctx, [&] { RenderReflowLeaves(job, view, &root); });
    walk.served = job.served;
    walk.tasks = job.tasks;
    EXPECT_EQ(job.current_leaf, nullptr);
  }
  EXPECT_EQ(ctx.Scheduler().StacksInUse(), 0);
  return walk;
}

TEST(ReflowLeafWalkTest, LeavesAreServedInTreeOrderByAsFewReplaysAsTheOrderAllows) {
  const Node a{{}, 1, 2, 'a'};
  const Node b{{}, 4, 4, 'b'};
  const Node leaf_c{{}, 6, 7, 'c'};
  struct Case {
    const char* name;
    std::vector<const Node*> blocks;
    std::vector<std::string> served;
    int tasks;
  };
  const Node block_ab{{&a, &b}};
  const Node block_c{{&leaf_c}};
  const Node block_ca{{&leaf_c, &a}};
  const Case cases[] = {
      {"content order: one replay", {&block_ab, &block_c}, {"a:1", "a:2", "b:4", "c:6", "c:7"}, 1},
      // A leaf before the replay's position starts it again from the top.
      {"back in the content: a second replay", {&block_ca, &block_ab},
       {"c:6", "c:7", "a:1", "a:2", "a:1", "a:2", "b:4"}, 3},
      {"no leaves: nothing", {}, {}, 0},
  };
  for (const Case& c : cases) {
    Node root;
    root.children = c.blocks;
    if (c.blocks.empty()) {
      // A root without children is itself a leaf covering nothing of the content.
      root.first = 100;
      root.last = 100;
    }
    const Walk walk = RunWalk(root, 10);
    ASSERT_FALSE(walk.error) << c.name;
    EXPECT_EQ(walk.served, c.served) << c.name;
    if (!c.blocks.empty()) {
      EXPECT_EQ(walk.tasks, c.tasks) << c.name;
    }
  }
}

// A leaf the content ends before: the task ends after telling the walk, and the next leaf
// gets a task of its own.
TEST(ReflowLeafWalkTest, AnEndedReplayIsReplacedForTheNextLeaf) {
  const Node past{{}, 20, 30, 'p'};
  const Node a{{}, 1, 1, 'a'};
  const Node root{{&past, &a}};
  const Walk walk = RunWalk(root, 5);
  ASSERT_FALSE(walk.error);
  EXPECT_EQ(walk.served, (std::vector<std::string>{"a:1"}));
  EXPECT_EQ(walk.tasks, 2);
}

// The replay's error reaches the walk as it was raised, and the walk stops there.
TEST(ReflowLeafWalkTest, AReplayErrorReachesTheWalkIntact) {
  const Node a{{}, 1, 2, 'a'};
  const Node b{{}, 5, 6, 'b'};
  const Node root{{&a, &b}};
  const Walk walk = RunWalk(root, 10, 4);
  ASSERT_TRUE(walk.error);
  EXPECT_EQ(*walk.error, RuntimeError(kUnsupported));
  EXPECT_EQ(walk.served, (std::vector<std::string>{"a:1", "a:2"}));
}

}  // namespace
}  // namespace scryva
