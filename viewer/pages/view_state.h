#pragma once
// What a document view shows: the parameters the user asked for and the layout computed from
// them, the page views of the visible cells, the render jobs that draw them, and the window
// area still to be repainted. The view's task brings it up to date (Update) after every
// change.

#include <cstdint>
#include <optional>

#include "runtime/accounted_memory.h"
#include "runtime/fixed_rect.h"
#include "viewer/layout/view_layout.h"
#include "viewer/pages/page_separator.h"
#include "viewer/pages/page_view.h"
#include "viewer/pages/page_view_grid.h"
#include "viewer/pages/render_job_pool.h"

namespace scryva {

class EngineContext;
class LayoutReflowSource;
class ViewerReflowSource;
class PageSlotRenderer;
class PageTable;
class ViewerDocument;

// What the view state asks of the document view that owns it.
class ViewStateOwner {
 public:
  // The number of page views rendering changed (`defer`: not on the view's own task).
  virtual void SetBusyCount(bool defer, int32_t rendering) = 0;
  // Repaints a window rectangle from the page views' surfaces, on the main task.
  virtual void RepaintRect(const IntRect& rect) = 0;
  // Wakes the view's task for a relayout.
  virtual void RequestAttention() = 0;
  // After every rebuilt grid: scroll bars, page number and zoom.
  virtual void LayoutShown() = 0;

 protected:
  ~ViewStateOwner() = default;
};

// A zoom as the user asks for it: a zoom mode and, in the explicit mode, its scale.
struct ZoomChoice {
  int32_t zoom_mode = kZoomFitPage;
  Fixed explicit_scale = kFixedOne;
};

// The page point a zoom or a quarter turn kept at the window's centre, the window pixel where
// the step left it (off the centre where the view could not scroll so far), the scale and
// whether a turn kept it.
struct ZoomCentre {
  ViewPosition point;
  PixelPoint shown;
  Fixed scale = 0;
  bool by_turn = false;
};

// The first position of a new view: page "P" of a linearized file's dictionary, clamped into
// the document (a P outside it would show nothing), else page 0; at window pixel (6, 6).
ViewPosition InitialViewPosition(ViewerDocument& document);

class ViewState final : public PageViewOwner {
 public:
  ViewState(EngineContext& ctx, ViewerDocument& document, ViewStateOwner* owner,
            PageSlotRenderer& renderer, LayoutReflowSource* reflow, int32_t window_width,
            int32_t window_height, int32_t horizontal_bar_mode, int32_t horizontal_bar_height,
            int32_t vertical_bar_mode, int32_t vertical_bar_width);
  ViewState(const ViewState&) = delete;
  ViewState& operator=(const ViewState&) = delete;
  // The render jobs go first (they draw page views of the grid), then the grid, then the
  // layout.
  ~ViewState();

  // Lays out when the parameters changed (`refresh`: also when slots rest on estimates,
  // loading what it can); a new layout makes the grid dirty.
  void UpdateLayout(bool refresh);
  // Layout, page views, render jobs and window, when the layout or the grid changed.
  void Update();
  // Decides whether a page view of the grid must be rendered again after a layout change.
  void RefreshState(PageView& view);
  // Sets the first waiting page view to claimed; false when none waits.
  bool ClaimWaitingPage() { return scryva::ClaimWaitingPage(grid); }

  // The window rectangle joins the area still to be repainted.
  void AddDirtyRect(const IntRect& rect);
  // Repaints that area at once, unless a command is being posted (then the posting's end
  // does); it is empty afterwards.
  void FlushDirtyRect();

  // A reflowed page became known: when its height differs from its slot's, the view is laid
  // out again.
  void InvalidatePageSlot(const ReflowPlacement& key, Fixed height);
  // A page found not reflowable: it is shown as in the file from the next layout on.
  void ShowPageUnreflowed(int32_t page);

  // --- PageViewOwner
  Counts& PageViewCounts() override { return render_jobs.counts; }
  void SetBusyCount(bool defer, int32_t rendering) override;
  bool IsPageAvailable(int32_t page) override;

  EngineContext& Context() const { return ctx_; }
  ViewerDocument& Document() const { return document_; }
  PageTable& Table() const;
  PageLayout& Layout() { return view.layout; }
  const PageLayout& Layout() const { return view.layout; }
  ViewStateOwner* Owner() const { return owner_; }

  ViewLayout view;
  // The grid must be rebuilt over the layout's visible cells.
  bool grid_dirty = false;
  PageViewGrid grid;
  // Window pixels still to be repainted.
  IntRect dirty_rect;
  // User-interface commands being posted to the view: no repaint until they are done.
  int32_t posting_count = 0;
  RenderJobPool render_jobs;
  // The dashed lines between reflowed pages, made on first use.
  SeparatorStrips separator_strips;
  // The reflowed pages the slots draw; null when the view does not reflow from its document.
  ViewerReflowSource* reflowed_pages = nullptr;
  // The zoom the printed pages were shown at when the view went into reflow, which sizes its
  // text on its own; leaving reflow shows the pages at it again.
  std::optional<ZoomChoice> zoom_before_reflow;
  // The last zoom around the centre, while the view is where it left it: the next one keeps
  // the same point, so that steps of Zoom In end where one zoom to their scale ends.
  std::optional<ZoomCentre> zoom_centre;

 private:
  void RequestVisiblePages();
  void RebuildGrid();

  EngineContext& ctx_;
  ViewerDocument& document_;
  ViewStateOwner* owner_;
  LayoutReflowSource* reflow_;
  // Destroyed after the render jobs, which draw its pages.
  AccountedPtr<ViewerReflowSource> own_reflow_;
};

}  // namespace scryva
