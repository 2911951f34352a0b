#include "viewer/view/pen_gesture.h"

#include "viewer/host/viewer_host.h"
#include "viewer/layout/layout_arithmetic.h"
#include "viewer/paint/zoom_rectangle_overlay.h"
#include "viewer/session/viewer_session.h"
#include "viewer/view/page_navigation.h"
#include "viewer/view/pen_handlers.h"
#include "viewer/view/rendered_document_view.h"
#include "viewer/view/view_command_posting.h"
#include "viewer/view/view_zoom.h"

namespace scryva {
namespace {

constexpr int32_t kPanMode = 0;
constexpr int32_t kZoomRectangleMode = 2;

// The zoom rectangle changes with the window repainted once, after every page has it.
void SetZoomRectangle(RenderedDocumentView& view, const WideRect& rect) {
  ViewState& state = view.State();
  {
    RequestToken token(view);
    ReplaceZoomRectangle(state, rect);
    view.pen.zoom_rect = rect;
  }
  state.FlushDirtyRect();
}

// The drag's way: the side it uncovers is rendered ahead; an axis the pen did not move along
// keeps what it had.
void SetDragLookAhead(RenderedDocumentView& view, const ViewPosition& anchor, int32_t x,
                      int32_t y) {
  const int32_t ahead = view.Session().Host().GetScreenDpi() * 3 / 2;
  LookAheadMargins& margins = view.State().render_jobs.margins;
  if (x > anchor.window_x) {
    margins.left = ahead;
    margins.right = 0;
  } else if (x < anchor.window_x) {
    margins.left = 0;
    margins.right = ahead;
  }
  if (y > anchor.window_y) {
    margins.top = ahead;
    margins.bottom = 0;
  } else if (y < anchor.window_y) {
    margins.top = 0;
    margins.bottom = ahead;
  }
}

// The anchor's page point is shown at window point (x, y) from the next layout on.
void MoveAnchorTo(RenderedDocumentView& view, int32_t x, int32_t y) {
  ViewPosition& anchor = *view.pen.drag_anchor;
  anchor.window_x = x;
  anchor.window_y = y;
  SetPendingPosition(view.State(), anchor);
}

}  // namespace

void PenDown(RenderedDocumentView& view, int32_t mode, int32_t x, int32_t y) {
  // A down whose up never came (the capture went without word): the old drag ends first, or
  // its zoom rectangle would stay on the pages with no gesture left to take it off.
  CancelPenGesture(view);
  PenGesture& pen = view.pen;
  view.pen_down = true;
  pen.moved = false;
  pen.mode = mode;
  pen.down_point = {x, y};
  pen.drag_anchor.reset();
  ViewState& state = view.State();
  state.UpdateLayout(false);
  const PageLayout& layout = state.Layout();
  if (layout.slots.IsEmpty()) return;
  layout.ClampPointToSlots(layout.WindowPointToLayout(pen.down_point), pen.page, pen.page_point);
  if (mode == kZoomRectangleMode) {
    const WidePoint p = layout.WindowPointToViewSpace(pen.down_point);
    SetZoomRectangle(view, {p.x, p.y, p.x, p.y});
  } else if (mode == kPanMode) {
    pen.drag_anchor = CapturePosition(state, pen.down_point);
  }
}

void PenMove(RenderedDocumentView& view, int32_t x, int32_t y) {
  if (!view.pen_down) return;
  PenGesture& pen = view.pen;
  if (x != pen.down_point.x || y != pen.down_point.y) pen.moved = true;
  ViewState& state = view.State();
  if (pen.mode == kZoomRectangleMode) {
    state.UpdateLayout(false);
    const PageLayout& layout = state.Layout();
    if (layout.slots.IsEmpty()) return;
    // From where the down point's page point is now to the pen.
    const WidePoint from =
        layout.view_transform.MapPoint(layout.PagePointToLayout(pen.page, pen.page_point));
    const WidePoint to = layout.WindowPointToViewSpace({x, y});
    SetZoomRectangle(view, NormalizeWideRect({from.x, from.y, to.x, to.y}));
  } else if (pen.mode == kPanMode && pen.drag_anchor) {
    SetDragLookAhead(view, *pen.drag_anchor, x, y);
    MoveAnchorTo(view, x, y);
    state.Update();
  }
}

void PenUp(RenderedDocumentView& view, int32_t x, int32_t y) {
  if (!view.pen_down) return;
  view.pen_down = false;
  PenGesture& pen = view.pen;
  ViewState& state = view.State();
  if (pen.mode == kZoomRectangleMode) {
    const WideRect drawn = pen.zoom_rect;
    SetZoomRectangle(view, {});
    ZoomToRect(state, drawn);
    if (view.default_pen_mode == kZoomRectangleMode) view.default_pen_mode = kPanMode;
  } else if (pen.mode == kPanMode && pen.drag_anchor) {
    if (pen.moved) {
      MoveAnchorTo(view, x, y);
    } else {
      // A tap: the found text is cleared, the view stays.
      state.Document().NotifyObserversTwoPhase();
    }
  }
  pen.drag_anchor.reset();
}

void CancelPenGesture(RenderedDocumentView& view) {
  if (!view.pen_down) return;
  view.pen_down = false;
  if (view.pen.mode == kZoomRectangleMode) SetZoomRectangle(view, {});
  view.pen.drag_anchor.reset();
}

PenHandlers DocumentViewPenHandlers() {
  PenHandlers handlers;
  handlers.down = &PenDown;
  handlers.move = &PenMove;
  handlers.up = &PenUp;
  handlers.cancel = &CancelPenGesture;
  return handlers;
}

}  // namespace scryva
