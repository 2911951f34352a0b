#include "runtime/main_task_call.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/drive_loops.h"
#include "runtime/main_call_message.h"
#include "runtime/task_handle.h"
#include "runtime/work_budget.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

using testing::CaptureError;
using testing::StartFunctionTask;

int Sum1(int a) { return a; }
int Sum3(int a, int b, int c) { return a + 10 * b + 100 * c; }
long Sum4(int a, int b, int c, long d) { return a + 10 * b + 100 * c + 1000 * d; }

class TaskMainCallTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  TaskScheduler& scheduler() { return ctx().Scheduler(); }
  void RunAll() {
    while (!scheduler().OnlyMainTaskRunnable()) scheduler().SwitchTask();
  }

  testing::TestEngine engine;
  std::vector<std::string> log;
};

TEST_F(TaskMainCallTest, OnTheMainTaskTheCallRunsAtOnceAndItsErrorIsUnchanged) {
  TaskHandle bystander = StartFunctionTask(ctx(), [&](EngineContext&) { log.push_back("ran"); });
  int result = 0;
  EXPECT_NO_ENGINE_ERROR(ctx(), result = CallOnMainTask(ctx(), [&] {
                                  EXPECT_TRUE(scheduler().IsPumpingAllowed());
                                  return 42;
                                }));
  EXPECT_EQ(result, 42);
  EXPECT_ENGINE_ERROR(ctx(), CallOnMainTask(ctx(), [&] {
                        ThrowError(ctx(), ErrorRecord{"x", 7, 0});
                      }),
                      "x", 7);
  EXPECT_EQ(MainTaskCall3(ctx(), &Sum3, 1, 2, 3), 321);
  // No switch happened: the runnable worker has not run.
  EXPECT_TRUE(log.empty());
}

TEST_F(TaskMainCallTest, WorkerGetsTheResultOfItsCallMadeOnTheMainTask) {
  bool ran_on_main = false;
  bool pumping_in_call = true;
  int result = 0;
  TaskHandle worker = StartFunctionTask(ctx(), [&](EngineContext& c) {
    result = CallOnMainTask(c, [&] {
      ran_on_main = c.Scheduler().IsOnMainTask();
      pumping_in_call = c.Scheduler().IsPumpingAllowed();
      return 7;
    });
    EXPECT_FALSE(c.Scheduler().IsOnMainTask());
    EXPECT_EQ(MainTaskCall1(c, &Sum1, 5), 5);
    EXPECT_EQ(MainTaskCall3(c, &Sum3, 1, 2, 3), 321);
    EXPECT_EQ(MainTaskCall4(c, &Sum4, 1, 2, 3, 4L), 4321L);
    CallOnMainTask(c, [&] { log.push_back("void call"); });
  });
  RunAll();
  EXPECT_TRUE(ran_on_main);
  EXPECT_FALSE(pumping_in_call);
  EXPECT_TRUE(scheduler().IsPumpingAllowed());
  EXPECT_EQ(result, 7);
  EXPECT_EQ(log, (std::vector<std::string>{"void call"}));
  EXPECT_TRUE(worker->IsFinished());
}

struct CallError {
  ErrorRecord error;
  friend void PrintTo(const CallError& c, std::ostream* out) {
    *out << c.error.domain << " " << c.error.code << " flag " << int{c.error.flag};
  }
};

class TaskMainCallErrorTest : public TaskMainCallTest,
                              public ::testing::WithParamInterface<CallError> {};

TEST_P(TaskMainCallErrorTest, WorkerReceivesTheCallsOwnError) {
  const ErrorRecord thrown = GetParam().error;
  std::optional<ErrorRecord> received;
  TaskHandle worker = StartFunctionTask(ctx(), [&](EngineContext& c) {
    received = CaptureError(c, [&] {
      CallOnMainTask(c, [&]() -> int { ThrowError(c, thrown); });
    });
  });
  RunAll();
  ASSERT_TRUE(received.has_value());
  EXPECT_STREQ(received->domain, thrown.domain);
  EXPECT_EQ(received->code, thrown.code);
  EXPECT_EQ(received->flag, thrown.flag);
  EXPECT_TRUE(scheduler().IsPumpingAllowed());
}

INSTANTIATE_TEST_SUITE_P(TaskMainCallErrors, TaskMainCallErrorTest,
                         ::testing::Values(CallError{ErrorRecord{"x", 7, 0}},
                                           CallError{RuntimeError(kUnsupported)},
                                           CallError{RuntimeError(kOutOfRange)},
                                           CallError{ErrorRecord{kViewerDomain, 2, 1}}));

// A failed call on behalf of a worker is the worker's affair: the main task's own work, which
// yielded to let the worker run, goes on undisturbed, and so does its drive loop.
TEST_F(TaskMainCallTest, FailedCallLeavesTheMainTaskUndisturbed) {
  int failures_seen = 0;
  TaskHandle worker = StartFunctionTask(ctx(), [&](EngineContext& c) {
    for (int i = 0; i < 3; ++i) {
      if (CaptureError(c, [&] { CallOnMainTask(c, [&] { ThrowRuntimeError(c, kMalformed); }); })) {
        ++failures_seen;
      }
      c.Scheduler().SwitchTask();
    }
  });
  auto main_error = CaptureError(ctx(), [&] {
    ChargeWorkBudget(ctx(), TaskScheduler::kWorkBudget);  // yields: the worker fails a call
    log.push_back("main's work goes on");
  });
  EXPECT_FALSE(main_error.has_value());
  EXPECT_EQ(failures_seen, 1);
  RunTasksUntilDeadline(ctx(), Deadline(ctx(), 1000));
  EXPECT_EQ(failures_seen, 3);
  EXPECT_TRUE(worker->IsFinished());
}

