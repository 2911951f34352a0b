#include "runtime/task_event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/task_handle.h"
#include "runtime/task_semaphore.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

using testing::CaptureError;
using testing::StartFunctionTask;

class TaskEventTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  TaskScheduler& scheduler() { return ctx().Scheduler(); }
  void RunAll() {
    while (!scheduler().OnlyMainTaskRunnable()) scheduler().SwitchTask();
  }
  // A task that waits on `event` and logs its name when it gets through.
  TaskHandle Waiter(TaskEvent& event, const std::string& name) {
    return StartFunctionTask(ctx(), [this, &event, name](EngineContext&) {
      event.Wait();
      log.push_back(name);
    });
  }

  testing::TestEngine engine;
  std::vector<std::string> log;
};

TEST_F(TaskEventTest, AutomaticResetSetWithoutWaiterLetsExactlyOneWaitThrough) {
  TaskEvent event(ctx(), /*manual_reset=*/false);
  event.Set();
  EXPECT_TRUE(event.IsSignalled());
  TaskHandle first = Waiter(event, "first");
  TaskHandle second = Waiter(event, "second");
  RunAll();
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  EXPECT_FALSE(event.IsSignalled());
  EXPECT_EQ(event.WaiterCount(), 1);

  event.Set();
  EXPECT_FALSE(event.IsSignalled());  // handed to the waiter at once
  RunAll();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

TEST_F(TaskEventTest, AutomaticResetWakesTheLongestWaitingTaskOnly) {
  TaskEvent event(ctx(), /*manual_reset=*/false);
  TaskHandle a = Waiter(event, "a");
  TaskHandle b = Waiter(event, "b");
  RunAll();
  event.Set();
  RunAll();
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  event.Set();
  RunAll();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(TaskEventTest, ManualResetWakesEveryWaiterInTheOrderTheyWaitedAndStaysSet) {
  TaskEvent event(ctx(), /*manual_reset=*/true);
  TaskHandle a = Waiter(event, "a");
  TaskHandle b = Waiter(event, "b");
  TaskHandle c = Waiter(event, "c");
  RunAll();
  EXPECT_EQ(event.WaiterCount(), 3);
  event.Set();
  EXPECT_EQ(event.WaiterCount(), 0);
  EXPECT_EQ(scheduler().RunnableCount(), 4);
  RunAll();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(event.IsSignalled());

  TaskHandle late = Waiter(event, "late");
  RunAll();
  EXPECT_EQ(log.back(), "late");
  event.Reset();
  EXPECT_FALSE(event.IsSignalled());
}

TEST_F(TaskEventTest, WokenTaskRunsAfterEveryTaskAlreadyRunnable) {
  TaskEvent event(ctx(), /*manual_reset=*/false);
  TaskHandle waiter = Waiter(event, "woken");
  scheduler().SwitchTask();
  TaskHandle busy = StartFunctionTask(ctx(), [&](EngineContext& c) {
    log.push_back("busy sets");
    event.Set();
    c.Scheduler().SwitchTask();
    log.push_back("busy again");
  });
  TaskHandle other = StartFunctionTask(ctx(), [&](EngineContext&) { log.push_back("other"); });
  RunAll();
  EXPECT_EQ(log, (std::vector<std::string>{"busy sets", "other", "woken", "busy again"}));
}

TEST_F(TaskEventTest, MainTaskWaitRunsTheOtherTasksUntilSet) {
  TaskEvent event(ctx(), /*manual_reset=*/false);
  TaskHandle setter = StartFunctionTask(ctx(), [&](EngineContext& c) {
    for (int i = 0; i < 3; ++i) {
      log.push_back("step");
      c.Scheduler().SwitchTask();
    }
    event.Set();
  });
  EXPECT_NO_ENGINE_ERROR(ctx(), event.Wait());
  EXPECT_EQ(log.size(), 3u);
  EXPECT_FALSE(event.IsSignalled());
}

TEST_F(TaskEventTest, MainTaskWaitThatCouldNeverEndIsAnError) {
  TaskEvent event(ctx(), /*manual_reset=*/true);
  EXPECT_RUNTIME_ERROR(ctx(), event.Wait(), kOutOfRange);
  TaskHandle sleeper = Waiter(event, "sleeper");
  EXPECT_RUNTIME_ERROR(ctx(), event.Wait(), kOutOfRange);
  event.Set();
  RunAll();
}

class TaskSemaphoreTest : public TaskEventTest {};

TEST_F(TaskSemaphoreTest, SecondHolderWaitsUntilTheFirstReleases) {
  TaskSemaphore semaphore(ctx(), 1);
  TaskEvent release(ctx(), /*manual_reset=*/true);
  TaskHandle first = StartFunctionTask(ctx(), [&](EngineContext&) {
    SemaphoreLock lock(semaphore);
    log.push_back("first holds");
    release.Wait();
  });
  TaskHandle second = StartFunctionTask(ctx(), [&](EngineContext&) {
    SemaphoreLock lock(semaphore);
    log.push_back("second holds");
  });
  RunAll();
  EXPECT_EQ(log, (std::vector<std::string>{"first holds"}));
  EXPECT_EQ(semaphore.Count(), -1);
  EXPECT_EQ(semaphore.WaiterCount(), 1);

  release.Set();
  scheduler().SwitchTask();  // first releases: the unit goes to second
  EXPECT_EQ(semaphore.Count(), 0);
  RunAll();
  EXPECT_EQ(log, (std::vector<std::string>{"first holds", "second holds"}));
  EXPECT_EQ(semaphore.Count(), 1);
}

TEST_F(TaskSemaphoreTest, CancelledWaiterGivesItsUnitBack) {
  TaskSemaphore semaphore(ctx(), 1);
  TaskEvent release(ctx(), /*manual_reset=*/true);
  TaskHandle holder = StartFunctionTask(ctx(), [&](EngineContext&) {
    SemaphoreLock lock(semaphore);
    release.Wait();
  });
  std::optional<ErrorRecord> seen;
  TaskHandle waiter = StartFunctionTask(ctx(), [&](EngineContext& c) {
    seen = CaptureError(c, [&] { SemaphoreLock lock(semaphore); });
  });
  RunAll();
  EXPECT_EQ(semaphore.Count(), -1);
  waiter.Destroy();
  ASSERT_TRUE(seen.has_value());
  EXPECT_TRUE(seen->IsRuntime(kCancelled));
  EXPECT_EQ(semaphore.Count(), 0);
  EXPECT_EQ(semaphore.WaiterCount(), 0);
  release.Set();
  RunAll();
  EXPECT_EQ(semaphore.Count(), 1);
}

TEST_F(TaskSemaphoreTest, LockIsReleasedWhenAnErrorUnwindsItsScope) {
  TaskSemaphore semaphore(ctx(), 1);
  TaskHandle task = StartFunctionTask(ctx(), [&](EngineContext& c) {
    SemaphoreLock lock(semaphore);
    ThrowRuntimeError(c, kMalformed);
  });
  RunAll();
  EXPECT_EQ(semaphore.Count(), 1);
}

TEST_F(TaskSemaphoreTest, MainTaskAcquisitionRunsTheHolderUntilItReleases) {
  TaskSemaphore semaphore(ctx(), 1);
  TaskHandle holder = StartFunctionTask(ctx(), [&](EngineContext& c) {
    SemaphoreLock lock(semaphore);
    c.Scheduler().SwitchTask();
    log.push_back("holder releases");
  });
  scheduler().SwitchTask();
  EXPECT_EQ(semaphore.Count(), 0);
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    SemaphoreLock lock(semaphore);
    log.push_back("main holds");
  });
  EXPECT_EQ(log, (std::vector<std::string>{"holder releases", "main holds"}));
  EXPECT_EQ(semaphore.Count(), 1);
}

}  // namespace
}  // namespace scryva
