#include "runtime/task_scheduler.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/accounted_memory.h"
#include "runtime/engine_client.h"
#include "runtime/engine_error.h"
#include "runtime/main_task_call.h"
#include "runtime/task.h"
#include "runtime/task_event.h"
#include "runtime/task_handle.h"
#include "runtime/task_switch_observer.h"
#include "runtime/try_frame.h"
#include "runtime/work_budget.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

using testing::CaptureError;
using testing::FunctionTask;
using testing::StartFunctionTask;

class TaskSchedulerTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  TaskScheduler& scheduler() { return ctx().Scheduler(); }
  // Gives the other tasks the processor until only the main task is left runnable.
  void RunAll() {
    while (!scheduler().OnlyMainTaskRunnable()) scheduler().SwitchTask();
  }

  testing::TestEngine engine;
  std::vector<std::string> log;
};

TEST_F(TaskSchedulerTest, StartReturnsBeforeTheTaskRunsAndItRunsAtTheNextSwitch) {
  Task* parent = nullptr;
  TaskHandle task = StartFunctionTask(ctx(), [&](EngineContext& c) {
    log.push_back("run");
    parent = c.CurrentTask().Parent();
  });
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(task->IsStarted());
  EXPECT_EQ(scheduler().RunnableCount(), 2);
  EXPECT_TRUE(scheduler().IsOnMainTask());

  scheduler().SwitchTask();
  EXPECT_EQ(log, (std::vector<std::string>{"run"}));
  EXPECT_EQ(parent, &scheduler().MainTaskRecord());
  EXPECT_TRUE(task->IsFinished());
  EXPECT_FALSE(task->IsStarted());
  EXPECT_TRUE(scheduler().OnlyMainTaskRunnable());
}

TEST_F(TaskSchedulerTest, TasksTakeTurnsInTheOrderTheyWereStarted) {
  auto worker = [&](const std::string& name) {
    return [&, name](EngineContext& c) {
      for (int i = 0; i < 2; ++i) {
        log.push_back(name + std::to_string(i));
        c.Scheduler().SwitchTask();
      }
    };
  };
  TaskHandle a = StartFunctionTask(ctx(), worker("a"));
  TaskHandle b = StartFunctionTask(ctx(), worker("b"));
  for (int pass = 0; pass < 3; ++pass) {
    log.push_back("main");
    scheduler().SwitchTask();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"main", "a0", "b0", "main", "a1", "b1", "main"}));
  EXPECT_TRUE(a->IsFinished());
  EXPECT_TRUE(b->IsFinished());
}

TEST_F(TaskSchedulerTest, SwitchWithNothingElseRunnableReturnsAtOnce) {
  EXPECT_NO_ENGINE_ERROR(ctx(), scheduler().SwitchTask());
  EXPECT_TRUE(scheduler().IsOnMainTask());
}

TEST_F(TaskSchedulerTest, ErrorInRunEndsOnlyThatTask) {
  TaskHandle failing = StartFunctionTask(ctx(), [&](EngineContext& c) {
    log.push_back("failing");
    ThrowRuntimeError(c, kMalformed);
  });
  TaskHandle next = StartFunctionTask(ctx(), [&](EngineContext&) { log.push_back("next"); });
  EXPECT_NO_ENGINE_ERROR(ctx(), RunAll());
  EXPECT_EQ(log, (std::vector<std::string>{"failing", "next"}));
  EXPECT_TRUE(failing->IsFinished());
}

TEST_F(TaskSchedulerTest, CancelledTaskGetsQuietCode3AtItsNextResumption) {
  std::optional<ErrorRecord> seen;
  TaskHandle task = StartFunctionTask(ctx(), [&](EngineContext& c) {
    seen = CaptureError(c, [&] {
      for (;;) {
        log.push_back("step");
        c.Scheduler().SwitchTask();
      }
    });
    log.push_back("unwound");
  });
  scheduler().SwitchTask();
  EXPECT_EQ(log, (std::vector<std::string>{"step"}));

  EXPECT_TRUE(scheduler().CancelTask(*task));
  log.push_back("canceller continues");
  ASSERT_TRUE(seen.has_value());
  EXPECT_TRUE(seen->IsRuntime(kCancelled));
  EXPECT_TRUE(IsQuietError(*seen));
  EXPECT_EQ(log, (std::vector<std::string>{"step", "unwound", "canceller continues"}));
  EXPECT_TRUE(task->IsFinished());
}

