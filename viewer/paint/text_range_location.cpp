#include "viewer/paint/text_range_location.h"

#include "document/selection/selection_capture.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/task_scheduler.h"
#include "viewer/document/document_text_page_source.h"
#include "viewer/document/viewer_document.h"
#include "viewer/document/viewer_text_source.h"
#include "viewer/layout/page_layout.h"
#include "viewer/pages/view_state.h"
#include "viewer/paint/highlight_overlay.h"

namespace scryva {
namespace {

// `reflowed` keeps the page's position list alive while the request uses it.
SelectionEnd EndOnPage(ViewState& state, int32_t page, const FixedPoint& point,
                       ReflowedPageHandle& reflowed) {
  SelectionEnd end;
  end.page = page;
  end.point = point;
  const PageLayout& layout = state.Layout();
  if (layout.IsPageInGrid(page)) {
    const PageGeometry& box = layout.SlotOfPage(page).geometry;
    end.rotation = box.rotate;
    end.page_box = {box.x0, box.y0, box.x1, box.y1};
  }
  reflowed = GetPageReflowLayout(state, page);
  end.positions = ReflowPositions(reflowed);
  return end;
}

}  // namespace

std::optional<TextRange> LocateRangeBetweenPagePoints(ViewState& state, int32_t page_a,
                                                      const FixedPoint& a, int32_t page_c,
                                                      const FixedPoint& c, int32_t mode) {
  ViewerDocument& document = state.Document();
  if (document.Pdf() == nullptr) return std::nullopt;
  ReflowedPageHandle reflowed_a;
  ReflowedPageHandle reflowed_c;
  const SelectionRequest request = RequestBetweenPoints(EndOnPage(state, page_a, a, reflowed_a),
                                                        EndOnPage(state, page_c, c, reflowed_c));
  EngineContext& ctx = state.Context();
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  DocumentTextPageSource source(*document.Pdf(), document.Caches());
  TextPageContext context(ctx, *document.Pdf(), arena, source);
  return LocateSelectionRange(context, document.PageCount(), request, mode);
}

std::optional<TextRange> LocateRangeBetweenViewPoints(ViewState& state, const WidePoint& first,
                                                      const WidePoint& second, int32_t mode) {
  const PageLayout& layout = state.Layout();
  int32_t page_a = 0;
  int32_t page_c = 0;
  FixedPoint a;
  FixedPoint c;
  layout.ClampPointToSlots(layout.view_transform.UnmapPoint(first), page_a, a);
  layout.ClampPointToSlots(layout.view_transform.UnmapPoint(second), page_c, c);
  return LocateRangeBetweenPagePoints(state, page_a, a, page_c, c, mode);
}

std::optional<TextRange> LocateRangeInViewRect(ViewState& state, const WideRect& r,
                                               int32_t mode) {
  return LocateRangeBetweenViewPoints(state, {r.x0, r.y0}, {r.x1, r.y1}, mode);
}

}  // namespace scryva
