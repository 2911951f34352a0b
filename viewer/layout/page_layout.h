#pragma once
// The computed layout of a view: which pages form the grid, the scale, the scroll bars, the
// slots of the pages the window can see, the extent of the whole document (estimated where
// it is not laid out), the view rectangle, the visible-page summary and the view transform;
// and the questions navigation, rendering and painting ask of it.
//
// Layout space: 64-bit device pixels, unrotated, the extent's top-left corner at (0, 0) once
// the layout is computed. Only the columns and rows in `slot_range` have slots; their edges
// are `column_ends` and `row_ends`, and the columns and rows outside are taken as evenly
// spaced over the estimated rest of the extent. Window orientation is layout space turned by
// `view_transform`. A page's cell is ((n - first_page) mod columns, (n - first_page) /
// columns).

#include <cstdint>
#include <optional>

#include "runtime/fixed.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_point.h"
#include "runtime/fixed_rect.h"
#include "runtime/heap_vector.h"
#include "viewer/layout/page_slot.h"
#include "viewer/layout/reflow_placement.h"
#include "viewer/layout/view_params.h"
#include "viewer/layout/view_transform.h"

namespace scryva {

class EngineContext;

struct PixelPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend constexpr bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

struct PixelSize {
  int32_t width = 0;
  int32_t height = 0;
  friend constexpr bool operator==(const PixelSize&, const PixelSize&) = default;
};

// How far beyond the view a render may draw ahead of a scroll, in device pixels.
struct LookAheadMargins {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// The laid-out columns x0 .. x1 - 1 and rows y0 .. y1 - 1.
struct SlotRange {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
  friend constexpr bool operator==(const SlotRange&, const SlotRange&) = default;
};

class PageLayout {
 public:
  // A layout of nothing yet for these parameters: no grid, no slots.
  PageLayout(EngineContext& ctx, const ViewParams& params, int32_t page_count);
  PageLayout(const PageLayout&) = delete;
  PageLayout& operator=(const PageLayout&) = delete;

  // Exchanges everything but the engine context.
  void Swap(PageLayout& other) noexcept;

  EngineContext& Context() const { return *ctx_; }

  // --- The record.

  // The parameters the layout was computed for, sanitised and normalised for the rotation.
  ViewParams params;
  int32_t page_count = 0;
  // The grid: the page of its first cell (-1 for the empty cell before page 0 of mode 2).
  int32_t first_page = 0;
  int32_t columns = 0;
  int32_t rows = 0;
  // The page the position asks for, clamped into the grid.
  int32_t anchor_page = 0;
  // Device pixels per point before the factors.
  Fixed scale = 0;
  WideRect extent;
  bool horizontal_bar_shown = false;
  bool vertical_bar_shown = false;
  // The window's usable area.
  WideRect view_rect;
  SlotRange slot_range;
  // The edges of the laid-out area.
  int64_t visible_start_x = 0;
  int64_t visible_start_y = 0;
  int64_t visible_end_x = 0;
  int64_t visible_end_y = 0;
  // The right edge of each laid-out column and the bottom of each laid-out row; the last
  // entries equal the visible ends.
  HeapVector<int64_t> column_ends;
  HeapVector<int64_t> row_ends;
  // Row-major over `slot_range`.
  HeapVector<PageSlot> slots;
  // The visible-page summary (-1 only before a layout).
  int32_t first_visible_page = -1;
  int32_t top_page = -1;
  int32_t current_page = -1;
  int32_t last_visible_page = -1;
  // The window's text column in points, reflow modes only (else 0).
  Fixed reflow_width = 0;
  Fixed reflow_height = 0;
  ViewTransform view_transform;

  // --- Margins and placement of a page in its cell.

