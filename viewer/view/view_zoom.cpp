#include "viewer/view/view_zoom.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "document/selection/selection_path.h"
#include "raster/packed_path.h"
#include "runtime/accounted_memory.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/fixed_matrix.h"
#include "runtime/try_frame.h"
#include "viewer/document/page_table.h"
#include "viewer/document/viewer_text_source.h"
#include "viewer/layout/layout_arithmetic.h"
#include "viewer/pages/view_state.h"
#include "viewer/paint/highlight_overlay.h"
#include "viewer/paint/text_range_location.h"
#include "viewer/view/page_navigation.h"

namespace scryva {
namespace {

PixelPoint HalfExtent(const PageLayout& layout) {
  const PixelSize extent = layout.PixelExtent();
  return {extent.width / 2, extent.height / 2};
}

// The scale that makes `length` layout units fill `client` pixels at the current `scale`,
// in 64 bits and saturated: a wide client at a large scale overflows 32 bits.
Fixed ScaleToFill(int32_t client, Fixed scale, int64_t length) {
  const int64_t quotient = int64_t{client} * scale / length;
  return static_cast<Fixed>(std::clamp<int64_t>(quotient, 0, std::numeric_limits<Fixed>::max()));
}

// Where a page point shows in the window now; nothing when its page is not laid out.
std::optional<PixelPoint> ShownAt(const PageLayout& layout, const ViewPosition& point) {
  if (layout.slots.IsEmpty() || !layout.IsPageVisible(point.page)) return std::nullopt;
  return layout.LayoutPointToWindow(layout.PagePointToLayout(point.page, {point.x, point.y}));
}

// The page point at the window's centre. Straight after a zoom it is the point that zoom
// kept, while the view shows it where the zoom left it (the layout's own coordinates may
// shift meanwhile, as the sizes of pages above become known): captured afresh, the centre
// would be rounded to a pixel of each step's scale, and steps of Zoom In would drift away from
// where one zoom to the same scale ends. A turn also takes the point the last turn kept, which
// may stand off the centre (a page fitted to the window's width cannot scroll across), so
// that four turns end where they began; a zoom keeps what the centre shows then.
ViewPosition CentrePoint(ViewState& state, bool for_turn) {
  state.UpdateLayout(false);
  const PageLayout& layout = state.Layout();
  const std::optional<ZoomCentre>& last = state.zoom_centre;
  if (last && (for_turn || !last->by_turn) && last->scale == layout.scale &&
      ShownAt(layout, last->point) == last->shown) {
    return last->point;
  }
  return CapturePosition(state, HalfExtent(layout));
}

// Remembers the point a zoom or a turn keeps at the centre, with where the step shows it.
void KeepCentre(ViewState& state, const ViewPosition& point, bool by_turn) {
  state.UpdateLayout(false);
  const std::optional<PixelPoint> shown = ShownAt(state.Layout(), point);
  if (!shown) return;
  state.zoom_centre = ZoomCentre{point, *shown, state.Layout().scale, by_turn};
}

// Zoom by `factor` around the window centre.
void ZoomAroundCentre(ViewState& state, Fixed scale) {
  const PageLayout& layout = state.Layout();
  const WidePoint centre = CentreOfWideRect(layout.view_transform.MapRect(layout.view_rect));
  const int32_t page = layout.PageAtViewPoint(centre);
  const bool text = layout.IsReflowedSlot(page);
  ReadingAnchor anchor;
  CaptureReadingAnchor(anchor, state, text ? kAnchorText : 0);
  const ViewPosition point = CentrePoint(state, false);
  state.zoom_centre.reset();
  SetPendingPosition(state, point);
  SetZoom(state, kZoomExplicit, scale);
  RestoreReadingAnchor(anchor, state);
  ClearNavigationState(anchor);
  // On a reflowed page the text, not the point, keeps its place.
  if (!text) KeepCentre(state, point, false);
}

// A turn keeps the page point at the window's centre (straight after a zoom or a turn, the
// point that step kept).
void RotateKeepingCentre(ViewState& state, bool right) {
  const ViewPosition kept = CentrePoint(state, true);
  state.zoom_centre.reset();
  if (right) {
    state.Table().RotateRight();
  } else {
    state.Table().RotateLeft();
  }
  SetPendingPosition(state, kept);
  // The pages' shapes changed: no quick move of the old layout serves.
  state.view.params_changed = true;
  KeepCentre(state, kept, true);
}

// The centre of a range's outline on the page it starts on (halves toward zero); nothing when
// it has no outline there.
std::optional<FixedPoint> RangeOutlineCentre(ViewState& state, const TextRange& range) {
  const int32_t page = range.start.PageIndex();
  EngineContext& ctx = state.Context();
  AccountedPtr<SelectionPath> path = MakeAccounted<SelectionPath>(ctx, ctx);
  const ReflowedPageHandle reflowed = GetPageReflowLayout(state, page);
  CaptureRangeOutline(state.Document(), page, range, ReflowPositions(reflowed), path);
  const FixedRect b = PackedPathBounds(path->points.begin(), path->points.end());
  if (b.x0 > b.x1 || b.y0 > b.y1) return std::nullopt;
  return FixedPoint{static_cast<Fixed>((int64_t{b.x0} + b.x1) / 2),
                    static_cast<Fixed>((int64_t{b.y0} + b.y1) / 2)};
}

// The page is laid out to be shown reflowed (its height may not be known yet).
bool ShownReflowed(const PageLayout& layout, int32_t page) {
  return !layout.slots.IsEmpty() && layout.IsPageVisible(page) &&
         layout.SlotOfPage(page).placement.has_value();
}

// The text of `window` (window orientation) in reading order, from the top of the first
// page shown in it: its top edge may cross the margin below a page that is not shown, whose
// text would be found there. Pages follow each other down the layout's y, which a turned
// view shows across the window: the corners are the layout frame's, seen in the window.
std::optional<TextRange> FirstShownText(ViewState& state, const WideRect& window) {
  const PageLayout& layout = state.Layout();
  const ViewTransform& turn = layout.view_transform;
  WideRect frame = turn.UnmapRect(window);
  const int32_t page = layout.first_visible_page;
  if (!layout.slots.IsEmpty() && layout.IsPageVisible(page)) {
    const WideRect shown = IntersectRect64(layout.PageRect(page), frame);
    if (!IsEmptyRect64(shown)) frame.y0 = shown.y0;
  }
  return LocateRangeBetweenViewPoints(state, turn.MapPoint({frame.x0, frame.y0}),
                                      turn.MapPoint({frame.x1, frame.y1}), kSelectTouching);
}

// The first page shown in `window` (window orientation), up to page `last`, whose top-left
// corner (its cell offset (0, 0)) lies in the window, as the position that keeps that corner
// at its window point.
std::optional<ViewPosition> ShownPageStart(const PageLayout& layout, const WideRect& window,
                                           int32_t last) {
  if (layout.slots.IsEmpty()) return std::nullopt;
  for (int32_t page = std::max(layout.first_visible_page, 0); page <= last; ++page) {
    if (!layout.IsPageVisible(page)) continue;
    const WideRect rect = layout.PageRect(page);
    if (IsEmptyRect64(IntersectRect64(layout.view_transform.MapRect(rect), window))) continue;
    const PixelPoint origin = layout.PageSlotOrigin(page);
    const WidePoint corner{rect.x0 - origin.x, rect.y0 - origin.y};
    // Down the layout's y, which a turned view shows across the window.
    const WideRect frame = layout.view_transform.UnmapRect(window);
    if (corner.y < frame.y0 || corner.y >= frame.y1) continue;
    ViewPosition position;
    position.page = page;
    position.kind = ViewPosition::kCellOffset;
    const PixelPoint at = layout.LayoutPointToWindow(corner);
    position.window_x = at.x;
    position.window_y = at.y;
    return position;
  }
  return std::nullopt;
}

// The page whose cell holds a layout point; the page that represents the view when that cell
// has none. A point is kept in the space of the page it is on: in another page's space it
// would lie beyond that page's edge, and a quarter turn, which turns each page about itself,
// would carry it around that page instead of keeping it where the reader was.
int32_t PageHoldingPoint(const PageLayout& layout, const WidePoint& p) {
  const int64_t page = int64_t{layout.first_page} +
                       int64_t{layout.LayoutRowAt(p.y)} * layout.columns +
                       layout.LayoutColumnAt(p.x);
  if (page < layout.page_count && layout.IsPageVisible(page)) return static_cast<int32_t>(page);
  return layout.ReferencePage(layout.view_rect);
}

}  // namespace

void SetZoom(ViewState& state, int32_t zoom_mode, Fixed scale) {
  ViewParams& params = state.view.params;
  const bool changed = zoom_mode != params.zoom_mode ||
                       (zoom_mode == kZoomExplicit && scale != params.explicit_scale);
  params.zoom_mode = zoom_mode;
  params.explicit_scale = scale;
  if (changed) state.view.layout_dirty = true;
}

ViewPosition CapturePosition(ViewState& state, const PixelPoint& window) {
  state.UpdateLayout(false);
  const PageLayout& layout = state.Layout();
  if (layout.slots.IsEmpty()) return state.view.params.position;
  const WidePoint p = layout.WindowPointToLayout(window);
  const int32_t page = PageHoldingPoint(layout, p);
  const WideRect r = layout.PageRect(page);
  const std::optional<FixedMatrix> inverse = InvertMatrix(layout.SlotOfPage(page).matrix);
  if (!inverse) ThrowRuntimeError(state.Context(), kMalformed);
  const FixedPoint offset{LowWordFixed(p.x - r.x0), LowWordFixed(p.y - r.y0)};
  ViewPosition position;
  position.page = page;
  position.kind = ViewPosition::kPagePoint;
  const FixedPoint q = TransformPoint(*inverse, offset);
  position.x = q.x;
  position.y = q.y;
  position.window_x = window.x;
  position.window_y = window.y;
  return position;
}

ViewPosition PositionAtPagePoint(ViewState& state, int32_t page, const FixedPoint& point) {
  state.UpdateLayout(false);
  const PageLayout& layout = state.Layout();
  ViewPosition position;
  position.page = page;
  position.kind = ViewPosition::kPagePoint;
  position.x = point.x;
  position.y = point.y;
  if (!layout.IsPageVisible(page)) return position;
  // Rounded as the layout rounds a page point when it places the view: rounding up instead
  // would move the view a pixel along whenever the point falls in the lower half of a pixel.
  const PixelPoint window = layout.LayoutPointToWindow(layout.PagePointToLayout(page, point));
  position.window_x = window.x;
  position.window_y = window.y;
  return position;
}

void CaptureReadingAnchor(ReadingAnchor& anchor, ViewState& state, int32_t flags) {
  anchor.text.reset();
  anchor.position = ViewPosition{};
  anchor.position.kind = ViewPosition::kPagePoint;
  anchor.flags = flags;
  state.UpdateLayout(false);
  const PageLayout& layout = state.Layout();
  FillReadingAnchor(anchor, state, layout.view_transform.MapRect(layout.view_rect));
}

void FillReadingAnchor(ReadingAnchor& anchor, ViewState& state, const WideRect& window) {
  state.UpdateLayout(false);
  if ((anchor.flags & kAnchorText) != 0) {
    EngineContext& ctx = state.Context();
    // Text that cannot be found leaves the anchor as it was: the position the operation made
    // pending keeps the place.
    const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
      anchor.text = FirstShownText(state, window);
      if (!anchor.text) return;
      const int32_t page = anchor.text->start.PageIndex();
      if (!state.Layout().IsPageVisible(page)) return;
      // The first character read is the anchor: the range shrinks to its start.
      anchor.text->end = anchor.text->start;
      const std::optional<FixedPoint> centre = RangeOutlineCentre(state, *anchor.text);
      if (centre) anchor.position = PositionAtPagePoint(state, page, *centre);
    });
    if (error && error->IsRuntime(kCancelled)) ThrowError(ctx, *error);
  }
  if ((anchor.flags & kAnchorPageStart) == 0) return;
  // A page without text before the first text shown (or with none at all) starts the
  // reader's place as well as one whose first text it is.
  const PageLayout& layout = state.Layout();
  const int32_t text_page = anchor.text ? anchor.text->start.PageIndex() : -1;
  const int32_t last = layout.IsPageVisible(text_page) ? text_page : layout.last_visible_page;
  anchor.page_start = ShownPageStart(layout, window, last);
  anchor.page_start_reflowed = anchor.page_start && ShownReflowed(layout, anchor.page_start->page);
}

