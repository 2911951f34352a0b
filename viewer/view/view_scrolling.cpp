#include "viewer/view/view_scrolling.h"

#include <algorithm>
#include <limits>

#include "runtime/fixed_matrix.h"
#include "viewer/document/viewer_document.h"
#include "viewer/host/viewer_host.h"
#include "viewer/layout/layout_arithmetic.h"
#include "viewer/pages/view_state.h"
#include "viewer/session/viewer_session.h"
#include "viewer/view/page_navigation.h"

namespace scryva {
namespace {

int32_t ScreenDpi(const ViewState& state) {
  ViewerSession* session = state.Document().Session();
  return session != nullptr ? session->Host().GetScreenDpi() : 96;
}

// Only the direction scrolled towards is rendered ahead.
enum class Direction { kLeft, kUp, kRight, kDown };
void SetLookAhead(ViewState& state, Direction direction) {
  const int32_t ahead = ScreenDpi(state) * 3 / 2;
  LookAheadMargins& margins = state.render_jobs.margins;
  margins = {};
  switch (direction) {
    case Direction::kLeft: margins.left = ahead; break;
    case Direction::kUp: margins.top = ahead; break;
    case Direction::kRight: margins.right = ahead; break;
    case Direction::kDown: margins.bottom = ahead; break;
  }
}

WideRect VisibleInWindow(const PageLayout& layout) {
  return layout.view_transform.MapRect(layout.view_rect);
}

WideRect ExtentInWindow(const PageLayout& layout) {
  return layout.view_transform.MapRect(layout.extent);
}

// A point of the view's pixel area turned into the layout's orientation.
void SetWindowPoint(ViewPosition& position, const PageLayout& layout, int64_t x, int64_t y) {
  const PixelSize extent = layout.PixelExtent();
  const WidePoint turned = RotatePointInExtent({LowWord(x), LowWord(y)},
                                               layout.params.layout_rotation, extent.width,
                                               extent.height);
  position.window_x = LowWord(turned.x);
  position.window_y = LowWord(turned.y);
}

// The origin that a position of page n's cell is measured from, as the layout reads it back:
// the page's top-left corner less its margins. A page centred in a cell wider (or higher) than
// it lies further in than the cell's own corner, and measuring from that corner would move the
// view by the difference at every scroll.
// A page that is not laid out has only its (estimated) cell.
WidePoint PositionOrigin(const PageLayout& layout, int32_t page) {
  if (!layout.IsPageVisible(page)) {
    const WideRect cell = layout.CellRectOfPage(page);
    return {cell.x0, cell.y0};
  }
  const WideRect r = layout.PageRect(page);
  const PixelPoint margins = layout.PageSlotOrigin(page);
  return {r.x0 - margins.x, r.y0 - margins.y};
}

FractionPair BarFractions(const ScrollBarValues& bar) {
  return {FixedDiv64(bar.position, bar.range),
          FixedDiv64(int64_t{bar.position} + bar.page, bar.range)};
}

// y = position x (visible span / page), rounded: the layout coordinate the thumb stands for.
int64_t BarToLayout(int64_t span, int32_t position, int32_t page) {
  const Fixed ratio = FixedDiv64(LowWord(span), page);
  // Both factors are below 2^31: the product fits in 64 bits.
  return (int64_t{position} * ratio + 0x8000) >> 16;
}

// The page of grid cell (column, row), moved one row down when that page is laid out there.
int32_t BarPage(const PageLayout& layout, int64_t column, int64_t row) {
  const int64_t last = std::max<int64_t>(layout.page_count - 1, 0);
  int64_t page = std::clamp<int64_t>(int64_t{layout.first_page} + row * layout.columns + column,
                                     0, last);
  const int64_t below = page + layout.columns;
  if (layout.IsPageInGrid(below) && below < layout.page_count) page = below;
  return static_cast<int32_t>(page);
}

}  // namespace

int32_t LineStep(int32_t dpi) { return dpi / 2; }

int64_t PageStepVertical(const ViewState& state, int32_t dpi) {
  const WideRect m = VisibleInWindow(state.Layout());
  return (m.y1 - m.y0) - LineStep(dpi);
}

int64_t PageStepHorizontal(const ViewState& state, int32_t dpi) {
  const WideRect m = VisibleInWindow(state.Layout());
  return (m.x1 - m.x0) - LineStep(dpi);
}

void ScrollDown(ViewState& state, int64_t distance) {
  state.UpdateLayout(false);
  const PageLayout& layout = state.Layout();
  const WideRect m = VisibleInWindow(layout);
  const WideRect e = ExtentInWindow(layout);
  SetLookAhead(state, Direction::kDown);
  if (e.y1 > m.y1) {
    ScrollBy(state, 0, distance);
    return;
  }
  const int64_t count = layout.page_count;
  switch (TurnGroupOf(layout.params.layout_mode)) {
    case TurnGroup::kSinglePage:
      if (layout.first_page >= count - 1) return;
      NextPage(state);
      state.UpdateLayout(false);
      ScrollViewTo(state, {m.x0, 0});
      return;
    case TurnGroup::kTwoPages: {
      const int64_t right = int64_t{layout.first_page} + 1;
      const bool turn = right < count - 1 ||
                        (right == count - 1 && right != layout.current_page &&
                         !PageFitsAcrossView(layout, right));
      if (!turn) return;
      NextPage(state);
      state.UpdateLayout(false);
      ScrollViewTo(state, {m.x0, ExtentInWindow(state.Layout()).y0});
      return;
    }
    case TurnGroup::kContinuous:
      return;
  }
}

void ScrollUp(ViewState& state, int64_t distance) {
  state.UpdateLayout(false);
  const PageLayout& layout = state.Layout();
  const WideRect m = VisibleInWindow(layout);
  const WideRect e = ExtentInWindow(layout);
  SetLookAhead(state, Direction::kUp);
  if (e.y0 < m.y0) {
    ScrollBy(state, 0, WrapSub64(0, distance));
    return;
  }
  switch (TurnGroupOf(layout.params.layout_mode)) {
    case TurnGroup::kSinglePage:
      if (layout.first_page <= 0) return;
      break;
    case TurnGroup::kTwoPages:
      if (layout.first_page < 0) return;
      if (layout.first_page == 0 &&
          (layout.current_page == 0 || PageFitsAcrossView(layout, 0))) {
        return;
      }
      break;
    case TurnGroup::kContinuous:
      return;
  }
  PreviousPage(state);
  state.UpdateLayout(false);
  const WideRect turned = ExtentInWindow(state.Layout());
  ScrollViewTo(state, {m.x0, turned.y1 - (m.y1 - m.y0)});
}

void ScrollRight(ViewState& state, int64_t distance) {
  state.UpdateLayout(false);
  const PageLayout& layout = state.Layout();
  SetLookAhead(state, Direction::kRight);
  if (ExtentInWindow(layout).x1 > VisibleInWindow(layout).x1) ScrollBy(state, distance, 0);
}

void ScrollLeft(ViewState& state, int64_t distance) {
  state.UpdateLayout(false);
  const PageLayout& layout = state.Layout();
  SetLookAhead(state, Direction::kLeft);
  if (ExtentInWindow(layout).x0 < VisibleInWindow(layout).x0) {
    ScrollBy(state, WrapSub64(0, distance), 0);
  }
}

void ScrollBy(ViewState& state, int64_t dx, int64_t dy) {
  state.UpdateLayout(false);
  const WidePoint origin = state.Layout().ViewOriginInWindow();
  ScrollViewTo(state, {WrapAdd64(origin.x, dx), WrapAdd64(origin.y, dy)});
}

void ScrollViewTo(ViewState& state, const WidePoint& point) {
  state.UpdateLayout(false);
  const PageLayout& layout = state.Layout();
  const WideRect m = VisibleInWindow(layout);
  const WideRect t{point.x, point.y, WrapAdd64(point.x, m.x1 - m.x0),
                   WrapAdd64(point.y, m.y1 - m.y0)};
  const WideRect u = layout.view_transform.UnmapRect(t);
  const int32_t page = layout.ReferencePage(u);
  const WidePoint cell = PositionOrigin(layout, page);
  ViewPosition position;
  position.page = page;
  position.kind = ViewPosition::kCellOffset;
  SetWindowPoint(position, layout, WrapSub64(cell.x, u.x0), WrapSub64(cell.y, u.y0));
  SetPendingPosition(state, position);
}

ScrollBarValues ClampScrollBarValues(int32_t position, int32_t page, int32_t range) {
  ScrollBarValues bar{position, page, range};
  if (bar.range <= 0) bar.range = 1;
  if (bar.position < 0) bar.position = 0;
  // A page of 0 would make every bar unit stand for an unbounded distance.
  bar.page = std::clamp(bar.page, 1, bar.range);
  if (int64_t{bar.position} + bar.page > bar.range) bar.position = bar.range - bar.page;
  return bar;
}

ViewPosition PositionFromVerticalScroll(ViewState& state, int32_t position, int32_t page) {
  state.UpdateLayout(false);
  const PageLayout& layout = state.Layout();
  const WideRect v = layout.view_rect;
  const int64_t y = BarToLayout(v.y1 - v.y0, position, page);
  const int32_t target = BarPage(layout, layout.LayoutColumnAt(v.x0), layout.LayoutRowAt(y));
  const WidePoint cell = PositionOrigin(layout, target);
  ViewPosition out;
  out.page = target;
  out.kind = ViewPosition::kCellOffset;
  SetWindowPoint(out, layout, WrapSub64(cell.x, v.x0), WrapSub64(cell.y, y));
  return out;
}

ViewPosition PositionFromHorizontalScroll(ViewState& state, int32_t position, int32_t page) {
  state.UpdateLayout(false);
  const PageLayout& layout = state.Layout();
  const WideRect v = layout.view_rect;
  const int64_t x = BarToLayout(v.x1 - v.x0, position, page);
  const int32_t target = BarPage(layout, layout.LayoutColumnAt(x), layout.LayoutRowAt(v.y0));
  const WidePoint cell = PositionOrigin(layout, target);
  ViewPosition out;
  out.page = target;
  out.kind = ViewPosition::kCellOffset;
  SetWindowPoint(out, layout, WrapSub64(cell.x, x), WrapSub64(cell.y, v.y0));
  return out;
}

void SetVerticalScrollPosition(ViewState& state, const ScrollBarValues& bar) {
  const int32_t mirrored = bar.range - bar.position - bar.page;
  ViewPosition position;
  switch (state.Layout().params.layout_rotation) {
    case 90: position = PositionFromHorizontalScroll(state, bar.position, bar.page); break;
    case 180: position = PositionFromVerticalScroll(state, mirrored, bar.page); break;
    case 270: position = PositionFromHorizontalScroll(state, mirrored, bar.page); break;
    default: position = PositionFromVerticalScroll(state, bar.position, bar.page); break;
  }
  position.vertical_fractions = BarFractions(bar);
  SetPendingPosition(state, position);
}

void SetHorizontalScrollPosition(ViewState& state, const ScrollBarValues& bar) {
  const int32_t mirrored = bar.range - bar.position - bar.page;
  ViewPosition position;
  switch (state.Layout().params.layout_rotation) {
    case 90: position = PositionFromVerticalScroll(state, mirrored, bar.page); break;
    case 180: position = PositionFromHorizontalScroll(state, mirrored, bar.page); break;
    case 270: position = PositionFromVerticalScroll(state, bar.position, bar.page); break;
    default: position = PositionFromHorizontalScroll(state, bar.position, bar.page); break;
  }
  position.horizontal_fractions = BarFractions(bar);
  SetPendingPosition(state, position);
}

namespace {

enum class Align { kStart, kEnd, kCentre, kKeep };

// The alignment of one axis for the minimal policy: centre what cannot fit, else move the
// least that brings it in with the margin.
Align MinimalAlign(int64_t o0, int64_t o1, int64_t t0, int64_t t1, int64_t margin) {
  if ((o1 - o0) + 2 * margin < t1 - t0) return Align::kCentre;
  if (t0 - margin < o0) return Align::kStart;
  if (t1 + margin > o1) return Align::kEnd;
  return Align::kKeep;
}

Align CornerAlign(int32_t code, bool horizontal) {
  if (code == kShowCentre) return Align::kCentre;
  if (horizontal) return code == 0 || code == 1 ? Align::kStart : Align::kEnd;
  return code == 0 || code == 3 ? Align::kStart : Align::kEnd;
}

}  // namespace

void ShowPageRect(ViewState& state, int32_t page, const FixedRect& r, int32_t policy,
                  int32_t margin) {
  state.UpdateLayout(false);
  const PixelSize extent = state.Layout().PixelExtent();
  const int32_t code =
      AddQuarterTurns(policy, InvertQuarterTurn(state.Layout().params.layout_rotation));
  // What the view showed before: the page's own area when it was in the grid; otherwise an
  // area that every page lies after (or before), so that the page counts as out of view.
  const bool in_grid = state.Layout().IsPageInGrid(page);
  WideRect before;
  if (in_grid) {
    before = state.Layout().view_rect;
  } else if (page < state.Layout().first_page) {
    constexpr int64_t kLast = std::numeric_limits<int64_t>::max();
    before = {kLast - extent.width, kLast - extent.height, kLast, kLast};
  } else {
    before = {0, 0, extent.width, extent.height};
  }
  EnsurePageInLayout(state, page, true);
  const PageLayout& layout = state.Layout();
  if (!layout.IsPageVisible(page)) return;
  const WideRect v = layout.view_rect;
  const int64_t vw = LowWord(v.x1 - v.x0);
  const int64_t vh = LowWord(v.y1 - v.y0);
  const int32_t slot_turn = layout.SlotOfPage(page).geometry.rotate;
  const FixedRect turned = RotateRectQuarterTurn(slot_turn, r);
  const WideRect t = layout.PageRectToLayout(page, r);
  if (policy == kShowMinimal && in_grid &&
      (IsEmptyRect64(t) || RectContainsRect64(InsetWideRect(v, margin, margin), t))) {
    return;
  }
  const Align across = policy == kShowMinimal ? MinimalAlign(before.x0, before.x1, t.x0, t.x1, margin)
                                              : CornerAlign(code, true);
  const Align along = policy == kShowMinimal ? MinimalAlign(before.y0, before.y1, t.y0, t.y1, margin)
                                             : CornerAlign(code, false);
  int32_t x = turned.x0;
  int64_t window_x = t.x0 - v.x0;
  switch (across) {
    case Align::kStart: window_x = margin; break;
    case Align::kEnd: x = turned.x1; window_x = vw - margin; break;
    case Align::kCentre:
      x = static_cast<int32_t>((int64_t{turned.x0} + turned.x1) / 2);
      window_x = vw / 2;
      break;
    case Align::kKeep: break;
  }
  // Page space runs upwards: the rectangle's top is its y1.
  int32_t y = turned.y1;
  int64_t window_y = t.y0 - v.y0;
  switch (along) {
    case Align::kStart: window_y = margin; break;
    case Align::kEnd: y = turned.y0; window_y = vh - margin; break;
    case Align::kCentre:
      y = static_cast<int32_t>((int64_t{turned.y0} + turned.y1) / 2);
      window_y = vh / 2;
      break;
    case Align::kKeep: break;
  }
  RotatePointQuarterTurn(InvertQuarterTurn(slot_turn), x, y);
  ViewPosition position;
  position.page = page;
  position.kind = ViewPosition::kPagePoint;
  position.x = x;
  position.y = y;
  position.window_x = LowWord(window_x);
  position.window_y = LowWord(window_y);
  SetPendingPosition(state, position);
}

}  // namespace scryva