TEST_F(TaskSchedulerTest, CancellingAWaitingTaskUnwindsItAtOnce) {
  TaskEvent never(ctx(), /*manual_reset=*/true);
  std::optional<ErrorRecord> seen;
  TaskHandle task = StartFunctionTask(ctx(), [&](EngineContext& c) {
    seen = CaptureError(c, [&] { never.Wait(); });
  });
  scheduler().SwitchTask();
  EXPECT_EQ(never.WaiterCount(), 1);
  EXPECT_TRUE(scheduler().OnlyMainTaskRunnable());

  task.Destroy();
  ASSERT_TRUE(seen.has_value());
  EXPECT_TRUE(seen->IsRuntime(kCancelled));
  EXPECT_EQ(never.WaiterCount(), 0);
  EXPECT_TRUE(scheduler().OnlyMainTaskRunnable());
  EXPECT_EQ(scheduler().StacksInUse(), 0);
}

TEST_F(TaskSchedulerTest, TaskCancelledBeforeItRanNeverRuns) {
  TaskHandle task = StartFunctionTask(ctx(), [&](EngineContext&) { log.push_back("run"); });
  EXPECT_TRUE(scheduler().CancelTask(*task));
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(task->IsFinished());
  EXPECT_TRUE(scheduler().OnlyMainTaskRunnable());
}

TEST_F(TaskSchedulerTest, TaskNeverStartedIsDeletedWithoutRunning) {
  const size_t before = ctx().Accountant().BytesInUse();
  {
    TaskHandle task = MakeTask<FunctionTask>(ctx(), [&](EngineContext&) { log.push_back("run"); });
    EXPECT_TRUE(task.IsUnfinished());
    EXPECT_EQ(scheduler().StacksInUse(), 1);
  }
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(scheduler().StacksInUse(), 0);
  EXPECT_EQ(ctx().Accountant().BytesInUse(), before);
}

TEST_F(TaskSchedulerTest, HandleKnowsWhenItsTaskIsOverAndMovingOneOverAnotherCancelsIt) {
  TaskEvent never(ctx(), /*manual_reset=*/true);
  std::optional<ErrorRecord> replaced_saw;
  TaskHandle slot = StartFunctionTask(ctx(), [&](EngineContext& c) {
    replaced_saw = CaptureError(c, [&] { never.Wait(); });
  });
  scheduler().SwitchTask();
  EXPECT_TRUE(slot.IsUnfinished());
  slot.ReleaseIfFinished();
  EXPECT_TRUE(slot);

  slot = StartFunctionTask(ctx(), [&](EngineContext&) { log.push_back("second"); });
  ASSERT_TRUE(replaced_saw.has_value());
  EXPECT_TRUE(replaced_saw->IsRuntime(kCancelled));
  EXPECT_EQ(scheduler().StacksInUse(), 1);
  RunAll();
  EXPECT_FALSE(slot.IsUnfinished());
  slot.ReleaseIfFinished();
  EXPECT_FALSE(slot);
  EXPECT_FALSE(slot.IsUnfinished());
  EXPECT_EQ(scheduler().StacksInUse(), 0);
}

TEST_F(TaskSchedulerTest, StartingTwiceOrWithoutAStackIsRefused) {
  TaskHandle task = StartFunctionTask(ctx(), [](EngineContext&) {});
  EXPECT_RUNTIME_ERROR(ctx(), task.Start(), kOutOfRange);
  RunAll();
  EXPECT_RUNTIME_ERROR(ctx(), task.Start(), kOutOfRange);

  TaskHandle stackless = MakeTask<FunctionTask>(ctx(), [](EngineContext&) {}, 0);
  EXPECT_RUNTIME_ERROR(ctx(), stackless.Start(), kStackTooLarge);
}

