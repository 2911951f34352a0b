#pragma once
// Changing how a document view shows the document while keeping the reader's place: zoom in
// and out by 1.25, the zoom modes, zooming to a rectangle, quarter turns of every page, the
// layout mode and the window's size. Before a change the view records the page point under
// the window centre (and, on reflowed pages, the text at the top-left of the view: the
// reading anchor) and afterwards puts it back where it was on the screen. Each writes the
// pending position and parameters; the command that carried it lays out afterwards.

#include <cstdint>

#include "runtime/fixed.h"
#include "runtime/fixed_point.h"
#include "runtime/fixed_rect.h"
#include "viewer/layout/page_layout.h"
#include "viewer/layout/view_params.h"

namespace scryva {

class ViewState;

// 1.25: the step of Zoom In and Zoom Out.
inline constexpr Fixed kZoomStep = 0x14000;
// Zoom In stops at 10.0, Zoom Out at about 0.08.
inline constexpr Fixed kLargestZoomInScale = 0xA0000;
inline constexpr Fixed kSmallestZoomOutScale = 0x147A;
// A reflow mode entered from a page mode starts at 0.8 or more.
inline constexpr Fixed kSmallestReflowScale = 0xCCCC;
// The anchor keeps the text at the reading point (reflowed pages).
inline constexpr int32_t kAnchorText = 2;
// A page that starts in the window keeps its start where it is, rather than its first text,
// when what lies between the two changes (a printed page's margin, nothing on a reflowed
// page) or when the page shows no text before it.
inline constexpr int32_t kAnchorPageStart = 4;

// Sets the requested zoom; the layout is dirty only when the mode changes or, for an
// explicit scale, the scale does.
void SetZoom(ViewState& state, int32_t zoom_mode, Fixed scale);
// The position (a page point) that keeps what is shown at window pixel `window` there.
// Runtime code 2 for a singular page matrix.
ViewPosition CapturePosition(ViewState& state, const PixelPoint& window);
// The position that keeps page n's point `point` where it is shown now.
ViewPosition PositionAtPagePoint(ViewState& state, int32_t page, const FixedPoint& point);

// The reading anchor: filled over the visible area before a change, restored after it. With
// the text flag the first character shown is held, and after the change its place in the new
// layout goes back to the window point where it was. With the page-start flag, the first page
// shown whose top-left corner lies in the window (up to the page of that text) is held too;
// its corner goes back to where it was when the page is shown reflowed before or after the
// change, or when the text lies on a later page.
void CaptureReadingAnchor(ReadingAnchor& anchor, ViewState& state, int32_t flags);
void FillReadingAnchor(ReadingAnchor& anchor, ViewState& state, const WideRect& window_rect);
void RestoreReadingAnchor(ReadingAnchor& anchor, ViewState& state);
void ClearNavigationState(ReadingAnchor& anchor);

void ZoomIn(ViewState& state);
void ZoomOut(ViewState& state);
// Mode 0 with an explicit scale, 1 fit width, 3 fit page; the point at the window centre
// stays there.
void SetZoomMode(ViewState& state, int32_t zoom_mode, Fixed scale);
// Zooms so that a rectangle (window-oriented layout coordinates) fills the window; a
// rectangle without width or height zooms in by a step around its centre.
void ZoomToRect(ViewState& state, const WideRect& rect);

// The quarter turns of the view: the page point at the window centre stays there.
void RotateLeft(ViewState& state);
void RotateRight(ViewState& state);

// Single page (0), continuous (3), reflow (5) and the others, at the operation level.
void SetLayoutMode(ViewState& state, int32_t layout_mode);
// The window's new size, the reading anchor kept on reflowed pages.
void ResizeKeepingAnchor(ViewState& state, int32_t width, int32_t height);

// Switches the pen between drawing a zoom rectangle (2) and panning (0).
int32_t ToggledZoomRectanglePenMode(int32_t pen_mode);

}  // namespace scryva
