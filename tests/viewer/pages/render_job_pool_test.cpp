// The render jobs of a view over a grid of page views, with a renderer double that counts its
// calls: how many jobs the view asks for, when a job renders, starts over, is cancelled, and
// what the page views' states and the busy level go through.

#include "viewer/pages/render_job_pool.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/main_task_call.h"
#include "runtime/task_scheduler.h"
#include "runtime/try_frame.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"
#include "viewer/pages/page_slot_renderer.h"
#include "viewer/pages/page_view_grid.h"

namespace scryva {
namespace {

// Counts its renders and how many page views rendered at once; each render yields `yields`
// times (a long page) and answers "start over" as often as its page's script says.
class CountingRenderer final : public PageSlotRenderer {
 public:
  explicit CountingRenderer(RenderJobPool*& pool) : pool_(pool) {}
  bool RenderPageSlot(PageView& view) override {
    const int32_t page = view.PageIndex();
    order.push_back(page);
    ++runs[page];
    most_rendering = std::max(most_rendering, pool_->counts.rendering);
    for (int i = 0; i < yields; ++i) {
      if (!turn_after_cancel) {
        view.Context().Scheduler().SwitchTask();
        continue;
      }
      // A render whose clean-up gives the other tasks a turn once it has been told of its
      // cancel, before it ends.
      EngineContext& ctx = view.Context();
      const std::optional<ErrorRecord> error = TryRun(ctx, [&] { ctx.Scheduler().SwitchTask(); });
      if (error) {
        ctx.Scheduler().SwitchTask();
        ThrowError(ctx, *error);
      }
    }
    std::deque<bool>& script = superseded[page];
    if (script.empty()) return false;
    const bool again = script.front();
    script.pop_front();
    return again;
  }

  int yields = 0;
  bool turn_after_cancel = false;
  std::vector<int32_t> order;
  std::map<int32_t, int> runs;
  std::map<int32_t, std::deque<bool>> superseded;
  int32_t most_rendering = 0;

 private:
  RenderJobPool*& pool_;
};

class RenderJobPoolTest : public ::testing::Test, public PageViewOwner {
 protected:
  Counts& PageViewCounts() override { return pool->counts; }
  void SetBusyCount(bool defer, int32_t rendering) override {
    busy.emplace_back(defer, rendering);
  }
  bool IsPageAvailable(int32_t page) override { return page != unavailable_page; }

  EngineContext& ctx() { return engine.Context(); }
  TaskScheduler& scheduler() { return ctx().Scheduler(); }

  // A column of `pages` page views, one per cell.
  void MakeGrid(int32_t pages) {
    PageViewGrid fresh(ctx(), {0, 1, pages}, {0, 0, 1, pages});
    for (int32_t i = 0; i < pages; ++i) fresh.Cell(i) = MakeCounted<PageView>(ctx(), ctx(), *this, i);
    grid.Swap(fresh);
  }
  PageView& View(int32_t page) { return *grid.Cell(page); }
  // What the view does after a relayout: jobs for the waiting page views, three at most.
  void AskForJobs() {
    const int32_t add = RenderJobsToAdd(pool->counts.rendering, pool->counts.waiting);
    if (add > 0) pool->SetJobCount(pool->counts.rendering + add);
  }
  template <class Until>
  void RunUntil(Until until) {
    for (int i = 0; i < 1000 && !until(); ++i) scheduler().SwitchTask();
    ASSERT_TRUE(until());
  }
  bool AllDone() {
    bool done = true;
    grid.ForEachPageView([&](PageView& view) { done = done && view.State() == kPageViewDone; });
    return done;
  }
  // How the cancelled job stood when the refresh asked for jobs.
  struct JobAtRefresh {
    bool cancel_pending = false;
    bool finished = false;
  };
  // Renders one long page, then has another task do what a refresh does for it (send it back
  // to waiting and ask for jobs), on the main task through a call when `through_main_task`;
  // runs until the page view is done again.
  JobAtRefresh RefreshRenderingPageFromAnotherTask(bool through_main_task) {
    MakeGrid(1);
    renderer.yields = 1000000;
    AskForJobs();
    RunUntil([&] { return View(0).State() == kPageViewRendering; });
    Task* job = View(0).RenderingTask();
    EXPECT_NE(job, nullptr);
    JobAtRefresh seen;
    auto refresh = [&] {
      View(0).SetState(false, kPageViewWaiting);
      seen = {job->IsCancelPending(), job->IsFinished()};
      renderer.yields = 0;
      AskForJobs();
    };
    TaskHandle refresher = testing::StartFunctionTask(ctx(), [&](EngineContext& c) {
      if (through_main_task) {
        CallOnMainTask(c, refresh);
      } else {
        refresh();
      }
    });
    RunUntil([&] { return View(0).State() == kPageViewDone; });
    return seen;
  }
  // As the view state goes: the jobs, then the page views (which still count themselves
  // out of the pool), then the pool.
  void TearDown() override {
    owned_pool->DestroyJobs();
    {
      PageViewGrid none(ctx());
      grid.Swap(none);
    }
    owned_pool.reset();
  }

