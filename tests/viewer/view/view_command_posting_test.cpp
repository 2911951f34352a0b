// The posting of commands to a document view on the scripted host: a posting returns with its
// page on the screen and the posting count back at zero; the last request out wakes the view's
// task; the view's own task runs a command at once; a callback that throws skips its update but
// keeps what it changed pending; with a clock that moves as tasks run, a posting behind a busy
// view returns after about 220 ms and one that finds input waiting after 10 + 20 ms; pen moves
// merge into a pen down not yet run, and a pen up without a pen down posts nothing; a view that
// goes away during a posting ends it with "PDFViewer" code 2.

#include "viewer/view/view_command_posting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/engine_error.h"
#include "runtime/try_frame.h"
#include "tests/support/test_task.h"
#include "tests/viewer/support/command_view_fixture.h"
#include "viewer/view/command_functors.h"
#include "viewer/view/page_navigation.h"
#include "viewer/view/pen_postings.h"

namespace scryva::testing {
namespace {

constexpr uint64_t kMillisecond = 1'000'000;

// A command that keeps the view's task busy, the clock moving a millisecond per turn, until
// released.
class BusyItem final : public QueueItem {
 public:
  BusyItem(platform::ManualClock& clock, const bool& release) : clock_(clock), release_(release) {}
  void Run(EngineContext& ctx) override {
    while (!release_) {
      clock_.Advance(kMillisecond);
      ctx.Scheduler().SwitchTask();
    }
  }

 private:
  platform::ManualClock& clock_;
  const bool& release_;
};

class ViewCommandPostingTest : public CommandViewTest {
 protected:
  bool Shows(int32_t page) {
    const PixelSize extent = Layout().PixelExtent();
    const RgbColor c = WindowPixel(Screen(), extent.width / 2, extent.height / 2);
    const RgbColor want = FlatPageRenderer::PageColor(page);
    return c.red == want.red && c.green == want.green && c.blue == want.blue;
  }
  // A task that moves the clock a millisecond each time it runs, until stopped.
  void StartTicking() {
    stop_ticking_ = false;
    ticker_ = StartFunctionTask(Engine(), [this](EngineContext& ctx) {
      while (!stop_ticking_) {
        clock_.Advance(kMillisecond);
        ctx.Scheduler().SwitchTask();
      }
    });
  }
  void StopTicking() {
    stop_ticking_ = true;
    host_.FireTimersUntil([&] { return !ticker_.IsUnfinished(); });
  }
  uint64_t MillisecondsSince(uint64_t start) { return (clock_.Now() - start) / kMillisecond; }

