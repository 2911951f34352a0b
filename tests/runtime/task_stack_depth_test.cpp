#include "runtime/stack_depth.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include "runtime/task_event.h"
#include "runtime/task_handle.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

using testing::CaptureError;
using testing::StartFunctionTask;

// A recursive operation of the engine's kind: checks the depth on entry, keeps a frame's
// worth of data, and recurses until the check throws.
int RecurseUntilStopped(EngineContext& ctx, int depth, bool* near_limit_seen) {
  CheckStackDepth(ctx);
  if (near_limit_seen != nullptr && StackNearLimit(ctx)) *near_limit_seen = true;
  // Far deeper than any stack: only the check ends the recursion.
  if (depth == 1'000'000'000) return 0;
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  const int deeper = RecurseUntilStopped(ctx, depth + 1, near_limit_seen);
  return deeper + frame[0];
}

class TaskStackDepthTest : public ::testing::TestWithParam<uint32_t> {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  testing::TestEngine engine;
};

TEST_P(TaskStackDepthTest, DeepRecursionOnAWorkerEndsInCode4) {
  ctx().Scheduler().SetStackScale(GetParam());
  std::optional<ErrorRecord> error;
  bool near_limit_seen = false;
  size_t left_at_start = 0;
  TaskHandle task = StartFunctionTask(ctx(), [&](EngineContext& c) {
    left_at_start = c.Scheduler().StackBytesLeft();
    error = CaptureError(c, [&] { RecurseUntilStopped(c, 0, &near_limit_seen); });
  });
  ctx().Scheduler().SwitchTask();
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->IsRuntime(kStackExhausted));
  // Deep work is told to move before the error comes.
  EXPECT_TRUE(near_limit_seen);
  EXPECT_GT(left_at_start, kStackDeepWorkReserve * GetParam());
  EXPECT_TRUE(task->IsFinished());
}

INSTANTIATE_TEST_SUITE_P(TaskStackScales, TaskStackDepthTest,
                         ::testing::Values(2u, 4u, kDefaultStackScale));

TEST(TaskStackDepthMainTest, DeepRecursionOnTheMainTaskEndsInCode4) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  bool near_limit_seen = false;
  auto error = CaptureError(ctx, [&] { RecurseUntilStopped(ctx, 0, &near_limit_seen); });
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->IsRuntime(kStackExhausted));
  // Near the end of its stack the main task too is told to hand deep work on.
  EXPECT_TRUE(near_limit_seen);
}

// The main task keeps deep work on its own large stack: a depth that would send a worker's
// work on long since does not.
TEST(TaskStackDepthMainTest, MainTaskKeepsDeepWorkUntilItsStackIsNearlyUsed) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const size_t worker_stack = kMaxTaskStackRequest * ctx.Scheduler().StackScale();
  bool near_limit_seen = false;
  std::function<void(size_t)> descend = [&](size_t left) {
    volatile char frame[1024];
    frame[0] = 1;
    near_limit_seen = near_limit_seen || StackNearLimit(ctx);
    if (left > 1) descend(left - 1);
    frame[1] = frame[0];
  };
  descend(2 * worker_stack / 1024);
  EXPECT_FALSE(near_limit_seen);
}

// The main task's stack and the workers' stacks are apart: the main task going deep never
// reaches a suspended worker's frames.
TEST(TaskStackDepthMainTest, MainTaskGoingDeepLeavesWorkerFramesIntact) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  TaskEvent resume(ctx, /*manual_reset=*/true);
  bool intact = false;
  TaskHandle task = StartFunctionTask(ctx, [&](EngineContext&) {
    volatile unsigned char pattern[1024];
    for (size_t i = 0; i < sizeof pattern; ++i) pattern[i] = static_cast<unsigned char>(i * 7);
    resume.Wait();
    intact = true;
    for (size_t i = 0; i < sizeof pattern; ++i) {
      if (pattern[i] != static_cast<unsigned char>(i * 7)) intact = false;
    }
  });
  ctx.Scheduler().SwitchTask();
  // As deep as the main task may go, writing every frame.
  auto error = CaptureError(ctx, [&] { RecurseUntilStopped(ctx, 0, nullptr); });
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->IsRuntime(kStackExhausted));
  resume.Set();
  ctx.Scheduler().SwitchTask();
  EXPECT_TRUE(intact);
}

}  // namespace
}  // namespace scryva