void RestoreReadingAnchor(ReadingAnchor& anchor, ViewState& state) {
  const bool text = (anchor.flags & kAnchorText) != 0 && anchor.text.has_value();
  state.UpdateLayout(text);
  // The anchored text, wherever the new layout put it, goes back to the window point it had.
  const std::optional<FixedPoint> centre =
      text ? RangeOutlineCentre(state, *anchor.text) : std::nullopt;
  if (centre) {
    anchor.position.page = anchor.text->start.PageIndex();
    anchor.position.x = centre->x;
    anchor.position.y = centre->y;
    SetPendingPosition(state, anchor.position);
    state.view.layout_dirty = true;
  }
  if (!anchor.page_start) return;
  // A reflowed page shows its first text at its top, a printed page below its margin: when
  // the page that starts in the window is reflowed before or after the change, its start,
  // not its text, keeps the place (else the page before it would come into view above). So
  // it does when the text lies on a later page: the page at the top shows none.
  const int32_t page = anchor.page_start->page;
  if (centre && !anchor.page_start_reflowed && anchor.text->start.PageIndex() == page) {
    state.UpdateLayout(true);
    if (!ShownReflowed(state.Layout(), page)) return;
  }
  SetPendingPosition(state, *anchor.page_start);
}

void ClearNavigationState(ReadingAnchor& anchor) {
  anchor.position.horizontal_fractions.reset();
  anchor.position.vertical_fractions.reset();
  anchor.text.reset();
  anchor.page_start.reset();
  anchor.page_start_reflowed = false;
}

