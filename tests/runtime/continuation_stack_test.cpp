// Deep work continued on fresh stacks: a chain of continuation stacks far longer than the
// workers' sixteen slots runs to its end, and a chain deeper than the engine takes ends in
// runtime code 4 (the depth error), never in code 0 (out of memory), with every stack given
// back.

#include <gtest/gtest.h>

#include <optional>

#include "runtime/continued_work_task.h"
#include "runtime/task_handle.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

using testing::CaptureError;
using testing::StartFunctionTask;

struct ContinuedDescent {
  EngineContext& ctx;
  int target;
  int reached = 0;
  int deepest_chain = 0;

  void Descend(int depth) {
    CheckStackDepth(ctx);
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    reached = depth;
    if (ctx.CurrentTask().ContinuationDepth() > deepest_chain) {
      deepest_chain = ctx.CurrentTask().ContinuationDepth();
    }
    if (depth == target) return;
    auto next = [&] { Descend(depth + 1); };
    RunWithStackRoom(ctx, next);
    frame[1] = frame[0];
  }
};

struct DescentOutcome {
  std::optional<ErrorRecord> error;
  int reached = 0;
  int deepest_chain = 0;
};

DescentOutcome DescendOnWorker(EngineContext& ctx, int target) {
  DescentOutcome outcome;
  bool finished = false;
  TaskHandle task = StartFunctionTask(ctx, [&](EngineContext& c) {
    ContinuedDescent descent{c, target};
    outcome.error = CaptureError(c, [&] { descent.Descend(0); });
    outcome.reached = descent.reached;
    outcome.deepest_chain = descent.deepest_chain;
    finished = true;
  });
  ctx.Scheduler().DriveMainTaskUntil([&] { return finished; });
  return outcome;
}

TEST(ContinuationStackTest, AChainLongerThanTheWorkerSlotsRunsToItsEnd) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  ctx.Scheduler().SetStackScale(kMinimumStackScale);
  // Deep enough for several times the workers' slots in continuation stacks.
  const DescentOutcome outcome = DescendOnWorker(ctx, 2'000);
  EXPECT_FALSE(outcome.error.has_value()) << outcome.error->code;
  EXPECT_EQ(outcome.reached, 2'000);
  EXPECT_GT(outcome.deepest_chain, 2 * kMaxWorkerStacks);
  EXPECT_EQ(ctx.Scheduler().ContinuationStacksInUse(), 0);
}

TEST(ContinuationStackTest, WorkDeeperThanTheStepsEndsInTheDepthError) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  ctx.Scheduler().SetStackScale(kMinimumStackScale);
  const DescentOutcome outcome = DescendOnWorker(ctx, 1'000'000'000);
  ASSERT_TRUE(outcome.error.has_value());
  EXPECT_TRUE(outcome.error->IsRuntime(kStackExhausted)) << outcome.error->code;
  EXPECT_EQ(outcome.deepest_chain, kMaxContinuationSteps);
  EXPECT_EQ(ctx.Scheduler().ContinuationStacksInUse(), 0);
  EXPECT_EQ(ctx.Scheduler().StacksInUse(), 0);
}

// Two deep jobs at once each have their own steps: the second does not find the first's
// stacks taken from it.
TEST(ContinuationStackTest, TwoDeepJobsAtOnceBothRunToTheirEnd) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  ctx.Scheduler().SetStackScale(kMinimumStackScale);
  DescentOutcome outcomes[2];
  int finished = 0;
  TaskHandle tasks[2];
  for (DescentOutcome& outcome : outcomes) {
    tasks[&outcome - outcomes] = StartFunctionTask(ctx, [&](EngineContext& c) {
      ContinuedDescent descent{c, 1'500};
      outcome.error = CaptureError(c, [&] {
        // The other job gets the processor at every step, so that both chains are deep at
        // the same time.
        descent.Descend(0);
      });
      outcome.reached = descent.reached;
      ++finished;
    });
  }
  ctx.Scheduler().DriveMainTaskUntil([&] { return finished == 2; });
  for (const DescentOutcome& outcome : outcomes) {
    EXPECT_FALSE(outcome.error.has_value());
    EXPECT_EQ(outcome.reached, 1'500);
  }
}

}  // namespace
}  // namespace scryva