  bool IsReflowMode() const { return IsReflowLayoutMode(params.layout_mode); }
  int32_t LeftMargin(int32_t column, bool has_placement) const;
  int32_t RightMargin(int32_t column, bool has_placement) const;
  int32_t TopMargin(int32_t row, bool has_placement) const;
  int32_t BottomMargin(int32_t row, bool has_placement) const;
  // Where a page `width` wide starts in the column cell [start, end): facing pages against the
  // gutter, a single column centred.
  int64_t PlaceInCellX(bool has_placement, int32_t column, int64_t start, int64_t end,
                       int64_t width) const;
  // Where a page `height` high starts in the row cell [top, bottom): centred, except plain
  // pages of the reflow modes, at the top.
  int64_t PlaceInCellY(bool has_placement, int32_t row, int64_t top, int64_t bottom,
                       int64_t height) const;
  // The rectangle of the page of laid-out cell (column, row) inside `cell`.
  WideRect PagePlacement(int32_t column, int32_t row, const WideRect& cell) const;

  // --- Grid queries.

  // Whether n lies in the grid: first_page <= n < first_page + rows x columns.
  bool IsPageInGrid(int64_t page) const;
  // Whether n lies in the grid and its cell in `slot_range`.
  bool IsPageVisible(int64_t page) const;
  // The left edge of a column (the top of a row): exact inside the laid-out range,
  // interpolated outside it.
  int64_t ColumnStart(int64_t column) const;
  int64_t RowStart(int64_t row) const;
  // The column (row) that holds a coordinate, clamped into the grid.
  int32_t LayoutColumnAt(int64_t x) const;
  int32_t LayoutRowAt(int64_t y) const;
  WideRect CellRect(int64_t column, int64_t row) const;
  // All zero when the page is outside the grid.
  WideRect CellRectOfPage(int64_t page) const;
  // All zero when the page is not laid out.
  WideRect PageRect(int64_t page) const;
  void CellAndPageRect(int64_t page, WideRect& cell, WideRect& page_rect) const;
  // The slot of a cell, the cell clamped into `slot_range`. The layout must have slots.
  const PageSlot& SlotAt(int64_t column, int64_t row) const;
  PageSlot& SlotAt(int64_t column, int64_t row);
  // The slot of page n's cell (clamped as SlotAt does).
  const PageSlot& SlotOfPage(int64_t page) const;
  // The page under a window-orientation point of the layout, unclamped.
  int32_t PageAtViewPoint(const WidePoint& point) const;
  // Page n's offset inside its cell: its column's left and its row's top margin.
  PixelPoint PageSlotOrigin(int64_t page) const;
  // The slot's page matrix turned into window orientation.
  FixedMatrix SlotPageMatrix(int64_t page) const;
  // Page n's cell and page rectangles in window orientation, and its slot's page matrix.
  void PageToViewMatrix(int64_t page, FixedMatrix& matrix, WideRect& cell,
                        WideRect& page_rect) const;
  // Page n is laid out as a reflowed page whose height is known.
  bool IsReflowedSlot(int64_t page) const;
  // Whether page n lies across the view horizontally (vertically) and reaches into it.
  bool PageWithinViewX(int64_t page) const;
  bool PageWithinViewY(int64_t page) const;
  // The page that best represents a rectangle of layout space: the widest laid-out page
  // meeting it, else the page at its top-left corner (or the one below, when laid out).
  int32_t ReferencePage(const WideRect& r) const;
  // The view rectangle in page n's space. Runtime code 2 when the slot's matrix is singular.
  FixedRect ViewRectInPageSpace(int64_t page) const;
  // The laid-out page nearest to a layout point, and the point in that page's space (the point
  // clamped into the extent, not into the page). Runtime code 2 for a singular slot matrix.
  void ClampPointToSlots(const WidePoint& point, int32_t& page, FixedPoint& page_point) const;

  // --- Window and layout.

  // The view rectangle's top-left corner in window orientation.
  WidePoint ViewOriginInWindow() const;
  // A layout point or rectangle relative to the window's origin, in window orientation.
  PixelPoint LayoutPointToWindow(const WidePoint& point) const;
  WideRect LayoutRectToWindow(const WideRect& r) const;
  // The view rectangle's size in window orientation.
  PixelSize PixelExtent() const;
  // A window pixel as a layout point.
  WidePoint WindowPointToLayout(const PixelPoint& point) const;
  // A window pixel as a window-orientation point of the layout.
  WidePoint WindowPointToViewSpace(const PixelPoint& point) const;
  // A window-orientation rectangle of the layout relative to the window; all zero when empty.
  IntRect ViewRectToWindow(const WideRect& r) const;
  // A point (rectangle) of page n's space in layout space.
  WidePoint PagePointToLayout(int64_t page, const FixedPoint& point) const;
  WideRect PageRectToLayout(int64_t page, const FixedRect& r) const;
  // Page n's cell and page rectangles in window orientation (all zero when not laid out).
  void PageRectsToView(int64_t page, WideRect& cell, WideRect& page_rect) const;

