#include "viewer/session/time_slice_timer.h"

#include <gtest/gtest.h>

#include "runtime/engine_context.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_task.h"
#include "tests/viewer/support/viewer_fixture.h"

namespace scryva::testing {
namespace {

class TimeSliceTimerTest : public ViewerFixture {};

TEST_F(TimeSliceTimerTest, ExistsWhileTasksCanRun) {
  Create();
  EXPECT_EQ(host_.LiveTimers(), 0);
  int runs = 0;
  TaskHandle task = StartFunctionTask(Engine(), [&](EngineContext& ctx) {
    ++runs;
    ctx.Scheduler().SwitchTask();
    ++runs;
  });
  ASSERT_EQ(host_.LiveTimers(), 1);
  EXPECT_EQ(host_.TimerAt(0)->period_ms, kForegroundSliceMs);
  host_.FireTimersUntil([&] { return runs == 2; });
  // The last task ended: the timer went with it.
  EXPECT_EQ(host_.LiveTimers(), 0);
  EXPECT_EQ(Session().time_slice_timer, nullptr);
}

TEST_F(TimeSliceTimerTest, BackgroundRemakesARunningTimerWithTheSlowPeriod) {
  Create();
  RunInEngine(Engine(), [&] { StartViewerTimer(Session()); });
  host_.log.clear();
  ViewerSetBackground(Context(), true);
  EXPECT_EQ(host_.log, (std::vector<std::string>{"DestroyTimer", "CreateTimer 100"}));
  ASSERT_EQ(host_.LiveTimers(), 1);
  EXPECT_EQ(host_.TimerAt(0)->period_ms, kBackgroundSliceMs);
  // The same value again does nothing.
  host_.log.clear();
  ViewerSetBackground(Context(), true);
  EXPECT_TRUE(host_.log.empty());
  ViewerSetBackground(Context(), false);
  EXPECT_EQ(host_.TimerAt(0)->period_ms, kForegroundSliceMs);
  RunInEngine(Engine(), [&] {
    StopViewerTimer(Session());
    StopViewerTimer(Session());
  });
  EXPECT_EQ(host_.LiveTimers(), 0);
}

TEST_F(TimeSliceTimerTest, WithoutATimerOnlyTheFlagChanges) {
  Create();
  host_.log.clear();
  ViewerSetBackground(Context(), true);
  EXPECT_TRUE(host_.log.empty());
  EXPECT_TRUE(Session().background);
  RunInEngine(Engine(), [&] { StartViewerTimer(Session()); });
  ASSERT_EQ(host_.LiveTimers(), 1);
  EXPECT_EQ(host_.TimerAt(0)->period_ms, kBackgroundSliceMs);
  // Starting a running timer does nothing.
  RunInEngine(Engine(), [&] { StartViewerTimer(Session()); });
  EXPECT_EQ(host_.LiveTimers(), 1);
}

TEST_F(TimeSliceTimerTest, ATickStopsWhenInputWaits) {
  Create();
  int steps = 0;
  TaskHandle task = StartFunctionTask(Engine(), [&](EngineContext& ctx) {
    for (;;) {
      // The user presses a key while the task works.
      if (++steps == 3) host_.input_pending = true;
      ctx.Scheduler().SwitchTask();
    }
  });
  ASSERT_TRUE(host_.FireNextTimer());
  EXPECT_EQ(steps, 3);
  host_.input_pending = false;
  task.Destroy();
}

TEST_F(TimeSliceTimerTest, ATickStopsAtItsDeadline) {
  Create();
  int steps = 0;
  TaskHandle task = StartFunctionTask(Engine(), [&](EngineContext& ctx) {
    for (;;) {
      ++steps;
      clock_.Advance(60'000'000);  // 60 ms of work per step
      ctx.Scheduler().SwitchTask();
    }
  });
  ASSERT_TRUE(host_.FireNextTimer());
  // The fourth step of 60 ms passes the 200 ms.
  EXPECT_EQ(steps, 4);
  task.Destroy();
}

}  // namespace
}  // namespace scryva::testing
