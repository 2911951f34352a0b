#pragma once
// What a document view is asked to show: the window, the scroll bars, the position, the layout
// and zoom modes and the rotation of the whole layout. Plain values; the page layout keeps a
// copy of the parameters it was computed for.

#include <cstdint>
#include <optional>

#include "document/text/text_position.h"
#include "runtime/fixed.h"

namespace scryva {

// A scroll bar's thumb as fractions {start, end} of the document's extent.
struct FractionPair {
  Fixed start = 0;
  Fixed end = 0;

  friend constexpr bool operator==(const FractionPair&, const FractionPair&) = default;
};

// Where a view is anchored: a point of a page and the window pixel at which it is to appear.
struct ViewPosition {
  // The position's point is a point in the page's own space.
  static constexpr int32_t kPagePoint = 0;
  // The position's point is an offset in layout units from the origin of the page's cell.
  static constexpr int32_t kCellOffset = 1;

  int32_t page = 0;
  int32_t kind = kCellOffset;
  Fixed x = 0;
  Fixed y = 0;
  int32_t window_x = 0;
  int32_t window_y = 0;
  // Set from the scroll bars: the estimated extent then puts the view at these fractions.
  std::optional<FractionPair> horizontal_fractions;
  std::optional<FractionPair> vertical_fractions;

  friend constexpr bool operator==(const ViewPosition&, const ViewPosition&) = default;
};

// Scroll-bar modes.
inline constexpr int32_t kBarAlways = 0;
inline constexpr int32_t kBarAsNeeded = 1;
inline constexpr int32_t kBarNever = 2;

// Zoom modes.
inline constexpr int32_t kZoomExplicit = 0;
inline constexpr int32_t kZoomFitWidth = 1;
inline constexpr int32_t kZoomFitHeight = 2;
inline constexpr int32_t kZoomFitPage = 3;

// Layout modes: 0 one page, 1 spreads from even pages, 2 the first page alone then spreads,
// 3 continuous; 4 to 7 reflow (4 one page, 5 continuous, 6 and 7 the same paginated to the
// view's height).
inline constexpr int32_t kLayoutSinglePage = 0;
inline constexpr int32_t kLayoutFacing = 1;
inline constexpr int32_t kLayoutFacingCover = 2;
inline constexpr int32_t kLayoutContinuous = 3;
inline constexpr int32_t kLayoutReflowPage = 4;
inline constexpr int32_t kLayoutReflowContinuous = 5;
inline constexpr int32_t kLayoutReflowScreens = 6;
inline constexpr int32_t kLayoutReflowScreensContinuous = 7;

constexpr bool IsReflowLayoutMode(int32_t mode) { return mode >= 4 && mode <= 7; }
// Modes whose pages form one column of every page.
constexpr bool IsContinuousLayoutMode(int32_t mode) {
  return mode == kLayoutContinuous || mode == kLayoutReflowContinuous ||
         mode == kLayoutReflowScreensContinuous;
}

struct ViewParams {
  int32_t window_width = 0;
  int32_t window_height = 0;
  int32_t horizontal_bar_mode = kBarAsNeeded;
  int32_t horizontal_bar_height = 0;
  int32_t vertical_bar_mode = kBarAsNeeded;
  int32_t vertical_bar_width = 0;
  ViewPosition position;
  int32_t layout_mode = kLayoutSinglePage;
  int32_t zoom_mode = kZoomFitPage;
  // Used only in the explicit zoom mode.
  Fixed explicit_scale = kFixedOne;
  // Device pixels per layout unit in each direction.
  Fixed x_factor = kFixedOne;
  Fixed y_factor = kFixedOne;
  // 0, 90, 180 or 270: the rotation of the whole layout (the reflow's text orientation).
  int32_t layout_rotation = 0;

  friend constexpr bool operator==(const ViewParams&, const ViewParams&) = default;
};

// The parameters of a new view: single page, fit page, factors 1.0, no rotation.
ViewParams MakeViewParams(int32_t window_width, int32_t window_height,
                          int32_t horizontal_bar_mode, int32_t horizontal_bar_height,
                          int32_t vertical_bar_mode, int32_t vertical_bar_width,
                          const ViewPosition& position);

// Kept across zoom, rotation and layout changes: the text the reader was at, if any, and the
// position.
struct ReadingAnchor {
  std::optional<TextRange> text;
  ViewPosition position;
  int32_t flags = 0;
  // The start of a page shown in the window: its cell offset (0, 0) at the window point where
  // the page's top-left corner is; and whether that page is shown reflowed.
  std::optional<ViewPosition> page_start;
  bool page_start_reflowed = false;
  uint8_t first_byte = 0;
  uint8_t second_byte = 0;
};

// The scroll fractions of a position seen from a layout turned by `rotation`: for 90, (h, v)
// become (v, r(h)); 180, (r(h), r(v)); 270, (r(v), h), where r({a, b}) = {1 - b, 1 - a}. An
// absent pair stays absent.
void RotateViewPositionFractions(ViewPosition& position, int32_t rotation);

// Brings parameters into the frame the layout computes in: for a layout turned by 90 or 270
// the window's width and height, the two bars and the two factors are exchanged, and the
// fractions turned.
void NormalizeParamsForRotation(ViewParams& params);

// Keeps the layout's arithmetic inside the ranges it is built for, whatever a caller (or a
// damaged settings file) asks: a window is at most 32,767 pixels a side and not negative,
// bars likewise, the modes and rotation take their known values (an unknown one the default),
// the factors lie in 1/64..64.
void SanitizeViewParams(ViewParams& params);

// Sanitised and normalised: the copy a layout keeps.
ViewParams LayoutFrameParams(const ViewParams& params);

// Whether a layout computed for `b` serves `a` after a pure move: the same page, layout mode,
// window size, factors and rotation, and the same zoom (equal modes when either is not
// explicit, equal scales when both are). The rest of the position and the bars do not count.
bool ViewParamsEqual(const ViewParams& a, const ViewParams& b);

}  // namespace scryva