TEST_F(TaskMainCallTest, WorkerCancelledDuringItsCallFindsTheCallDoneThenGetsCode3) {
  TaskHandle worker;
  std::optional<ErrorRecord> received;
  bool call_finished = false;
  worker = StartFunctionTask(ctx(), [&](EngineContext& c) {
    received = CaptureError(c, [&] {
      CallOnMainTask(c, [&] {
        worker.Destroy();  // the owner goes away while the call runs
        call_finished = true;
        return 0;
      });
    });
  });
  const size_t before = ctx().Accountant().BytesInUse();
  RunAll();
  EXPECT_TRUE(call_finished);
  ASSERT_TRUE(received.has_value());
  EXPECT_TRUE(received->IsRuntime(kCancelled));
  EXPECT_EQ(scheduler().StacksInUse(), 0);
  EXPECT_LT(ctx().Accountant().BytesInUse(), before);
}

class TaskMainCallMessageTest : public TaskMainCallTest {};

TEST_F(TaskMainCallMessageTest, DriveLoopRunsPostedCallsNewestFirstAndPostersGetResults) {
  std::vector<int> results;
  auto poster = [&](int value) {
    return StartFunctionTask(ctx(), [&, value](EngineContext& c) {
      results.push_back(PostMainCallAndWait(c, [&, value] {
        log.push_back("call " + std::to_string(value));
        EXPECT_TRUE(c.Scheduler().IsOnMainTask());
        return value * 2;
      }));
    });
  };
  TaskHandle a = poster(1);
  TaskHandle b = poster(2);
  scheduler().SwitchTask();  // both post and wait
  EXPECT_EQ(scheduler().MainCallQueue().Count(), 2u);
  RunTasksUntilDeadline(ctx(), Deadline(ctx(), 1000));
  EXPECT_EQ(log, (std::vector<std::string>{"call 2", "call 1"}));
  EXPECT_EQ(results, (std::vector<int>{4, 2}));
  EXPECT_TRUE(scheduler().MainCallQueue().IsEmpty());
}

TEST_F(TaskMainCallMessageTest, PostedCallsErrorReachesThePosterAndTheLoopGoesOn) {
  std::optional<ErrorRecord> received;
  int steps = 0;
  TaskHandle poster = StartFunctionTask(ctx(), [&](EngineContext& c) {
    received = CaptureError(c, [&] {
      PostMainCallAndWait(c, [&] { ThrowError(c, ErrorRecord{"x", 7, 0}); });
    });
  });
  TaskHandle stepper = StartFunctionTask(ctx(), [&](EngineContext& c) {
    for (; steps < 5; ++steps) c.Scheduler().SwitchTask();
  });
  RunTasksUntilDeadline(ctx(), Deadline(ctx(), 1000));
  ASSERT_TRUE(received.has_value());
  EXPECT_TRUE(received->Is("x", 7));
  EXPECT_EQ(steps, 5);
  EXPECT_TRUE(poster->IsFinished());
}

TEST_F(TaskMainCallMessageTest, PosterCancelledBeforeItsCallRanDropsTheCall) {
  std::optional<ErrorRecord> received;
  TaskHandle poster = StartFunctionTask(ctx(), [&](EngineContext& c) {
    received = CaptureError(c, [&] {
      PostMainCallAndWait(c, [&] { log.push_back("ran"); });
    });
  });
  scheduler().SwitchTask();
  EXPECT_EQ(scheduler().MainCallQueue().Count(), 1u);
  poster.Destroy();
  ASSERT_TRUE(received.has_value());
  EXPECT_TRUE(received->IsRuntime(kCancelled));
  EXPECT_TRUE(scheduler().MainCallQueue().IsEmpty());
  RunQueuedMainCalls(ctx());
  EXPECT_TRUE(log.empty());
}

// A long call (a dialog, say) lets the other tasks run; one of them cancels the poster. The
// poster keeps its stack, which the call refers to, until the call is over.
TEST_F(TaskMainCallMessageTest, PosterCancelledWhileItsCallRunsWaitsForTheCall) {
  TaskHandle poster;
  std::optional<ErrorRecord> received;
  std::string written_by_call;
  poster = StartFunctionTask(ctx(), [&](EngineContext& c) {
    std::string on_poster_stack = "poster's data";
    received = CaptureError(c, [&] {
      PostMainCallAndWait(c, [&] {
        TaskHandle canceller =
            StartFunctionTask(c, [&](EngineContext&) { poster.Destroy(); });
        RunTasksUntilDeadline(c, Deadline(c, 1000));
        written_by_call = on_poster_stack;
      });
    });
    log.push_back("poster unwound");
  });
  RunTasksUntilDeadline(ctx(), Deadline(ctx(), 1000));
  EXPECT_EQ(written_by_call, "poster's data");
  ASSERT_TRUE(received.has_value());
  EXPECT_TRUE(received->IsRuntime(kCancelled));
  EXPECT_EQ(log, (std::vector<std::string>{"poster unwound"}));
  EXPECT_EQ(scheduler().StacksInUse(), 0);
}

TEST_F(TaskMainCallMessageTest, OnTheMainTaskAPostedCallRunsAtOnce) {
  EXPECT_EQ(PostMainCallAndWait(ctx(), [] { return 3; }), 3);
  EXPECT_ENGINE_ERROR(ctx(), PostMainCallAndWait(ctx(), [&] {
                        ThrowError(ctx(), ErrorRecord{"x", 7, 0});
                      }),
                      "x", 7);
}

}  // namespace
}  // namespace scryva