  TaskHandle ticker_;
  bool stop_ticking_ = false;
};

TEST_F(ViewCommandPostingTest, APostingReturnsWithItsPageOnTheScreen) {
  Show(Pages(5));
  ASSERT_TRUE(Shows(0));
  const size_t paints_before = host_.LogLines("AcquireDrawingTarget").size();
  PostGoToPage(*view_, 3);
  EXPECT_EQ(Layout().first_page, 3);
  EXPECT_EQ(State().posting_count, 0);
  EXPECT_TRUE(Shows(3));
  // The change was painted once, at the end of the posting.
  EXPECT_EQ(host_.LogLines("AcquireDrawingTarget").size(), paints_before + 1);
  EXPECT_EQ(view_->swallowed_errors, 0);
}

TEST_F(ViewCommandPostingTest, TheLastRequestOutWakesTheViewsTask) {
  Show(Pages(5));
  ASSERT_TRUE(view_->Queue().IsIdle());
  {
    RequestToken outer(*view_);
    {
      RequestToken inner(*view_);
      EXPECT_EQ(State().posting_count, 2);
    }
    // Another request is still out: the view stays asleep.
    EXPECT_EQ(State().posting_count, 1);
    EXPECT_TRUE(view_->Queue().IsIdle());
    outer.Release();
    EXPECT_EQ(State().posting_count, 0);
    EXPECT_TRUE(view_->Queue().IsRunning());
    EXPECT_FALSE(view_->Queue().IsIdle());
  }
  // A released token's destructor does not lower the count again.
  EXPECT_EQ(State().posting_count, 0);
  // The woken task makes its pass and goes back to sleep.
  Settle();
  EXPECT_TRUE(view_->Queue().IsIdle());
}

TEST_F(ViewCommandPostingTest, TheViewsOwnTaskRunsACommandAtOnce) {
  Show(Pages(5));
  OnWorker([&](EngineContext&) {
    SemaphoreLock lock(view_->ViewLock());
    // No second lock is taken: a posting here would wait for this very task.
    PostGoToPage(*view_, 2);
    EXPECT_EQ(State().view.params.position.page, 2);
    EXPECT_TRUE(State().view.layout_dirty);
  });
  view_->Wake();
  Settle();
  EXPECT_EQ(Layout().first_page, 2);
}

void GoToPageTwoThenFail(RenderedDocumentView& view) {
  GoToPage(view.State(), 2, true);
  ThrowRuntimeError(view.State().Context(), kMalformed);
}

TEST_F(ViewCommandPostingTest, ACallbackThatThrowsSkipsItsUpdateAndLeavesItsChangePending) {
  Show(Pages(5));
  // Another request stays out, so that the posting's end does not wake the view for the pass
  // that would apply the change at once.
  RequestToken outstanding(*view_);
  RunOrPostViewCall1(&GoToPageTwoThenFail, *view_);
  EXPECT_EQ(view_->swallowed_errors, 1);
  EXPECT_EQ(Layout().first_page, 0);
  EXPECT_EQ(State().view.params.position.page, 2);
  EXPECT_EQ(State().posting_count, 1);
  // The pass that the last request out wakes applies it.
  outstanding.Release();
  EXPECT_EQ(State().posting_count, 0);
  Settle();
  EXPECT_EQ(Layout().first_page, 2);
}

TEST_F(ViewCommandPostingTest, APostingBehindABusyViewReturnsAfterAbout220Ms) {
  Show(Pages(5));
  bool release = false;
  AccountedPtr<BusyItem> busy = MakeAccounted<BusyItem>(Engine(), clock_, release);
  view_->Queue().Post(busy);
  const uint64_t start = clock_.Now();
  PostNextPage(Session(), nullptr);
  const uint64_t elapsed = MillisecondsSince(start);
  EXPECT_GE(elapsed, 220u);
  EXPECT_LE(elapsed, 223u);
  EXPECT_EQ(State().posting_count, 0);
  // Still queued: it runs once the view is free.
  EXPECT_EQ(Layout().first_page, 0);
  release = true;
  Settle();
  EXPECT_EQ(Layout().first_page, 1);
}

TEST_F(ViewCommandPostingTest, APostingThatFindsInputWaitingReturnsAfter10And20Ms) {
  Show(Pages(5));
  StartTicking();
  host_.input_pending = true;
  const uint64_t start = clock_.Now();
  PostNextPage(Session(), nullptr);
  const uint64_t elapsed = MillisecondsSince(start);
  EXPECT_GE(elapsed, 30u);
  EXPECT_LE(elapsed, 33u);
  EXPECT_EQ(Layout().first_page, 1);
  host_.input_pending = false;
  StopTicking();

  // Without input the view renders on until the long deadline.
  StartTicking();
  const uint64_t again = clock_.Now();
  PostNextPage(Session(), nullptr);
  EXPECT_GE(MillisecondsSince(again), 220u);
  EXPECT_LE(MillisecondsSince(again), 223u);
  StopTicking();
}

std::vector<std::string>& PenEvents() {
  static std::vector<std::string> events;
  return events;
}

void RecordPen(RenderedDocumentView& view) {
  PenEvents().clear();
  view.pen_handlers.down = [](RenderedDocumentView&, int32_t mode, int32_t x, int32_t y) {
    PenEvents().push_back("down " + std::to_string(mode) + " " + std::to_string(x) + " " +
                          std::to_string(y));
  };
  view.pen_handlers.move = [](RenderedDocumentView&, int32_t x, int32_t y) {
    PenEvents().push_back("move " + std::to_string(x) + " " + std::to_string(y));
  };
  view.pen_handlers.up = [](RenderedDocumentView&, int32_t x, int32_t y) {
    PenEvents().push_back("up " + std::to_string(x) + " " + std::to_string(y));
  };
  view.pen_handlers.cancel = [](RenderedDocumentView&) { PenEvents().push_back("cancel"); };
}

TEST_F(ViewCommandPostingTest, PenMovesBeforeThePenDownRunsMergeIntoItsLastPoint) {
  Show(Pages(5));
  RecordPen(*view_);
  view_->default_pen_mode = 2;
  bool release = false;
  AccountedPtr<BusyItem> busy = MakeAccounted<BusyItem>(Engine(), clock_, release);
  view_->Queue().Post(busy);
  EnqueuePenDown(*view_, -1, 10, 20);
  ASSERT_NE(view_->pending_pen_down_item, nullptr);
  EnqueuePenMove(*view_, 30, 40);
  EnqueuePenMove(*view_, 50, 60);
  EnqueuePenMove(*view_, 70, 80);
  EXPECT_TRUE(PenEvents().empty());
  release = true;
  Settle();
  EXPECT_EQ(PenEvents(), (std::vector<std::string>{"down 2 10 20", "move 70 80"}));
  EXPECT_EQ(view_->pending_pen_down_item, nullptr);
  EXPECT_EQ(State().posting_count, 0);
}

TEST_F(ViewCommandPostingTest, APenUpOrALostCaptureWithoutAPenDownPostsNothing) {
  Show(Pages(5));
  RecordPen(*view_);
  const size_t calls = host_.log.size();
  EnqueuePenUp(*view_, 5, 6);
  EnqueueCaptureLost(*view_);
  // Not even a posting: nothing was waited for or repainted.
  EXPECT_EQ(host_.log.size(), calls);
  EXPECT_TRUE(PenEvents().empty());
  view_->pen_down = true;
  EnqueuePenUp(*view_, 5, 6);
  EnqueueCaptureLost(*view_);
  EXPECT_EQ(PenEvents(), (std::vector<std::string>{"up 5 6", "cancel"}));
}

TEST_F(ViewCommandPostingTest, AViewThatGoesAwayDuringAPostingEndsItWithCode2) {
  Show(Pages(5));
  // Another task closes the document while the posting waits, as an open job that installs
  // the next document does.
  TaskHandle closer = StartFunctionTask(Engine(), [this](EngineContext&) {
    Session().document_view.Reset();
    view_.reset();
  });
  RenderedDocumentView& view = *view_;
  const std::optional<ErrorRecord> error = TryRun(Engine(), [&] { PostGoToPage(view, 3); });
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->Is(kViewerDomain, 2));
  EXPECT_EQ(view_.get(), nullptr);
  host_.FireTimersUntil([&] { return !closer.IsUnfinished(); });
}

}  // namespace
}  // namespace scryva::testing
