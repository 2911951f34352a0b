#include "runtime/drive_loops.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "runtime/deadline.h"
#include "runtime/main_task_call.h"
#include "runtime/task_handle.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

using testing::StartFunctionTask;

class TaskDriveLoopTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  TaskScheduler& scheduler() { return ctx().Scheduler(); }
  // A task that does `steps` steps of one millisecond each on the test clock.
  TaskHandle Stepper(int steps) {
    return StartFunctionTask(ctx(), [this, steps](EngineContext& c) {
      for (int i = 0; i < steps; ++i) {
        engine.clock.Advance(1'000'000);
        ++steps_done;
        c.Scheduler().SwitchTask();
      }
    });
  }

  testing::TestEngine engine;
  int steps_done = 0;
};

TEST_F(TaskDriveLoopTest, RunsUntilTheDeadlineHasPassed) {
  TaskHandle task = Stepper(100);
  RunTasksUntilDeadline(ctx(), Deadline(ctx(), 10));
  // At 10 ms the deadline has not passed yet; one step later it has.
  EXPECT_EQ(steps_done, 11);
  RunTasksFor(ctx(), 5);
  EXPECT_EQ(steps_done, 17);
}

TEST_F(TaskDriveLoopTest, ReturnsAsSoonAsNothingButTheMainTaskCanRun) {
  TaskHandle task = Stepper(3);
  RunTasksUntilDeadline(ctx(), Deadline(ctx(), 1000));
  EXPECT_EQ(steps_done, 3);
  EXPECT_TRUE(task->IsFinished());
  EXPECT_EQ(engine.clock.Now(), 3'000'000u);
}

TEST_F(TaskDriveLoopTest, StopsWhenInputIsPending) {
  TaskHandle task = StartFunctionTask(ctx(), [&](EngineContext& c) {
    for (int i = 0;; ++i) {
      if (i == 4) engine.client.input_pending = true;
      ++steps_done;
      c.Scheduler().SwitchTask();
    }
  });
  RunTasksUntilInputOrDeadline(ctx(), Deadline(ctx(), 1000));
  EXPECT_EQ(steps_done, 5);
  engine.client.input_pending = false;
  RunTasksUntilInputOrDeadline(ctx(), Deadline(ctx(), -1));
  EXPECT_EQ(steps_done, 5);  // the limit is tested before each time slice
}

TEST_F(TaskDriveLoopTest, DoesNothingOnAWorkerOrInsideACallForAWorker) {
  int steps_in_call = -1;
  TaskHandle other = Stepper(5);
  TaskHandle caller = StartFunctionTask(ctx(), [&](EngineContext& c) {
    const int before = steps_done;
    RunTasksUntilDeadline(c, Deadline(c, 1000));
    CallOnMainTask(c, [&] {
      EXPECT_FALSE(c.Scheduler().IsPumpingAllowed());
      RunTasksUntilDeadline(c, Deadline(c, 1000));
      c.Scheduler().SwitchTask();
      return 0;
    });
    steps_in_call = steps_done - before;
  });
  scheduler().SwitchTask(caller.Get());
  EXPECT_EQ(steps_in_call, 0);
  EXPECT_TRUE(caller->IsFinished());
}

// The viewer's time-slice timer, as the client keeps it: made when a task starts, ticked by
// drive loops, gone when the work is done.
TEST_F(TaskDriveLoopTest, TimerTicksDriveTheTasksUntilNoneIsLeft) {
  TaskHandle a = Stepper(7);
  TaskHandle b = Stepper(5);
  EXPECT_TRUE(engine.client.timer_running);
  int ticks = 0;
  while (engine.client.timer_running && ticks < 100) {
    RunTasksUntilInputOrDeadline(ctx(), Deadline(ctx(), 2));
    ++ticks;
  }
  EXPECT_FALSE(engine.client.timer_running);
  EXPECT_EQ(steps_done, 12);
  EXPECT_GT(ticks, 1);
  EXPECT_EQ(engine.client.timers_made, 1);
}

struct DeadlineCase {
  uint64_t frequency;
  int32_t ms;
  int64_t expected_ticks;
  friend void PrintTo(const DeadlineCase& c, std::ostream* out) {
    *out << c.frequency << " Hz, " << c.ms << " ms";
  }
};

class TaskDeadlineTest : public ::testing::TestWithParam<DeadlineCase> {};

TEST_P(TaskDeadlineTest, LiesFrequencyTimesMillisecondsAhead) {
  const DeadlineCase& c = GetParam();
  platform::TestHeap heap;
  platform::ManualClock clock(c.frequency);
  clock.Set(5'000);
  auto ctx = EngineContext::Create(nullptr, platform::Services{&heap, &clock});
  Deadline deadline(*ctx, c.ms);
  EXPECT_EQ(deadline.Value(), 5'000 + c.expected_ticks);
  EXPECT_EQ(deadline.Restart(c.ms), 5'000 + c.expected_ticks);
}

INSTANTIATE_TEST_SUITE_P(
    TaskDeadlines, TaskDeadlineTest,
    ::testing::Values(DeadlineCase{1'000'000'000, 200, 200'000'000},
                      DeadlineCase{1'000, 200, 200},               // a millisecond counter
                      DeadlineCase{3'579'545, 7, 25'056},          // truncated
                      DeadlineCase{3'579'545, -7, -25'056},        // truncated towards 0
                      DeadlineCase{1'000'000'000, 2'147'483'647, 2'147'483'647'000'000},
                      DeadlineCase{UINT64_MAX, 1'000, INT64_MAX - 5'000}));  // held

TEST(TaskDeadlineClockTest, PassesOneTickAfterItsValue) {
  testing::TestEngine engine;
  Deadline deadline(engine.Context(), 3);
  engine.clock.Advance(3'000'000);
  EXPECT_FALSE(deadline.HasPassed());
  engine.clock.Advance(1);
  EXPECT_TRUE(deadline.HasPassed());
  deadline.SetTicks(10);
  EXPECT_EQ(deadline.Value(), 3'000'011);
  EXPECT_FALSE(deadline.HasPassed());
}

}  // namespace
}  // namespace scryva