void ZoomIn(ViewState& state) {
  state.UpdateLayout(false);
  const Fixed scale = state.Layout().scale;
  if (scale >= kLargestZoomInScale) return;
  ZoomAroundCentre(state, FixedMulSaturated(scale, kZoomStep));
}

void ZoomOut(ViewState& state) {
  state.UpdateLayout(false);
  const Fixed scale = state.Layout().scale;
  if (scale <= kSmallestZoomOutScale) return;
  ZoomAroundCentre(state, FixedDiv(scale, kZoomStep));
}

void SetZoomMode(ViewState& state, int32_t zoom_mode, Fixed scale) {
  const ViewPosition point = CentrePoint(state, false);
  state.zoom_centre.reset();
  SetPendingPosition(state, point);
  SetZoom(state, zoom_mode, scale);
  KeepCentre(state, point, false);
}

void ZoomToRect(ViewState& state, const WideRect& rect) {
  state.UpdateLayout(false);
  const PageLayout& layout = state.Layout();
  if (layout.slots.IsEmpty()) return;
  const WideRect z = NormalizeWideRect(rect);
  ViewPosition position;
  position.kind = ViewPosition::kPagePoint;
  FixedPoint point;
  layout.ClampPointToSlots(layout.view_transform.UnmapPoint(CentreOfWideRect(z)), position.page,
                           point);
  position.x = point.x;
  position.y = point.y;
  // On a reflowed page the text at the rectangle's top-left is what the reader zoomed to:
  // the new scale reflows the page, and the text, not the page point, keeps its place.
  ReadingAnchor anchor;
  const bool reflowed = layout.IsReflowedSlot(position.page);
  if (reflowed) {
    anchor.flags = kAnchorText;
    FillReadingAnchor(anchor, state, z);
  }
  const PixelSize client = ClientSizeLessBars(state.Layout());
  position.window_x = client.width / 2;
  position.window_y = client.height / 2;
  const Fixed old_scale = state.Layout().scale;
  const uint64_t width = static_cast<uint64_t>(z.x1) - static_cast<uint64_t>(z.x0);
  const uint64_t height = static_cast<uint64_t>(z.y1) - static_cast<uint64_t>(z.y0);
  Fixed scale = 0;
  if (width != 0 && height != 0) {
    constexpr uint64_t kLargest = std::numeric_limits<int32_t>::max();
    if (width > kLargest || height > kLargest) ThrowRuntimeError(state.Context(), kOutOfRange);
    scale = std::min(ScaleToFill(client.width, old_scale, static_cast<int64_t>(width)),
                     ScaleToFill(client.height, old_scale, static_cast<int64_t>(height)));
  } else {
    scale = FixedMulSaturated(old_scale, kZoomStep);
  }
  SetZoom(state, kZoomExplicit, scale);
  // Text that could not be found leaves the rectangle's centre to keep the place.
  SetPendingPosition(state, position);
  if (reflowed) RestoreReadingAnchor(anchor, state);
  ClearNavigationState(anchor);
}

