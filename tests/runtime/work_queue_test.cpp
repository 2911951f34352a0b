#include "runtime/work_queue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/arena.h"
#include "runtime/deadline.h"
#include "runtime/drive_loops.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

using testing::FunctionTask;

// A work item that runs a function.
class FunctionItem final : public QueueItem {
 public:
  explicit FunctionItem(std::function<void(EngineContext&)> body, int* deleted = nullptr)
      : body_(std::move(body)), deleted_(deleted) {}
  ~FunctionItem() override {
    if (deleted_ != nullptr) ++*deleted_;
  }
  void Run(EngineContext& ctx) override { body_(ctx); }

 private:
  std::function<void(EngineContext&)> body_;
  int* deleted_;
};

class TaskWorkQueueTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  TaskScheduler& scheduler() { return ctx().Scheduler(); }
  // A queue served by its own task.
  std::unique_ptr<WorkQueue> ServedQueue() {
    auto queue = std::make_unique<WorkQueue>(ctx());
    WorkQueue* raw = queue.get();
    queue->SetTask(MakeTask<FunctionTask>(ctx(), [raw](EngineContext&) { raw->Serve(); }));
    queue->TaskOwned().Start();
    return queue;
  }
  void Post(WorkQueue& queue, std::function<void(EngineContext&)> body) {
    auto item = MakeAccounted<FunctionItem>(ctx(), std::move(body), &deleted);
    queue.Post(item);
    EXPECT_FALSE(item);
  }

  testing::TestEngine engine;
  std::vector<std::string> log;
  int deleted = 0;
};

TEST_F(TaskWorkQueueTest, ItsTaskRunsPostedItemsOldestFirstAndDeletesThem) {
  auto queue = ServedQueue();
  Post(*queue, [&](EngineContext&) { log.push_back("first"); });
  Post(*queue, [&](EngineContext& c) {
    log.push_back("second");
    c.Scheduler().SwitchTask();  // an item may yield; the queue is busy meanwhile
    log.push_back("second again");
  });
  Post(*queue, [&](EngineContext& c) { ThrowRuntimeError(c, kMalformed); });
  Post(*queue, [&](EngineContext&) { log.push_back("after a failed item"); });
  EXPECT_FALSE(queue->IsIdle());
  EXPECT_EQ(queue->QueuedCount(), 4u);

  scheduler().SwitchTask();
  EXPECT_NE(queue->ItemBeingRun(), nullptr);
  EXPECT_FALSE(queue->IsIdle());
  scheduler().SwitchTask();
  EXPECT_TRUE(queue->IsIdle());
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "second again",
                                           "after a failed item"}));
  EXPECT_EQ(deleted, 4);
  // The task waits for more.
  EXPECT_TRUE(queue->TaskOwned().IsUnfinished());
  EXPECT_EQ(queue->Event().WaiterCount(), 1);
}

TEST_F(TaskWorkQueueTest, WakeAsksForAPassWithoutAnItem) {
  auto queue = ServedQueue();
  scheduler().SwitchTask();
  queue->Wake();
  EXPECT_FALSE(queue->IsIdle());
  EXPECT_TRUE(queue->IsRunning());
  scheduler().SwitchTask();
  EXPECT_TRUE(queue->IsIdle());
}

TEST_F(TaskWorkQueueTest, MainTaskWaitsUntilTheQueueIsIdle) {
  auto queue = ServedQueue();
  for (int i = 0; i < 3; ++i) {
    Post(*queue, [&, i](EngineContext& c) {
      log.push_back("item " + std::to_string(i));
      c.Scheduler().SwitchTask();
    });
  }
  EXPECT_NO_ENGINE_ERROR(ctx(), WaitForQueueIdle(ctx(), *queue, Deadline(ctx(), 1000)));
  EXPECT_TRUE(queue->IsIdle());
  EXPECT_EQ(log.size(), 3u);
  EXPECT_TRUE(queue->Links().IsEmpty());
}

TEST_F(TaskWorkQueueTest, DestroyingTheQueueDeletesItsItemsCancelsItsTaskAndSeversLinks) {
  auto queue = ServedQueue();
  Post(*queue, [&](EngineContext& c) {
    log.push_back("running");
    for (;;) c.Scheduler().SwitchTask();
  });
  Post(*queue, [&](EngineContext&) { log.push_back("never"); });
  scheduler().SwitchTask();
  TargetLink<WorkQueue> link(*queue);
  EXPECT_EQ(link.Get(), queue.get());
  EXPECT_EQ(&link.TargetOrThrow(ctx()), queue.get());

  queue.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"running"}));
  EXPECT_EQ(deleted, 2);  // the queued item, and the one its cancelled task was running
  EXPECT_EQ(link.Get(), nullptr);
  // What a holder of the link gets for the target now: the viewer's "gone" error.
  const std::optional<ErrorRecord> gone = TryRun(ctx(), [&] { link.TargetOrThrow(ctx()); });
  ASSERT_TRUE(gone.has_value());
  EXPECT_TRUE(gone->Is(kViewerDomain, 2));
  EXPECT_EQ(gone->flag, 1);
  EXPECT_FALSE(link.IsLinked());
  EXPECT_TRUE(scheduler().OnlyMainTaskRunnable());
  EXPECT_EQ(scheduler().StacksInUse(), 0);
}