TEST_F(TaskSchedulerTest, SeventeenthWorkerStackIsRefusedAndOversizedRequestsAlways) {
  std::vector<TaskHandle> tasks;
  for (int i = 0; i < kMaxWorkerStacks; ++i) {
    EXPECT_NO_ENGINE_ERROR(ctx(), tasks.push_back(MakeTask<FunctionTask>(
                                      ctx(), [](EngineContext&) {}, kMaxTaskStackRequest)));
  }
  EXPECT_EQ(scheduler().StacksInUse(), kMaxWorkerStacks);
  EXPECT_RUNTIME_ERROR(ctx(), MakeTask<FunctionTask>(ctx(), [](EngineContext&) {}),
                       kOutOfMemory);

  tasks.pop_back();
  EXPECT_RUNTIME_ERROR(ctx(),
                       MakeTask<FunctionTask>(ctx(), [](EngineContext&) {},
                                              kMaxTaskStackRequest + 1),
                       kStackTooLarge);
  EXPECT_NO_ENGINE_ERROR(ctx(), tasks.push_back(MakeTask<FunctionTask>(
                                    ctx(), [](EngineContext&) {})));
  // A refused task leaves nothing behind: no guard on the chain, no bytes.
  EXPECT_TRUE(ctx().CurrentTask().Chain().IsEmpty());
}

TEST_F(TaskSchedulerTest, ClientHearsWhenTasksWaitAndWhenNoneCanRun) {
  testing::FakeEngineClient& client = engine.client;
  TaskHandle a = StartFunctionTask(ctx(), [](EngineContext&) {});
  TaskHandle b = StartFunctionTask(ctx(), [](EngineContext&) {});
  EXPECT_EQ(client.tasks_pending, 1);
  EXPECT_TRUE(client.timer_running);
  // a ends while b can still run; b, ending last, tells the client once.
  scheduler().SwitchTask();
  EXPECT_TRUE(b->IsFinished());
  EXPECT_EQ(client.no_task_runnable, 1);
  EXPECT_FALSE(client.timer_running);

  // A worker that blocks as the last one stops the timer; waking it starts it again.
  TaskEvent event(ctx(), /*manual_reset=*/false);
  TaskHandle waiter = StartFunctionTask(ctx(), [&](EngineContext&) { event.Wait(); });
  scheduler().SwitchTask();
  EXPECT_EQ(client.tasks_pending, 2);
  EXPECT_EQ(client.no_task_runnable, 2);
  event.Set();
  EXPECT_EQ(client.tasks_pending, 3);
  EXPECT_TRUE(client.timer_running);
  RunAll();
  EXPECT_EQ(client.no_task_runnable, 3);
  EXPECT_EQ(client.timers_made, 3);
}

// The client only adjusts its time slices: its failure reaches neither the task that starts
// work nor the one that ends it (which has no frame left to take an error).
TEST(TaskSchedulerClientTest, FailingClientDoesNotDisturbTheScheduler) {
  class FailingClient final : public EngineClient {
   public:
    void OnTasksPending() override { ThrowRuntimeError(*ctx, kOutOfMemory); }
    void OnNoTaskRunnable() override { ThrowRuntimeError(*ctx, kOutOfMemory); }
    bool IsInputPending() override { return false; }
    EngineContext* ctx = nullptr;
  } client;
  platform::TestHeap heap;
  platform::ManualClock clock;
  auto ctx = EngineContext::Create(&client, platform::Services{&heap, &clock});
  client.ctx = ctx.get();
  bool ran = false;
  EXPECT_NO_ENGINE_ERROR(*ctx, {
    TaskHandle task = StartFunctionTask(*ctx, [&](EngineContext&) { ran = true; });
    ctx->Scheduler().SwitchTask();
  });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(ctx->Scheduler().OnlyMainTaskRunnable());
}

