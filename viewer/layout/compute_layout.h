#pragma once
// Laying a document out: the grid of pages, the scale the zoom asks for, the scroll bars, and
// the slots of the pages the window can see. Needs no view and no host: a page table, a reflow
// source (or none) and the parameters.

#include <cstdint>

#include "pdf/pages/page_run_list.h"
#include "runtime/fixed.h"
#include "runtime/wide_fixed.h"
#include "viewer/layout/page_layout.h"
#include "viewer/layout/view_params.h"

namespace scryva {

class LayoutReflowSource;
class PageTable;

// Fills `layout` (constructed for any parameters) for `params`. With `load`, page geometry
// and reflowed pages are read now where they can be; otherwise estimates serve and the slots
// built on them are provisional. Errors reading a page propagate.
void ComputeLayout(PageTable& table, LayoutReflowSource* reflow, const ViewParams& params,
                   PageLayout& layout, bool load);

// The grid's first page, columns and rows for the layout mode and the position's page.
void ChooseGridShape(PageLayout& layout);
// Anchor page and scale.
void LayoutPageGrid(PageLayout& layout, PageTable& table, bool load);
// Slots around the anchor, the view rectangle, the extent and the visible-page summary.
void LayoutPageSlots(PageLayout& layout, PageTable& table, LayoutReflowSource* reflow,
                     bool load);

// The view rectangle the position of `params` asks for, in the frame of the layout's anchor
// page (its top-left corner at (0, 0)); the anchor's slot must be laid out.
WideRect ViewRectFromPosition(const ViewParams& params, const PageLayout& layout);

// The scale that fits `page_extent` points into `available` pixels, 0.08 when even that is too
// large.
Fixed FitZoomForWidth(const PageLayout& layout, int64_t available, const WideFixed& page_width);
Fixed FitZoomForHeight(const PageLayout& layout, int64_t available,
                       const WideFixed& page_height);

struct PointSize {
  Fixed width = 0;
  Fixed height = 0;
};
// Page n's size after its rotation and the document's; n is clamped into the document.
PointSize RotatedPageSize(PageTable& table, int64_t page, bool load);
// The rotated widths of a grid row's pages.
WideFixed RowPagesWidth(const PageLayout& layout, PageTable& table, int32_t row, bool load);
// Page n's geometry with its box cut to what the layout's pixels can reach (about 29,490
// pixels from the page origin at the layout's scale).
PageGeometry GetLayoutPageGeometry(PageTable& table, const PageLayout& layout, int64_t page,
                                   bool load);
// The window less the bars that are shown.
PixelSize UsableViewSize(const PageLayout& layout);
// The pixels between and around n columns of pages.
int64_t LayoutGaps(const PageLayout& layout, int64_t n);

// The scale range of every zoom mode, and the largest distance from a page's origin (about
// 29,490 pixels) that a laid-out page may reach.
inline constexpr Fixed kLargestScale = 0xA0000;
inline constexpr Fixed kSmallestScale = 5242;
Fixed LayoutPixelLimit();

}  // namespace scryva