  // --- Rendering and painting.

  // The visible part of page n's slot, relative to the slot's top-left corner, in layout
  // orientation; with margins, the view grown by them first. All zero when nothing shows.
  IntRect VisibleSlotPart(int64_t page, const LookAheadMargins* margins) const;
  // Whether the slot of page n's cell (clamped) rests on exact sizes.
  bool IsSlotExact(int64_t page) const;
  // The reflow placement of a visible page's slot, if it has one.
  std::optional<ReflowPlacement> SlotPlacement(int64_t page) const;
  // A reflowed page became known: true when its height in pixels differs from its slot's (the
  // view must be laid out again); when it matches, the slot becomes exact.
  bool ReflowHeightChanged(const ReflowPlacement& key, Fixed height);

  // --- Building the outline (used while slots are laid out).

  // One more laid-out column (row) on a side, `size` pixels wide (high), with its slots empty.
  void AddColumnLeft(int64_t width);
  void AddColumnRight(int64_t width);
  void AddRowBottom(int64_t height);
  // `count` more rows on top, each 0 pixels high with its slots empty, moved in at once;
  // the top `count` rows taken out again, their slots with them.
  void AddRowsTop(int32_t count);
  void DropRowsTop(int32_t count);
  // The extent beyond the laid-out area on a side: from the scroll fractions of the position
  // when it has them, else the laid-out columns' (rows') average size.
  void EstimateExtentLeft();
  void EstimateExtentTop();
  void EstimateExtentRight();
  void EstimateExtentBottom();
  // Moves everything the layout positions by (dx, dy).
  void TranslateLayout(int64_t dx, int64_t dy);
  // First, top, current and last visible pages from the view rectangle.
  void SummariseVisiblePages();

  // The reflowed height of a slot in pixels: the height in points times the scale; -1.0 (not
  // known) sets `unknown` and gives the view's height + 1.
  int32_t PixelHeight(Fixed points, bool& unknown) const;

 private:
  // The slot index of a laid-out cell.
  size_t SlotIndex(int64_t column, int64_t row) const;

  EngineContext* ctx_;
};

// Page n's cell: its column and row.
struct GridCell {
  int64_t column = 0;
  int64_t row = 0;
};
GridCell CellOfPage(const PageLayout& layout, int64_t page);

// The window's size less the bars that may be shown (a bar shown as needed counts even when it
// is not shown), each at least 0.
PixelSize ClientSizeLessBars(const PageLayout& layout);

// The view rectangle in page n's space, turned by the view transform's angle.
FixedRect VisiblePageRect(const PageLayout& layout, int64_t page);

// Whether page n lies across the view in the window's horizontal direction (along it: in the
// vertical direction) and reaches into it. A page that is not laid out has not been seen at
// all, so it does not fit (its all-zero rectangle could pass the test by accident).
bool PageFitsAcrossView(const PageLayout& layout, int64_t page);
bool PageFitsAlongView(const PageLayout& layout, int64_t page);

// The page read in the continuous reflow modes, which Next Page and Previous Page turn from:
// the page at the window's top, however little of it is left above the next one, unless only
// the rows of its margin show there (a page gone to stands just below its predecessor's last
// rows). The field names the page that fills most of the window, which may be the next one.
int32_t ReflowReadingPage(const PageLayout& layout);

// Whether the Next Page and Previous Page commands have somewhere to go.
bool CanGoToNextPage(const PageLayout& layout);
bool CanGoToPreviousPage(const PageLayout& layout);

}  // namespace scryva