void RotateLeft(ViewState& state) { RotateKeepingCentre(state, false); }

void RotateRight(ViewState& state) { RotateKeepingCentre(state, true); }

void SetLayoutMode(ViewState& state, int32_t layout_mode) {
  state.UpdateLayout(false);
  const int32_t applied = state.Layout().params.layout_mode;
  const bool entering_reflow = IsReflowLayoutMode(layout_mode) && !IsReflowLayoutMode(applied);
  const bool leaving_reflow = !IsReflowLayoutMode(layout_mode) && IsReflowLayoutMode(applied);
  // Between pages as printed and reflowed pages the text moves and the pages' margins come and
  // go: the first text shown, or the page that starts in the window, keeps the place.
  ReadingAnchor anchor;
  CaptureReadingAnchor(anchor, state,
                       entering_reflow || leaving_reflow ? kAnchorText | kAnchorPageStart : 0);
  // Between pages as printed the page point at the window's centre keeps the place: what was
  // shown, not the scroll last asked for (a Page Down or a drag since moved the view).
  if (!entering_reflow && !leaving_reflow) {
    SetPendingPosition(state, CapturePosition(state, HalfExtent(state.Layout())));
  }
  if (entering_reflow) {
    // Reflow sizes the text on its own; the pages' zoom comes back when reflow is left.
    state.zoom_before_reflow =
        ZoomChoice{state.view.params.zoom_mode, state.view.params.explicit_scale};
    SetZoom(state, kZoomExplicit, std::max(state.Layout().scale, kSmallestReflowScale));
  } else if (leaving_reflow && state.zoom_before_reflow) {
    SetZoom(state, state.zoom_before_reflow->zoom_mode, state.zoom_before_reflow->explicit_scale);
    state.zoom_before_reflow.reset();
  }
  if (layout_mode != state.view.params.layout_mode) {
    state.view.params.layout_mode = layout_mode;
    state.view.layout_dirty = true;
  }
  state.UpdateLayout(false);
  RestoreReadingAnchor(anchor, state);
  ClearNavigationState(anchor);
}

void ResizeKeepingAnchor(ViewState& state, int32_t width, int32_t height) {
  ReadingAnchor anchor;
  // In reflow a page whose start shows keeps it where it is: its text's place is only as
  // exact as the text's outline, and a pixel off brings the page before it into view.
  CaptureReadingAnchor(
      anchor, state,
      IsReflowLayoutMode(state.Layout().params.layout_mode) ? kAnchorText | kAnchorPageStart : 0);
  state.view.params.window_width = width;
  state.view.params.window_height = height;
  state.view.layout_dirty = true;
  state.view.params_changed = true;
  RestoreReadingAnchor(anchor, state);
  ClearNavigationState(anchor);
}

int32_t ToggledZoomRectanglePenMode(int32_t pen_mode) { return pen_mode == 2 ? 0 : 2; }

}  // namespace scryva
