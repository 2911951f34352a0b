#include "viewer/navigation/go_to_destination.h"

#include <string_view>

#include "runtime/engine_error.h"
#include "runtime/error_record.h"
#include "viewer/document/page_table.h"
#include "viewer/layout/compute_layout.h"
#include "viewer/layout/page_layout.h"
#include "viewer/navigation/destination_target.h"
#include "viewer/pages/view_state.h"
#include "viewer/view/page_navigation.h"
#include "viewer/view/view_zoom.h"

namespace scryva {
namespace {

// The page-space point shown at the top left of the window: the visible rectangle's corner
// that the page's rotation brings to the top left.
FixedPoint DefaultPoint(ViewState& state, const DestinationTarget& target) {
  PageTable& table = state.Table();
  const PageGeometry g = GetLayoutPageGeometry(table, state.Layout(), target.page, true);
  const int32_t r = static_cast<int32_t>(((int64_t{g.rotate} + table.view_rotation) % 360 + 360) % 360);
  const FixedRect turned = RotateRectQuarterTurn(r, target.visible_page_rect);
  int32_t x = turned.x0;
  int32_t y = turned.y1;
  RotatePointQuarterTurn(InvertQuarterTurn(r), x, y);
  return {x, y};
}

void MarkChanged(ViewState& state) {
  state.view.params_changed = true;
  state.view.layout_dirty = true;
}

// The fit kinds: the zoom mode unless a reflow view keeps its own, then the point at the top
// left of the page's cell.
void GoToFitPoint(ViewState& state, int32_t page, bool reflow, int32_t zoom_mode,
                  const FixedPoint& point) {
  if (!reflow && state.view.params.zoom_mode != zoom_mode) {
    SetZoom(state, zoom_mode, 0);
    MarkChanged(state);
  }
  const FixedPoint clamped = ScrollToPagePoint(state, point, page);
  ViewPosition position;
  position.page = page;
  position.kind = ViewPosition::kPagePoint;
  position.x = clamped.x;
  position.y = clamped.y;
  const PixelPoint origin = state.Layout().PageSlotOrigin(page);
  position.window_x = origin.x;
  position.window_y = origin.y;
  SetPendingPosition(state, position);
}

void GoToFitRect(ViewState& state, const DestinationTarget& target) {
  const FixedRect& v = target.visible_page_rect;
  const FixedRect rect{DestinationParameterOr(target, 0, v.x0), DestinationParameterOr(target, 1, v.y0),
                       DestinationParameterOr(target, 2, v.x1), DestinationParameterOr(target, 3, v.y1)};
  GoToPage(state, target.page, true);
  state.UpdateLayout(false);
  const PageLayout& layout = state.Layout();
  if (!layout.IsPageVisible(target.page)) return;
  ZoomToRect(state, layout.view_transform.MapRect(layout.PageRectToLayout(target.page, rect)));
}

}  // namespace

void GoToDestination(ViewState& state, const DestinationTarget& target) {
  EngineContext& ctx = state.Context();
  PageTable& table = state.Table();
  if (target.page < 0 || target.page >= table.PageCount()) {
    ThrowError(ctx, ErrorRecord{kViewerDomain, 1, 1});
  }
  table.LoadPageGeometry(target.page);

  state.UpdateLayout(false);
  ViewParams& params = state.view.params;
  const bool reflow = IsReflowLayoutMode(state.Layout().params.layout_mode);
  const int32_t layout_mode = params.layout_mode;
  const int32_t zoom_mode = params.zoom_mode;
  const Fixed scale = params.explicit_scale;
  if (reflow) {
    if (params.layout_mode != kLayoutSinglePage) {
      params.layout_mode = kLayoutSinglePage;
      MarkChanged(state);
    }
    SetZoom(state, kZoomExplicit, kFixedOne);
    state.UpdateLayout(false);
  }

  const FixedPoint d = DefaultPoint(state, target);
  const std::string_view kind = target.KindName();
  bool moved = true;
  if (kind == "XYZ") {
    const FixedPoint point{DestinationParameterOr(target, 0, d.x),
                           DestinationParameterOr(target, 1, d.y)};
    if (target.present[2] && target.values[2] != 0 && !reflow) {
      SetZoom(state, kZoomExplicit, target.values[2]);
    }
    const FixedPoint clamped = ScrollToPagePoint(state, point, target.page);
    ViewPosition position;
    position.page = target.page;
    position.kind = ViewPosition::kPagePoint;
    position.x = clamped.x;
    position.y = clamped.y;
    SetPendingPosition(state, position);
  } else if (kind == "Fit" || kind == "FitB" || kind == "FitV" || kind == "FitBV") {
    GoToFitPoint(state, target.page, reflow, kZoomFitPage, d);
  } else if (kind == "FitH" || kind == "FitBH") {
    GoToFitPoint(state, target.page, reflow, kZoomFitWidth,
                 {d.x, DestinationParameterOr(target, 0, d.y)});
  } else if (kind == "FitR") {
    GoToFitRect(state, target);
    moved = false;
  } else {
    moved = false;
  }
  if (moved) MarkChanged(state);

  if (reflow) {
    ReadingAnchor anchor;
    CaptureReadingAnchor(anchor, state, kAnchorText);
    if (params.layout_mode != layout_mode) {
      params.layout_mode = layout_mode;
      MarkChanged(state);
    }
    SetZoom(state, zoom_mode, scale);
    RestoreReadingAnchor(anchor, state);
    ClearNavigationState(anchor);
  }
  state.Update();
}

void GoToDestinationArray(ViewState& state, const PdfObject& array, int32_t default_page) {
  DestinationTarget target(state.Context());
  ParseDestinationArray(state, array, default_page, target);
  GoToDestination(state, target);
}

}  // namespace scryva