TEST_F(TaskSchedulerTest, UsedUpWorkBudgetGivesTheOtherTasksTheProcessor) {
  TaskHandle charger = StartFunctionTask(ctx(), [&](EngineContext& c) {
    for (int i = 0; i < 4; ++i) {
      log.push_back("charge");
      ChargeWorkBudget(c, 400'000);
    }
  });
  TaskHandle other = StartFunctionTask(ctx(), [&](EngineContext&) { log.push_back("other"); });
  scheduler().SwitchTask();
  // The third charge uses the budget up: the other task runs before the fourth.
  EXPECT_EQ(log, (std::vector<std::string>{"charge", "charge", "charge", "other"}));
  EXPECT_EQ(scheduler().WorkBudget(), TaskScheduler::kWorkBudget);
  RunAll();
  EXPECT_EQ(log.back(), "charge");
}

TEST_F(TaskSchedulerTest, TaskThatMayNotYieldKeepsTheProcessorAndTheBudgetStaysInRange) {
  TaskHandle other = StartFunctionTask(ctx(), [&](EngineContext&) { log.push_back("other"); });
  TaskHandle charger = StartFunctionTask(ctx(), [&](EngineContext& c) {
    c.CurrentTask().SetMayYield(false);
    for (int i = 0; i < 1000; ++i) ChargeWorkBudget(c, 10'000'000);
    log.push_back("charger done");
    EXPECT_EQ(c.Scheduler().WorkBudget(), 0);
  });
  scheduler().SwitchTask(charger.Get());
  EXPECT_EQ(log, (std::vector<std::string>{"charger done"}));
  RunAll();
}

// The observer hears every change of the running task, whichever way it happens: a yield, a
// call handed to the main task and its way back, and a task's end.
TEST_F(TaskSchedulerTest, SwitchObserverHearsEverySwitchWithItsTwoTasks) {
  struct Seen {
    const Task* main;
    std::vector<std::string> switches;
  } seen{&scheduler().MainTaskRecord(), {}};
  SetTaskSwitchObserver(
      [](void* data, const Task& from, const Task& to) {
        auto& s = *static_cast<Seen*>(data);
        s.switches.push_back(std::string(&from == s.main ? "main" : "worker") + ">" +
                             (&to == s.main ? "main" : "worker"));
      },
      &seen);
  TaskHandle worker = StartFunctionTask(ctx(), [&](EngineContext& c) {
    c.Scheduler().SwitchTask();
    CallOnMainTask(c, [] {});
  });
  RunAll();
  SetTaskSwitchObserver(nullptr, nullptr);
  EXPECT_EQ(seen.switches,
            (std::vector<std::string>{"main>worker", "worker>main", "main>worker",
                                      "worker>main", "main>worker", "worker>main"}));
}

// A task built without a handle, whose creator then fails: the error takes the task apart
// (its stack and its arena's memory come back) before the record's memory is freed.
TEST_F(TaskSchedulerTest, ErrorBeforeAHandleTakesTheTaskApart) {
  const size_t before = ctx().Accountant().BytesInUse();
  FunctionTask* task = nullptr;
  auto error = TryRun(ctx(), [&] {
    task = NewAccounted<FunctionTask>(ctx(), ctx(), [](EngineContext&) {});
    task->TransientArena().Allocate(100);
    EXPECT_EQ(scheduler().StacksInUse(), 1);
    ThrowRuntimeError(ctx(), kMalformed);
  });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(scheduler().StacksInUse(), 0);
  EXPECT_FALSE(task->Stack().IsMapped());
  EXPECT_EQ(task->TransientArena().TotalBytes(), 0u);
  EXPECT_EQ(ctx().Accountant().BytesInUse(), before + sizeof(FunctionTask));
  DeleteAccounted(ctx(), task);  // taking it apart twice is harmless
  EXPECT_EQ(ctx().Accountant().BytesInUse(), before);
}

TEST_F(TaskSchedulerTest, TaskThatDropsItsOwnHandleIsDeletedOnceItEnds) {
  const size_t before = ctx().Accountant().BytesInUse();
  TaskHandle handle;
  handle = StartFunctionTask(ctx(), [&](EngineContext& c) {
    handle.Destroy();
    log.push_back("still running");
    // The cancel of its own handle arrives at the next resumption.
    auto error = CaptureError(c, [&] { c.Scheduler().SwitchTask(); });
    log.push_back(error && error->IsRuntime(kCancelled) ? "cancelled" : "not cancelled");
  });
  RunAll();
  EXPECT_EQ(log, (std::vector<std::string>{"still running", "cancelled"}));
  EXPECT_FALSE(handle);
  EXPECT_EQ(scheduler().StacksInUse(), 0);
  EXPECT_EQ(ctx().Accountant().BytesInUse(), before);
}

// A task that swallows its cancel and goes on: destroying its handle does not free it under
// its running frames; it is deleted once it ends.
TEST_F(TaskSchedulerTest, TaskThatOutlivesItsCancelIsDeletedWhenItEnds) {
  TaskEvent go_on(ctx(), /*manual_reset=*/true);
  TaskHandle handle = StartFunctionTask(ctx(), [&](EngineContext& c) {
    auto first = CaptureError(c, [&] { go_on.Wait(); });
    log.push_back(first ? "cancel swallowed" : "woken");
    go_on.Wait();
    log.push_back("ends");
  });
  scheduler().SwitchTask();
  handle.Destroy();
  EXPECT_EQ(log, (std::vector<std::string>{"cancel swallowed"}));
  EXPECT_EQ(scheduler().StacksInUse(), 1);
  go_on.Set();
  RunAll();
  EXPECT_EQ(log.back(), "ends");
  EXPECT_EQ(scheduler().StacksInUse(), 0);
}

// An owner destroyed while an error unwinds cancels its task: the task's own error and the
// one in flight on the main task stay apart.
TEST_F(TaskSchedulerTest, HandleDestroyedWhileAnErrorUnwindsCancelsCleanly) {
  std::optional<ErrorRecord> task_saw;
  auto error = TryRun(ctx(), [&] {
    TaskHandle task = StartFunctionTask(ctx(), [&](EngineContext& c) {
      task_saw = CaptureError(c, [&] {
        for (;;) c.Scheduler().SwitchTask();
      });
    });
    scheduler().SwitchTask();
    ThrowError(ctx(), ErrorRecord{"outer", 9, 0});
  });
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->Is("outer", 9));
  ASSERT_TRUE(task_saw.has_value());
  EXPECT_TRUE(task_saw->IsRuntime(kCancelled));
  EXPECT_TRUE(scheduler().OnlyMainTaskRunnable());
}

