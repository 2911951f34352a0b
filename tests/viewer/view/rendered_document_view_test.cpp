// The document view on the scripted host, with a renderer double that fills each page's
// surface with the page's own colour: the first layout and its renders, the busy state, page
// views that outlive a rebuild, pages held back by a progressive source, the view's task with
// its pending pen moves and swallowed errors, the window repainted from the surfaces, and the
// teardown while pages render.

#include "viewer/view/rendered_document_view.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pdf/io/memory_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/engine_error.h"
#include "runtime/task_event.h"
#include "runtime/task_scheduler.h"
#include "tests/support/external_tools.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_pdf_writer.h"
#include "tests/viewer/support/document_view_fixture.h"
#include "tests/viewer/support/flat_page_renderer.h"
#include "viewer/document/viewer_document.h"
#include "viewer/layout/layout_reflow_source.h"
#include "viewer/menus/menu_tree.h"
#include "viewer/session/host_calls.h"
#include "viewer/start/viewer_start.h"

namespace scryva::testing {
namespace {

class RenderedDocumentViewTest : public DocumentViewFixture {
 protected:
  void SetUp() override { StartViewer(); }
  void TearDown() override { CloseViewer(); }
  void MakeView(LayoutReflowSource* reflow = nullptr) { MakeViewWith(renderer_, reflow); }
  // The colour at the centre of the part of page n's rectangle that the window shows.
  RgbColor PageCentre(int32_t page) {
    WideRect cell;
    WideRect page_rect;
    State().Layout().PageRectsToView(page, cell, page_rect);
    const PixelSize size = State().Layout().PixelExtent();
    const IntRect r = IntersectRect(State().Layout().ViewRectToWindow(page_rect),
                                    IntRect{0, 0, size.width, size.height});
    return WindowPixel(Screen(), (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
  }
  void ExpectPagesShown() {
    const PageLayout& layout = State().Layout();
    for (int32_t page = layout.first_visible_page; page <= layout.last_visible_page; ++page) {
      EXPECT_TRUE(SameColor(PageCentre(page), FlatPageRenderer::PageColor(page))) << page;
    }
  }

  FlatPageRenderer renderer_{host_};
};

TEST_F(RenderedDocumentViewTest, PagesShowAtTheirSlotsAfterTheOpenAScrollAndContinuous) {
  OpenDocument(Pages(5));
  MakeView();
  Settle();
  EXPECT_EQ(view_->render_mode, 2);
  EXPECT_EQ(State().Layout().current_page, 0);
  EXPECT_EQ(renderer_.renders[0], 1);
  ExpectPagesShown();
  // Grey around the page in its cell.
  EXPECT_TRUE(SameColor(WindowPixel(Screen(), 1, 1), RgbColor{127, 127, 127}));
  host_.WritePng(Window(), ScreenPath("document_view_open.png"));

  ChangeParams([](ViewParams& params) { params.layout_mode = kLayoutContinuous; });
  EXPECT_GE(State().Layout().last_visible_page, 1);
  ExpectPagesShown();
  host_.WritePng(Window(), ScreenPath("document_view_continuous.png"));

  // Down to the middle of the document: page 2's cell at the window's top.
  ChangeParams([](ViewParams& params) {
    params.position.page = 2;
    params.position.kind = ViewPosition::kCellOffset;
    params.position.x = 0;
    params.position.y = 100 << 16;
    params.position.window_x = 0;
    params.position.window_y = 0;
  });
  EXPECT_LE(State().Layout().first_visible_page, 2);
  EXPECT_GE(State().Layout().last_visible_page, 2);
  ExpectPagesShown();
  host_.WritePng(Window(), ScreenPath("document_view_scrolled.png"));
  EXPECT_EQ(view_->swallowed_errors, 0);
}

// The second page's object is missing: its size cannot be read, so it keeps the estimate of
// page 0 and is still drawn rather than left without a surface.
TEST_F(RenderedDocumentViewTest, APageWhoseSizeCannotBeReadIsStillShown) {
  TestPdfWriter writer;
  writer.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  writer.AddObject(2, "<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 2 >>");
  writer.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>");
  writer.SetTrailer("/Root 1 0 R");
  OpenDocument(writer.Finish());
  MakeView();
  ChangeParams([](ViewParams& params) { params.layout_mode = kLayoutContinuous; });
  ASSERT_GE(State().Layout().last_visible_page, 1);
  EXPECT_EQ(renderer_.renders[1], 1);
  ExpectPagesShown();
}

TEST_F(RenderedDocumentViewTest, OnePageBeginsAndEndsTheBusyStateOnce) {
  OpenDocument(Pages(1));
  MakeView();
  Settle();
  EXPECT_EQ(renderer_.renders[0], 1);
  // Never three jobs for one page.
  EXPECT_LE(State().render_jobs.JobCount(), 1u);
  EXPECT_EQ(host_.busy_cursor_changes, 2);
  EXPECT_FALSE(host_.busy_cursor);
  EXPECT_EQ(Session().busy_count, 0);
  EXPECT_EQ(view_->BusyCount(), 0);
  // The host keeps full screen while pages render.
  EXPECT_EQ(host_.LogLines("SuspendFullScreen"), std::vector<std::string>{"SuspendFullScreen 1"});
  EXPECT_EQ(host_.LogLines("ResumeFullScreen"), std::vector<std::string>{"ResumeFullScreen 1"});
}

TEST_F(RenderedDocumentViewTest, FourWaitingPageViewsStartThreeJobs) {
  OpenDocument(Pages(12, "", 60));
  TaskEvent hold(Engine(), true);
  renderer_.hold = &hold;  // long pages
  MakeView();
  {
    SemaphoreLock lock(view_->ViewLock());
    ViewParams& params = State().view.params;
    params.layout_mode = kLayoutContinuous;
    State().view.layout_dirty = true;
    State().view.params_changed = true;
  }
  view_->Wake();
  const PageViewOwner::Counts& counts = State().render_jobs.counts;
  host_.FireTimersUntil([&] { return counts.rendering == 3; });
  EXPECT_GE(State().grid.CellCount(), 4u);
  EXPECT_EQ(State().render_jobs.JobCount(), 3u);
  EXPECT_GE(counts.waiting, 1);
  EXPECT_EQ(view_->BusyCount(), 3);
  view_.reset();  // before the event its renders wait on
}

TEST_F(RenderedDocumentViewTest, ASharedPageViewKeepsItsSurfaceThroughARebuild) {
  OpenDocument(Pages(3));
  MakeView();
  Settle();
  const PageViewHandle before = State().grid.Lookup(0);
  ASSERT_TRUE(before);
  const ViewSurface* surface = before->surface.Get();
  ASSERT_NE(surface, nullptr);
  {
    SemaphoreLock lock(view_->ViewLock());
    State().grid_dirty = true;
  }
  view_->Wake();
  Settle();
  const PageViewHandle after = State().grid.Lookup(0);
  EXPECT_EQ(after.Get(), before.Get());
  EXPECT_EQ(after->surface.Get(), surface);
  EXPECT_EQ(after->State(), kPageViewDone);
  EXPECT_EQ(renderer_.renders[0], 1);
}

TEST_F(RenderedDocumentViewTest, APageHeldBackByAProgressiveSourceStaysDoneUntilAdmitted) {
  OpenDocument(Pages(2), /*whole_file=*/false);
  MakeView();
  Settle();
  PageViewHandle page_view = State().grid.Lookup(0);
  ASSERT_TRUE(page_view);
  EXPECT_EQ(page_view->State(), kPageViewDone);
  EXPECT_FALSE(page_view->HasSurface());
  EXPECT_TRUE(renderer_.renders.empty());
  EXPECT_TRUE(document_->Pages()->Admission().pending.Contains(0));
  AdmitPage(document_->Pages()->Admission(), 0);
  Settle();
  EXPECT_EQ(renderer_.renders[0], 1);
  EXPECT_TRUE(page_view->HasSurface());
  ExpectPagesShown();
  // A view that is gone hears of no more pages.
  page_view.Release();
  view_.reset();
  AdmitPage(document_->Pages()->Admission(), 1);
  EXPECT_EQ(document_->Pages()->Admission().listeners, nullptr);
}

TEST_F(RenderedDocumentViewTest, TenPendingPenMovesAreHandledOnceWithTheLastPoint) {
  OpenDocument(Pages(2));
  MakeView();
  Settle();
  static std::vector<std::pair<int32_t, int32_t>> moves;
  moves.clear();
  view_->pen_move = [](RenderedDocumentView&, int32_t x, int32_t y) { moves.emplace_back(x, y); };
  for (int32_t i = 0; i < 10; ++i) view_->PostPenMove(i, 2 * i);
  Settle();
  EXPECT_EQ(moves, (std::vector<std::pair<int32_t, int32_t>>{{9, 18}}));
}

TEST_F(RenderedDocumentViewTest, AFlushDuringAPostingKeepsTheRectangle) {
  OpenDocument(Pages(2));
  MakeView();
  Settle();
  const size_t paints = host_.LogLines("AcquireDrawingTarget").size();
  State().posting_count = 1;
  State().AddDirtyRect({0, 0, 10, 10});
  State().FlushDirtyRect();
  EXPECT_EQ(State().dirty_rect, (IntRect{0, 0, 10, 10}));
  EXPECT_EQ(host_.LogLines("AcquireDrawingTarget").size(), paints);
  State().posting_count = 0;
  // A repaint that fails keeps its area for the next flush.
  host_.operations_throw = ErrorRecord{kRuntimeDomain, 1, 0};
  host_.throw_prefix = "AcquireDrawingTarget";
  EXPECT_RUNTIME_ERROR(Engine(), State().FlushDirtyRect(), 1);
  EXPECT_EQ(State().dirty_rect, (IntRect{0, 0, 10, 10}));
  host_.operations_throw.reset();
  State().FlushDirtyRect();
  EXPECT_EQ(State().dirty_rect, (IntRect{}));
  EXPECT_GT(host_.LogLines("AcquireDrawingTarget").size(), paints + 1);
}

TEST_F(RenderedDocumentViewTest, AFailedItemIsSwallowedAndTheNextRuns) {
  OpenDocument(Pages(2));
  MakeView();
  Settle();
  struct Item final : QueueItem {
    explicit Item(std::vector<int>& log, int n) : log_(log), n_(n) {}
    ~Item() override { log_.push_back(-n_); }
    void Run(EngineContext& ctx) override {
      log_.push_back(n_);
      if (n_ == 1) ThrowRuntimeError(ctx, kMalformed);
    }
    std::vector<int>& log_;
    int n_;
  };
  std::vector<int> log;
  for (int n = 1; n <= 2; ++n) {
    auto item = MakeAccounted<Item>(Engine(), log, n);
    view_->Queue().Post(item);
  }
  Settle();
  EXPECT_EQ(log, (std::vector<int>{1, -1, 2, -2}));
  EXPECT_EQ(view_->swallowed_errors, 1);
  ASSERT_TRUE(view_->last_swallowed_error);
  EXPECT_TRUE(view_->last_swallowed_error->IsRuntime(kMalformed));
}

TEST_F(RenderedDocumentViewTest, AViewDestroyedWhileTwoPagesRenderEndsItsBusyState) {
  OpenDocument(Pages(6));
  TaskEvent hold(Engine(), true);
  renderer_.hold = &hold;
  MakeView();
  {
    SemaphoreLock lock(view_->ViewLock());
    State().view.params.layout_mode = kLayoutFacing;
    State().view.layout_dirty = true;
    State().view.params_changed = true;
  }
  view_->Wake();
  host_.FireTimersUntil([&] { return State().render_jobs.counts.rendering == 2; });
  EXPECT_TRUE(host_.busy_cursor);
  view_.reset();
  EXPECT_EQ(Session().busy_count, 0);
  EXPECT_FALSE(host_.busy_cursor);
  EXPECT_TRUE(Engine().Scheduler().OnlyMainTaskRunnable());
}

TEST_F(RenderedDocumentViewTest, TheFirstPageIsTheLinearizedPClampedIntoTheDocument) {
  if (!ToolAvailable("qpdf")) GTEST_SKIP() << "qpdf is missing";
  ScratchDirectory scratch;
  const std::string plain = scratch.Path() + "/plain.pdf";
  {
    FILE* file = std::fopen(plain.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string bytes = Pages(3);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  const std::string linear = scratch.Path() + "/linear.pdf";
  ASSERT_EQ(RunCommand("qpdf --linearize " + ShellQuote(plain) + " " + ShellQuote(linear) +
                       "; echo $?").output,
            "0\n");
  const std::string linearized = RunCommand("cat " + ShellQuote(linear)).output;
  // The first page as the linearization dictionary names it: "/P n" written into the
  // dictionary and as many bytes taken from the padding after it, so that every offset and
  // the dictionary's length stay right.
  const size_t end = linearized.find(">>", linearized.find("/Linearized"));
  const size_t padding = linearized.find("endobj\n", end) + 7;
  ASSERT_EQ(linearized.substr(padding, 5), "     ");
  for (const auto& [digit, page] : std::vector<std::pair<char, int32_t>>{{'0', 0}, {'2', 2}, {'7', 2}}) {
    std::string bytes = linearized;
    bytes.erase(padding, 5);
    bytes.insert(end, std::string("/P ") + digit + " ");
    OpenDocument(bytes);
    ASSERT_TRUE(document_->Pdf()->IsLinearized());
    MakeView();
    EXPECT_EQ(State().view.params.position.page, page) << digit;
    Settle();
    EXPECT_EQ(State().Layout().current_page, page) << digit;
    view_.reset();
    document_.reset();
  }
}

TEST_F(RenderedDocumentViewTest, AFailingOpenActionLeavesTheFirstLayout) {
  OpenDocument(Pages(3, "/OpenAction [4 0 R /Fit]"));
  static int followed;
  followed = 0;
  Session().follow_open_action = [](ViewerSession&, DocumentView&, const PdfObject& action) {
    ++followed;
    ThrowRuntimeError(action.Context(), kMalformed);
  };
  MakeView();
  Settle();
  EXPECT_EQ(followed, 1);
  EXPECT_EQ(State().Layout().current_page, 0);
  ExpectPagesShown();
  Session().follow_open_action = nullptr;
}

// Every page reflows to the same known height.
class FixedHeightReflow final : public LayoutReflowSource {
 public:
  ReflowedHeight GetReflowedHeight(const ReflowPlacement&, bool) override {
    return {ReflowedHeight::State::kKnown, height};
  }
  Fixed height = 500 << 16;
};

TEST_F(RenderedDocumentViewTest, AReflowedPageOfAnotherHeightLaysTheViewOutAgain) {
  OpenDocument(Pages(3));
  FixedHeightReflow reflow;
  MakeView(&reflow);
  ChangeParams([](ViewParams& params) { params.layout_mode = kLayoutReflowContinuous; });
  const std::optional<ReflowPlacement> placement = State().Layout().SlotPlacement(0);
  ASSERT_TRUE(placement);
  // The height the slot was laid out with: the slot becomes exact, nothing more.
  {
    SemaphoreLock lock(view_->ViewLock());
    State().Layout().SlotAt(0, 0).provisional = true;
    State().InvalidatePageSlot(*placement, reflow.height);
    EXPECT_FALSE(State().Layout().SlotAt(0, 0).provisional);
    EXPECT_FALSE(State().view.layout_dirty);
    EXPECT_FALSE(view_->Queue().IsRunning());
    // Another height: the view is laid out again, in full.
    State().InvalidatePageSlot(*placement, reflow.height + (100 << 16));
    EXPECT_TRUE(State().view.layout_dirty);
    EXPECT_TRUE(State().view.params_changed);
    EXPECT_TRUE(view_->Queue().IsRunning());
  }
  Settle();
  EXPECT_FALSE(State().view.layout_dirty);
}

TEST_F(RenderedDocumentViewTest, APageZoomedAwayFromItsRenderIsCancelledAndRenderedAgain) {
  OpenDocument(Pages(2));
  TaskEvent hold(Engine(), true);
  renderer_.hold = &hold;
  MakeView();
  host_.FireTimersUntil([&] { return State().render_jobs.counts.rendering == 1; });
  const PageViewHandle page_view = State().grid.Lookup(0);
  ASSERT_TRUE(page_view);
  ASSERT_NE(page_view->RenderingTask(), nullptr);
  EXPECT_EQ(renderer_.renders[0], 1);
  // Twice the size, showing the page's lower right part: what is being drawn no longer
  // covers the page's visible part.
  {
    SemaphoreLock lock(view_->ViewLock());
    ViewParams& params = State().view.params;
    params.zoom_mode = kZoomExplicit;
    params.explicit_scale = 2 * State().Layout().scale;
    params.position = ViewPosition{};
    params.position.x = 400 << 16;
    params.position.y = 500 << 16;
    State().view.layout_dirty = true;
    State().view.params_changed = true;
  }
  view_->Wake();
  // The render in progress is cancelled and a new job draws the page for the new view.
  host_.FireTimersUntil([&] { return renderer_.renders[0] == 2; });
  EXPECT_EQ(State().render_jobs.counts.rendering, 1);
  EXPECT_FALSE(page_view->HasSurface());
  hold.Set();
  Settle();
  EXPECT_EQ(page_view->State(), kPageViewDone);
  EXPECT_TRUE(page_view->HasSurface());
  EXPECT_EQ(view_->BusyCount(), 0);
}

TEST_F(RenderedDocumentViewTest, PopupsReadTheView) {
  OpenDocument(Pages(3));
  MakeView();
  Settle();
  const ViewMenuFacts facts = view_->MenuFacts();
  EXPECT_EQ(facts.current_page, 0);
  EXPECT_EQ(facts.layout_mode, kLayoutSinglePage);
  EXPECT_EQ(facts.zoom_mode, kZoomFitPage);
  EXPECT_TRUE(facts.can_go_to_next_page);
  EXPECT_FALSE(facts.can_go_to_previous_page);
}

}  // namespace
}  // namespace scryva::testing
