#pragma once
// Turning the pages of a document view. Each operation only writes the view's pending
// position (and marks the layout dirty); the command that carried it lays out and redraws
// afterwards. They run on the view's task with the view lock held.

#include <cstdint>

#include "runtime/fixed_point.h"
#include "viewer/layout/view_params.h"

namespace scryva {

class ViewState;

// How a layout mode turns pages: one page (0, 4, 6), a pair (1, 2), or a column of all (any
// other mode).
enum class TurnGroup { kSinglePage, kTwoPages, kContinuous };
TurnGroup TurnGroupOf(int32_t layout_mode);

// The position becomes the pending one; the next update lays the view out around it.
void SetPendingPosition(ViewState& state, const ViewPosition& position);

// Page n becomes the pending position, at the top of its cell. Nothing happens for a page
// outside the document, or, with `skip`, for the page the view shows most of. In the
// single-page mode the view keeps its horizontal offset from the page's left edge.
void GoToPage(ViewState& state, int32_t page, bool skip);
// One step by the applied layout mode: the next page (single page), the next pair or the cut
// right page of a zoomed pair (two pages), the page after the top one (continuous).
void NextPage(ViewState& state);
// The mirror image; in the continuous modes pages already wholly in view are passed over.
void PreviousPage(ViewState& state);
// The first and the last page.
void GoToFirstPage(ViewState& state);
void GoToLastPage(ViewState& state);
// Makes sure page n has a slot in the layout, going to it when it has none.
void EnsurePageInLayout(ViewState& state, int32_t page, bool force);
// Goes to page n and clamps a point of its space so that it lies no further up or left than
// the top-left corner of the page's cell. Runtime code 2 for a singular page matrix.
FixedPoint ScrollToPagePoint(ViewState& state, const FixedPoint& point, int32_t page);

}  // namespace scryva