TEST_F(TaskWorkQueueTest, WaitForAQueueThatGoesAwayIsAViewerError) {
  auto queue = ServedQueue();
  Post(*queue, [&](EngineContext& c) {
    for (;;) c.Scheduler().SwitchTask();
  });
  TaskHandle remover = testing::StartFunctionTask(ctx(), [&](EngineContext&) { queue.reset(); });
  auto error = testing::CaptureError(
      ctx(), [&] { WaitForQueueIdle(ctx(), *queue, Deadline(ctx(), 1000)); });
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->Is(kViewerDomain, 2));
  EXPECT_EQ(error->flag, 1);
}

// An owner that records its idle passes and the errors reported to it.
class RecordingHooks final : public WorkQueueHooks {
 public:
  explicit RecordingHooks(std::vector<std::string>& log) : log_(log) {}
  void IdlePass(EngineContext& ctx) override {
    log_.push_back("idle");
    // What a pass leaves on the task's arena goes when the pass ends (a large block may stay
    // as a spare for the next pass).
    const Arena& arena = ctx.CurrentTask().TransientArena();
    arena_bytes.push_back(arena.TotalBytes() - arena.SpareLargeBytes());
    ctx.CurrentTask().TransientArena().Allocate(20000);
    if (fail_next) {
      fail_next = false;
      ThrowRuntimeError(ctx, kOutOfRange);
    }
  }
  void ReportError(EngineContext&, const ErrorRecord& error) override {
    log_.push_back("error " + std::to_string(error.code));
  }
  bool fail_next = false;
  std::vector<size_t> arena_bytes;

 private:
  std::vector<std::string>& log_;
};

TEST_F(TaskWorkQueueTest, EveryWakeRunsTheIdlePassBeforeTheItems) {
  RecordingHooks hooks(log);
  auto queue = ServedQueue();
  queue->SetHooks(&hooks);
  scheduler().SwitchTask();  // the task waits
  Post(*queue, [&](EngineContext&) { log.push_back("item"); });
  Post(*queue, [&](EngineContext& c) { ThrowRuntimeError(c, kMalformed); });
  Post(*queue, [&](EngineContext&) { log.push_back("next item"); });
  scheduler().SwitchTask();
  EXPECT_TRUE(queue->IsIdle());
  // The posts after the first left the event set: one more pass without items follows.
  EXPECT_EQ(log, (std::vector<std::string>{"idle", "item", "error 2", "next item", "idle"}));
  EXPECT_EQ(deleted, 3);
  queue->Wake();
  scheduler().SwitchTask();
  EXPECT_TRUE(queue->IsIdle());
  EXPECT_EQ(log.back(), "idle");
  EXPECT_EQ(log.size(), 6u);
  for (size_t bytes : hooks.arena_bytes) EXPECT_EQ(bytes, hooks.arena_bytes[0]);
}

TEST_F(TaskWorkQueueTest, AFailedIdlePassIsReportedAndTheLoopGoesOn) {
  RecordingHooks hooks(log);
  auto queue = ServedQueue();
  queue->SetHooks(&hooks);
  scheduler().SwitchTask();
  hooks.fail_next = true;
  queue->Wake();
  scheduler().SwitchTask();
  EXPECT_FALSE(queue->IsRunning());
  Post(*queue, [&](EngineContext&) { log.push_back("item"); });
  scheduler().SwitchTask();
  EXPECT_EQ(log, (std::vector<std::string>{"idle", "error 1", "idle", "item"}));
  // Cancelling the waiting task ends the loop without a report.
  queue.reset();
  EXPECT_EQ(log.size(), 4u);
  EXPECT_TRUE(scheduler().OnlyMainTaskRunnable());
}

TEST_F(TaskWorkQueueTest, LinkDestroyedFirstLeavesTheTargetsList) {
  WorkQueue queue(ctx());
  {
    TargetLink<WorkQueue> first(queue);
    TargetLink<WorkQueue> second(queue);
    EXPECT_EQ(queue.Links().Count(), 2u);
  }
  EXPECT_TRUE(queue.Links().IsEmpty());
}

}  // namespace
}  // namespace scryva
