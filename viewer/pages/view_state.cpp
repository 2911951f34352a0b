#include "viewer/pages/view_state.h"

#include <algorithm>

#include "pdf/objects/pdf_document.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task_scheduler.h"
#include "runtime/try_frame.h"
#include "viewer/document/page_table.h"
#include "viewer/document/viewer_document.h"
#include "viewer/layout/render_key.h"
#include "viewer/pages/viewer_reflow_source.h"
#include "viewer/session/viewer_session.h"

namespace scryva {
namespace {

// The page's visible part in the orientation its renders are made in.
IntRect TurnedVisiblePart(const PageLayout& layout, int64_t page) {
  return RotateRectQuarterTurn(layout.view_transform.angle, layout.VisibleSlotPart(page, nullptr));
}

bool SamePlacement(const RenderKey& a, const RenderKey& b) { return a.placement == b.placement; }

}  // namespace

ViewPosition InitialViewPosition(ViewerDocument& document) {
  ViewPosition position;
  position.kind = ViewPosition::kCellOffset;
  position.window_x = 6;
  position.window_y = 6;
  PdfDocument* pdf = document.Pdf();
  if (pdf != nullptr && pdf->IsLinearized()) {
    const int32_t first = pdf->LinearizationDictionary()->GetIntOr("P", 0);
    const int32_t last = std::max(document.PageCount() - 1, 0);
    position.page = std::clamp(first, 0, last);
  }
  return position;
}

ViewState::ViewState(EngineContext& ctx, ViewerDocument& document, ViewStateOwner* owner,
                     PageSlotRenderer& renderer, LayoutReflowSource* reflow,
                     int32_t window_width, int32_t window_height, int32_t horizontal_bar_mode,
                     int32_t horizontal_bar_height, int32_t vertical_bar_mode,
                     int32_t vertical_bar_width)
    : view(ctx,
           MakeViewParams(window_width, window_height, horizontal_bar_mode,
                          horizontal_bar_height, vertical_bar_mode, vertical_bar_width,
                          InitialViewPosition(document)),
           document.PageCount()),
      grid(ctx),
      render_jobs(ctx, grid, renderer),
      ctx_(ctx),
      document_(document),
      owner_(owner),
      reflow_(reflow) {
  // The program's views reflow from the document itself; a view given a source uses that.
  ViewerSession* session = document.Session();
  if (reflow_ == nullptr && session != nullptr && session->reflow_from_document &&
      document.Pdf() != nullptr) {
    own_reflow_ = MakeAccounted<ViewerReflowSource>(ctx, document);
    reflow_ = own_reflow_.get();
    reflowed_pages = own_reflow_.get();
  }
  UpdateLayout(false);
}

ViewState::~ViewState() {
  // A job draws a page view of the grid through this state: it goes first.
  render_jobs.DestroyJobs();
  PageViewGrid none(ctx_);
  grid.Swap(none);
}

PageTable& ViewState::Table() const { return *document_.Pages(); }

bool ViewState::IsPageAvailable(int32_t page) {
  return Table().Admission().admitted.Contains(page);
}

void ViewState::SetBusyCount(bool defer, int32_t rendering) {
  if (owner_ != nullptr) owner_->SetBusyCount(defer, rendering);
}

void ViewState::UpdateLayout(bool refresh) {
  if (view.UpdateLayout(Table(), reflow_, refresh)) grid_dirty = true;
}

void ViewState::Update() {
  UpdateLayout(false);
  if (!grid_dirty) return;
  ArenaCheckpoint checkpoint(ctx_.CurrentTask().TransientArena());
  RequestVisiblePages();
  RebuildGrid();
  const PixelSize extent = Layout().PixelExtent();
  dirty_rect = {0, 0, extent.width, extent.height};
  grid.ForEachPageView([&](PageView& page_view) { RefreshState(page_view); });
  const PageViewOwner::Counts& counts = render_jobs.counts;
  const int32_t add = RenderJobsToAdd(counts.rendering, counts.waiting);
  if (add > 0) render_jobs.SetJobCount(counts.rendering + add);
  if (counts.waiting + counts.rendering == 0) FlushDirtyRect();
  grid_dirty = false;
  if (owner_ != nullptr) owner_->LayoutShown();
}

void ViewState::RequestVisiblePages() {
  // The pages still missing become pending: a source that loads progressively fetches them
  // and admits them as their data arrives.
  const PageLayout& layout = Layout();
  PageAdmission& admission = Table().Admission();
  for (int64_t row = layout.slot_range.y0; row < layout.slot_range.y1; ++row) {
    const int64_t row_first = layout.first_page + row * layout.columns;
    const int64_t first = std::max<int64_t>(0, row_first + layout.slot_range.x0);
    const int64_t end = std::min<int64_t>(layout.page_count, row_first + layout.slot_range.x1);
    if (first >= end) continue;
    const auto first32 = static_cast<int32_t>(first);
    const auto end32 = static_cast<int32_t>(end);
    if (!admission.admitted.ContainsRange(first32, end32)) admission.pending.Insert(first32, end32);
  }
}

void ViewState::RebuildGrid() {
  const PageLayout& layout = Layout();
  const SlotRange& range = layout.slot_range;
  PageViewGrid fresh(ctx_, {layout.first_page, layout.columns, layout.rows},
                     {range.x0, range.y0, range.x1, range.y1});
  for (size_t i = 0; i < fresh.CellCount(); ++i) {
    const int64_t page = fresh.PageOfCell(i);
    PageViewHandle kept = grid.Lookup(page);
    if (kept) {
      fresh.Cell(i) = std::move(kept);
    } else if (page >= 0 && page < layout.page_count) {
      fresh.Cell(i) = MakeCounted<PageView>(ctx_, ctx_, *this, static_cast<int32_t>(page));
    }
  }
  // Page views that lost their cell go with the old grid, unless a job still holds one.
  grid.Swap(fresh);
}

void ViewState::RefreshState(PageView& page_view) {
  const PageLayout& layout = Layout();
  const int32_t page = page_view.PageIndex();
  const std::optional<RenderKey> key = ComputeRenderKey(layout, page);
  const IntRect visible = key ? TurnedVisiblePart(layout, page) : IntRect{};
  // Not laid out, not visible, or not there yet: nothing to draw (a page whose data is
  // missing comes back when it is admitted, which lays the view out again).
  if (!key || RectIsEmpty(visible) || !IsPageAvailable(page)) {
    page_view.SetState(false, kPageViewDone);
    return;
  }
  switch (page_view.State()) {
    case kPageViewRendering:
      if (page_view.key && SamePlacement(*key, *page_view.key)) return;
      break;
    case kPageViewRenderingRelaid:
      if (page_view.key && SamePlacement(*key, *page_view.key) &&
          RenderKeySameOrientation(*key, *page_view.key) &&
          RectContainsRect(page_view.render_area, visible)) {
        return;
      }
      break;
    case kPageViewDone:
      if (page_view.HasSurface() && page_view.surface_key &&
          RenderKeyEqual(*page_view.surface_key, *key) &&
          RectContainsRect(page_view.SurfaceRect(), visible)) {
        return;
      }
      page_view.SetState(false, kPageViewWaiting);
      return;
    default:
      return;
  }
  page_view.SetState(false, kPageViewWaiting);
}

void ViewState::AddDirtyRect(const IntRect& rect) { dirty_rect = UnionRect(dirty_rect, rect); }

void ViewState::FlushDirtyRect() {
  if (RectIsEmpty(dirty_rect) || posting_count != 0) return;
  // Emptied first: what other tasks add while the repaint runs on the main task waits for
  // the next flush. A repaint that fails keeps its area for that flush too.
  const IntRect rect = dirty_rect;
  dirty_rect = {};
  if (owner_ == nullptr) return;
  const std::optional<ErrorRecord> error = TryRun(ctx_, [&] { owner_->RepaintRect(rect); });
  if (error) {
    AddDirtyRect(rect);
    ThrowError(ctx_, *error);
  }
}

void ViewState::ShowPageUnreflowed(int32_t page) {
  Table().SetPageNotReflowable(page);
  view.layout_dirty = true;
  view.params_changed = true;
  if (owner_ != nullptr) owner_->RequestAttention();
}

void ViewState::InvalidatePageSlot(const ReflowPlacement& key, Fixed height) {
  if (!Layout().ReflowHeightChanged(key, height)) return;
  view.layout_dirty = true;
  view.params_changed = true;
  if (owner_ != nullptr) owner_->RequestAttention();
}

}  // namespace scryva
