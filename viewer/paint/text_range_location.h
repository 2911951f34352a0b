#pragma once
// The text between two places of the view: points of two pages (in each page's space), or
// points of the view (window orientation, the layout's origin), or the corners of a view
// rectangle, turned into the request whose text range the selection capture locates.

#include <cstdint>
#include <optional>

#include "document/selection/selection_request.h"
#include "document/text/text_position.h"
#include "runtime/fixed_point.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class ViewState;

// The range from point `a` of page `page_a` to point `c` of page `page_c` by hit mode `mode`
// (touching, inside, between the nearest characters). On one page the rectangle spans the
// two points; across pages the earlier page runs from its point to its bottom right as
// shown, the later from its top left as shown to its point, whichever came first. Nothing
// when no character is hit or there is no document.
std::optional<TextRange> LocateRangeBetweenPagePoints(ViewState& state, int32_t page_a,
                                                      const FixedPoint& a, int32_t page_c,
                                                      const FixedPoint& c, int32_t mode);

// Each view point is taken back into the layout and clamped into the laid-out slots, which
// gives its page and page point.
std::optional<TextRange> LocateRangeBetweenViewPoints(ViewState& state, const WidePoint& first,
                                                      const WidePoint& second, int32_t mode);
// From the rectangle's top-left corner to its bottom-right corner.
std::optional<TextRange> LocateRangeInViewRect(ViewState& state, const WideRect& r,
                                               int32_t mode);

}  // namespace scryva