TEST_F(TaskSchedulerTest, ShutdownWithARunnableOrphanLeavesItsFramesAlone) {
  auto engine_owned = std::make_unique<testing::TestEngine>();
  EngineContext& c = engine_owned->Context();
  {
    TaskHandle task = StartFunctionTask(c, [&](EngineContext& tc) {
      for (;;) {
        CaptureError(tc, [&] { tc.Scheduler().SwitchTask(); });
      }
    });
    c.Scheduler().SwitchTask();
  }
  // The task swallowed its cancel and is runnable still; the context goes away under it.
  EXPECT_FALSE(c.Scheduler().OnlyMainTaskRunnable());
  EXPECT_NO_FATAL_FAILURE(engine_owned.reset());
}

// An orphan that holds the object its owner let go of is cancelled once more at shutdown: it
// unwinds to its end, and the object goes with it, while the shutdown reads nothing of the
// deleted task.
TEST_F(TaskSchedulerTest, ShutdownUnwindsAnOrphanHoldingItsOwnersObject) {
  auto engine_owned = std::make_unique<testing::TestEngine>();
  EngineContext& c = engine_owned->Context();
  bool object_destroyed = false;
  auto wait = std::make_unique<TaskEvent>(c, /*manual_reset=*/true);
  {
    TaskHandle task = StartFunctionTask(c, [&](EngineContext& tc) {
      // The owner's cancel is swallowed; the next wait unwinds.
      CaptureError(tc, [&] { wait->Wait(); });
      log.push_back("waits again");
      wait->Wait();
      log.push_back("not unwound");
    });
    c.Scheduler().SwitchTask();
    task.DestroyLeaving(c, &object_destroyed,
                        [](EngineContext&, void* object) { *static_cast<bool*>(object) = true; });
  }
  EXPECT_EQ(log, (std::vector<std::string>{"waits again"}));
  EXPECT_FALSE(object_destroyed);
  engine_owned->Context().Scheduler().Shutdown();
  EXPECT_TRUE(object_destroyed);
  EXPECT_EQ(log, (std::vector<std::string>{"waits again"}));
  wait.reset();
  engine_owned.reset();
}

TEST(TaskSchedulerDeathTest, SwitchInsideACatchBlockIsRefused) {
  EXPECT_DEATH(
      {
        testing::TestEngine engine;
        EngineContext& ctx = engine.Context();
        TaskHandle task = testing::StartFunctionTask(ctx, [](EngineContext&) {});
        try {
          throw std::runtime_error("x");
        } catch (const std::exception&) {
          ctx.Scheduler().SwitchTask();
        }
      },
      "catch block");
}

}  // namespace
}  // namespace scryva