  testing::TestEngine engine;
  PageViewGrid grid{ctx()};
  RenderJobPool* pool = nullptr;
  CountingRenderer renderer{pool};
  std::unique_ptr<RenderJobPool> owned_pool =
      std::make_unique<RenderJobPool>(ctx(), grid, renderer);
  int32_t unavailable_page = -1;
  std::vector<std::pair<bool, int32_t>> busy;

  void SetUp() override { pool = owned_pool.get(); }
};

TEST(RenderJobsToAddTest, AtMostThreePageViewsRenderAtOnce) {
  const struct {
    int32_t rendering, waiting, jobs;
  } cases[] = {{0, 4, 3}, {0, 1, 1}, {0, 0, 0}, {1, 5, 2}, {3, 7, 0}, {5, 2, 0}, {2, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(RenderJobsToAdd(c.rendering, c.waiting), c.jobs) << c.rendering << " " << c.waiting;
  }
}

TEST_F(RenderJobPoolTest, FourWaitingPageViewsGetThreeJobsAndAllRender) {
  MakeGrid(4);
  EXPECT_EQ(pool->counts.waiting, 4);
  renderer.yields = 3;
  AskForJobs();
  EXPECT_EQ(pool->JobCount(), 3u);
  EXPECT_EQ(pool->WantedJobs(), 3);
  RunUntil([&] { return AllDone(); });
  EXPECT_EQ(renderer.order.size(), 4u);
  for (int32_t page = 0; page < 4; ++page) EXPECT_EQ(renderer.runs[page], 1) << page;
  EXPECT_EQ(renderer.most_rendering, 3);
  RunUntil([&] {
    pool->ReapFinishedTasks();
    return pool->JobCount() == 0;
  });
  EXPECT_EQ(pool->counts.waiting + pool->counts.claimed + pool->counts.rendering, 0);
  EXPECT_EQ(busy.front(), std::make_pair(false, 1));
  EXPECT_EQ(busy.back(), std::make_pair(false, 0));
}

TEST_F(RenderJobPoolTest, OneWaitingPageViewIsRenderedInTheJobsSecondPass) {
  MakeGrid(1);
  AskForJobs();
  ASSERT_EQ(pool->JobCount(), 1u);
  // First pass: nothing was claimed yet; the claim at its end is for the second.
  scheduler().SwitchTask();
  scheduler().SwitchTask();
  EXPECT_EQ(View(0).State(), kPageViewClaimed);
  EXPECT_TRUE(renderer.order.empty());
  RunUntil([&] { return View(0).State() == kPageViewDone; });
  EXPECT_EQ(renderer.runs[0], 1);
  // Nothing else waits: the job ends, and counts no more before it is reaped.
  RunUntil([&] { return AllDone() && pool->JobCount() == 0; });
  RunUntil([&] {
    pool->ReapFinishedTasks();
    return pool->JobCount() == 0;
  });
  // One page: the busy level begins once and ends once.
  EXPECT_EQ(busy, (std::vector<std::pair<bool, int32_t>>{{false, 1}, {false, 0}}));
}

TEST_F(RenderJobPoolTest, ARenderThatStartsOverRunsAgainInTheSamePass) {
  MakeGrid(2);
  renderer.superseded[0] = {true, true, true};
  AskForJobs();
  pool->SetJobCount(1);  // one job for both pages, so the order shows the passes
  RunUntil([&] { return AllDone(); });
  EXPECT_EQ(renderer.runs[0], 4);
  EXPECT_EQ(renderer.order, (std::vector<int32_t>{0, 0, 0, 0, 1}));
}

TEST_F(RenderJobPoolTest, ThreeRenderingMeansNoJobIsAdded) {
  MakeGrid(5);
  renderer.yields = 1000000;  // long pages
  AskForJobs();
  RunUntil([&] { return pool->counts.rendering == 3; });
  const size_t jobs = pool->JobCount();
  AskForJobs();
  EXPECT_EQ(pool->JobCount(), jobs);
  EXPECT_EQ(pool->counts.waiting, 2);
}

TEST_F(RenderJobPoolTest, SendingARenderingPageViewBackToWaitingCancelsItsJob) {
  MakeGrid(1);
  renderer.yields = 1000000;
  AskForJobs();
  RunUntil([&] { return View(0).State() == kPageViewRendering; });
  Task* job = View(0).RenderingTask();
  ASSERT_NE(job, nullptr);
  // What a refresh does for a page whose pixels no longer fit the view.
  View(0).SetState(false, kPageViewWaiting);
  EXPECT_TRUE(job->IsFinished());
  EXPECT_EQ(View(0).State(), kPageViewWaiting);
  EXPECT_EQ(View(0).RenderingTask(), nullptr);
  EXPECT_EQ(pool->counts.rendering, 0);
  EXPECT_EQ(pool->counts.waiting, 1);
  // The cancelled job's clean-up ran on its own task: its busy level is deferred.
  EXPECT_EQ(busy.back(), std::make_pair(true, 0));
  // A new job renders it again.
  renderer.yields = 0;
  AskForJobs();
  RunUntil([&] { return View(0).State() == kPageViewDone; });
  EXPECT_EQ(renderer.runs[0], 2);
}

// While the main task runs a call for a worker no other task runs, so a job cancelled then
// cannot unwind yet: it is ending all the same, and the page view it leaves waiting needs a
// job of its own, or nothing ever renders it.
TEST_F(RenderJobPoolTest, APageViewSentBackToWaitingDuringAMainTaskCallGetsANewJob) {
  const JobAtRefresh job = RefreshRenderingPageFromAnotherTask(/*through_main_task=*/true);
  EXPECT_TRUE(job.cancel_pending);
  EXPECT_FALSE(job.finished);
  EXPECT_EQ(renderer.runs[0], 2);
}

// A cancelled job that is still unwinding takes no more page views either: the page view it
// leaves waiting gets a job of its own.
TEST_F(RenderJobPoolTest, APageViewSentBackToWaitingWhileItsJobUnwindsGetsANewJob) {
  renderer.turn_after_cancel = true;
  const JobAtRefresh job = RefreshRenderingPageFromAnotherTask(/*through_main_task=*/false);
  EXPECT_FALSE(job.cancel_pending);
  EXPECT_FALSE(job.finished);
  EXPECT_EQ(renderer.runs[0], 2);
}

TEST_F(RenderJobPoolTest, APageWhoseDataIsMissingStartsDone) {
  unavailable_page = 1;
  MakeGrid(2);
  EXPECT_EQ(View(0).State(), kPageViewWaiting);
  EXPECT_EQ(View(1).State(), kPageViewDone);
  EXPECT_EQ(pool->counts.waiting, 1);
}

TEST_F(RenderJobPoolTest, DestroyingThePoolCancelsItsJobsAndLeavesThePageViewsDone) {
  MakeGrid(3);
  renderer.yields = 1000000;
  AskForJobs();
  RunUntil([&] { return pool->counts.rendering == 3; });
  owned_pool->DestroyJobs();
  EXPECT_EQ(pool->JobCount(), 0u);
  EXPECT_TRUE(AllDone());
  EXPECT_EQ(pool->counts.rendering, 0);
  EXPECT_EQ(busy.back(), std::make_pair(true, 0));
  EXPECT_TRUE(scheduler().OnlyMainTaskRunnable());
}

}  // namespace
}  // namespace scryva
