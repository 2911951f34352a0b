#pragma once
// Moving the visible area of a document view: by a distance in one of the window's four
// directions (turning pages at the top and bottom edge in the single-page and two-page
// modes), to a scroll-bar position, and so that a rectangle of a page comes into view. Each
// writes the pending position; the command that carried it lays out afterwards. Distances and
// bar values are in window orientation (up is up on the screen).

#include <cstdint>

#include "runtime/fixed_rect.h"
#include "viewer/layout/view_params.h"

namespace scryva {

class ViewState;

// The screen's line step: half its pixels per inch.
int32_t LineStep(int32_t dpi);
// The step of a page up or down (left or right): the visible height (width) less a line.
int64_t PageStepVertical(const ViewState& state, int32_t dpi);
int64_t PageStepHorizontal(const ViewState& state, int32_t dpi);

// The directional scrolls. Each sets the render look-ahead of its own direction to 1.5
// inches and the others to 0.
void ScrollDown(ViewState& state, int64_t distance);
void ScrollUp(ViewState& state, int64_t distance);
void ScrollRight(ViewState& state, int64_t distance);
void ScrollLeft(ViewState& state, int64_t distance);
// The visible area moved by (dx, dy).
void ScrollBy(ViewState& state, int64_t dx, int64_t dy);
// The pending position that puts the visible area's top-left at `point` of the
// window-oriented layout.
void ScrollViewTo(ViewState& state, const WidePoint& point);

// A scroll bar's (position, page, range) as the window reports it, made usable: a range of 0
// or less becomes 1, the page lies in 1 .. range, the position in 0 .. range - page.
struct ScrollBarValues {
  int32_t position = 0;
  int32_t page = 0;
  int32_t range = 0;
};
ScrollBarValues ClampScrollBarValues(int32_t position, int32_t page, int32_t range);

// A scroll bar's thumb: the position it asks for, with the bar's fractions kept so that the
// layout's estimate of what it has not laid out agrees with the thumb. The values are those of
// ClampScrollBarValues.
void SetHorizontalScrollPosition(ViewState& state, const ScrollBarValues& bar);
void SetVerticalScrollPosition(ViewState& state, const ScrollBarValues& bar);
// The position whose view starts `position` bar units down (across) the layout, with `page`
// bar units covering the visible height (width).
ViewPosition PositionFromVerticalScroll(ViewState& state, int32_t position, int32_t page);
ViewPosition PositionFromHorizontalScroll(ViewState& state, int32_t position, int32_t page);

// How ShowPageRect aligns the rectangle: a corner (window orientation), the centre, or the
// least move that brings it into view with the margin.
enum ShowPolicy : int32_t {
  kShowTopLeft = 0,
  kShowBottomLeft = 1,
  kShowBottomRight = 2,
  kShowTopRight = 3,
  kShowCentre = 4,
  kShowMinimal = 5,
};
// Brings rectangle `r` of page n's space into view by `policy`, `margin` pixels from the
// window's edges.
void ShowPageRect(ViewState& state, int32_t page, const FixedRect& r, int32_t policy,
                  int32_t margin);

}  // namespace scryva
