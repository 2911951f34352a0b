// Placing the slots of the pages a window can see: the anchor page first, the view rectangle
// around it as the position asks, then columns and rows on every side until the view is
// covered or the document ends; centring what is smaller than the view; the estimate of the
// rest.

#include <algorithm>

#include "runtime/fixed_matrix.h"
#include "viewer/document/page_table.h"
#include "viewer/layout/compute_layout.h"
#include "viewer/layout/layout_arithmetic.h"
#include "viewer/layout/layout_reflow_source.h"
#include "viewer/layout/page_matrix.h"

namespace scryva {

namespace {

// Rounds of growth on the four sides. Each round that does not end the growth moves the view
// onto the laid-out area of one side, which happens a few times at most; the bound only
// guarantees the end.
constexpr int kGrowthRounds = 64;

// A cell never gets narrower or lower than this.
constexpr int64_t kSmallestCell = 5;

// The part of a relayout that places slots: one per layout.
class SlotPlacer {
 public:
  SlotPlacer(PageLayout& layout, PageTable& table, LayoutReflowSource* reflow, bool load)
      : layout_(layout),
        table_(table),
        reflow_(reflow),
        load_(load),
        view_(UsableViewSize(layout)) {}

  void Run();

 private:
  PageSlot PlacePageSlot(int32_t column, int32_t row);
  bool PlaceReflowedSlot(PageSlot& slot, int64_t page, int32_t column, int32_t rotation);
  void PlacePlainSlot(PageSlot& slot, int32_t rotation);
  PixelSize CellSize(const PageSlot& slot, int32_t column, int32_t row) const;

  bool GrowLeft();
  bool GrowRight();
  bool GrowUp();
  bool GrowDown();
  void ExtendLeft();
  void ExtendRight();
  bool ExtendUp(int32_t count);
  void ExtendDown();
  // Places the slots of a new column (row) and widens (heightens) the grid's cells to them.
  void FillColumn(int32_t column);
  void FillRow(int32_t row);
  // Places a row's slots and widens the grid's columns to them; returns the row's height.
  int64_t PlaceRow(int32_t row);
  void ResizeColumn(int32_t column, int64_t width);
  void ResizeRow(int32_t row, int64_t height);
  void CentreHorizontally();
  void CentreVertically();

  PageLayout& layout_;
  PageTable& table_;
  LayoutReflowSource* reflow_;
  bool load_;
  PixelSize view_;
  int32_t anchor_column_ = 0;
  int32_t anchor_row_ = 0;
};

void SlotPlacer::Run() {
  PageLayout& l = layout_;
  const GridCell anchor = CellOfPage(l, l.anchor_page);
  anchor_column_ = static_cast<int32_t>(anchor.column);
  anchor_row_ = static_cast<int32_t>(anchor.row);

  l.reflow_width = 0;
  l.reflow_height = 0;
  if (l.IsReflowMode()) {
    // A window narrower than its margins still gets a column of a few pixels.
    const int64_t width = std::max<int64_t>(view_.width - 6, kSmallestCell);
    const int64_t height = std::max<int64_t>(view_.height - 6, kSmallestCell);
    l.reflow_width = FixedDiv64(width << 16, FixedMul(l.scale, l.params.x_factor));
    l.reflow_height = FixedDiv64(height << 16, FixedMul(l.scale, l.params.y_factor));
  }

  l.slot_range = {anchor_column_, anchor_row_, anchor_column_ + 1, anchor_row_ + 1};
  l.slots.PushBack(PlacePageSlot(anchor_column_, anchor_row_));
  l.view_rect = ViewRectFromPosition(l.params, l);
  PageSlot& first = l.slots[0];
  if (first.provisional && first.placement) {
    // A reflowed page of unknown height reaches past the view, so that the view is covered
    // and the page's real height decides the rest once it is known.
    first.height = static_cast<int32_t>(std::min<int64_t>(
        view_.height + std::max<int64_t>(0, l.view_rect.y1) + 1, INT32_MAX));
  }

  // Layout coordinates start at the anchor page's top-left corner.
  const PixelSize cell = CellSize(first, anchor_column_, anchor_row_);
  const WideRect page =
      l.PagePlacement(anchor_column_, anchor_row_, {0, 0, cell.width, cell.height});
  l.column_ends.PushBack(cell.width - page.x0);
  l.row_ends.PushBack(cell.height - page.y0);
  l.visible_start_x = -page.x0;
  l.visible_start_y = -page.y0;
  l.visible_end_x = cell.width - page.x0;
  l.visible_end_y = cell.height - page.y0;
  l.extent = {l.visible_start_x, l.visible_start_y, l.visible_end_x, l.visible_end_y};

  for (int round = 0; round < kGrowthRounds; ++round) {
    bool again = GrowLeft();
    again = GrowRight() || again;
    const int64_t left = l.visible_start_x;
    const int64_t right = l.visible_end_x;
    again = GrowUp() || again;
    again = GrowDown() || again;
    // A row laid out above or below can widen its column (a page wider than the anchor),
    // which moves the laid-out sides past a view placed against them: place it again.
    if (l.visible_start_x != left || l.visible_end_x != right) again = true;
    if (!again) break;
  }
  CentreHorizontally();
  CentreVertically();

  l.extent = {l.visible_start_x, l.visible_start_y, l.visible_end_x, l.visible_end_y};
  l.EstimateExtentLeft();
  l.EstimateExtentTop();
  l.EstimateExtentRight();
  l.EstimateExtentBottom();
  l.TranslateLayout(-l.extent.x0, -l.extent.y0);
  l.SummariseVisiblePages();
}

PageSlot SlotPlacer::PlacePageSlot(int32_t column, int32_t row) {
  const PageLayout& l = layout_;
  const int64_t page = int64_t{l.first_page} + int64_t{row} * l.columns + column;
  PageSlot slot;
  // Cells outside the document (the empty cell of the cover layout) are placed with the
  // geometry the table answers for the index; they never show a page.
  slot.geometry = GetLayoutPageGeometry(table_, l, page, load_);
  slot.provisional = slot.geometry.estimated != 0;
  const int32_t rotation = NormalizeDegrees(int64_t{slot.geometry.rotate} + table_.view_rotation);
  slot.geometry.rotate = rotation;
  slot.scale = l.scale;
  if (l.IsReflowMode() && reflow_ && page >= 0 && page < l.page_count &&
      PlaceReflowedSlot(slot, page, column, rotation)) {
    return slot;
  }
  PlacePlainSlot(slot, rotation);
  return slot;
}

bool SlotPlacer::PlaceReflowedSlot(PageSlot& slot, int64_t page, int32_t column,
                                   int32_t rotation) {
  const PageLayout& l = layout_;
  const auto index = static_cast<int32_t>(page);
  if (!table_.IsPageReflowable(index)) return false;
  const bool paginated = l.params.layout_mode == kLayoutReflowScreens ||
                         l.params.layout_mode == kLayoutReflowScreensContinuous;
  const ReflowPlacement placement{index, l.reflow_width, l.params.layout_rotation, rotation,
                                  paginated ? l.reflow_height : 0, 0};
  const ReflowedHeight height = reflow_->GetReflowedHeight(placement, load_);
  if (height.state == ReflowedHeight::State::kNotReflowable) {
    // Later layouts show the page as in the file without asking again.
    table_.SetPageNotReflowable(index);
    return false;
  }
  const Fixed points = height.state == ReflowedHeight::State::kKnown ? height.points : -kFixedOne;
  bool unknown = false;
  slot.placement = placement;
  slot.width = static_cast<int32_t>(std::max<int64_t>(
      int64_t{view_.width} - l.LeftMargin(column, true) - l.RightMargin(column, true),
      kSmallestCell));
  slot.height = l.PixelHeight(points, unknown);
  slot.matrix = {FixedMul(l.scale, l.params.x_factor), 0, 0,
                 FixedMul(FixedNegate(l.scale), l.params.y_factor), 0, 0};
  slot.geometry.rotate = 0;
  slot.geometry.x0 = 0;
  slot.geometry.y0 = FixedNegate(points);
  slot.geometry.x1 = l.reflow_width;
  slot.geometry.y1 = 0;
  slot.provisional = slot.provisional || unknown;
  return true;
}

void SlotPlacer::PlacePlainSlot(PageSlot& slot, int32_t rotation) {
  const PageLayout& l = layout_;
  // The page turned by its own rotation, less the layout's (which the view transform adds
  // back), scaled with y pointing down; then moved so that its top-left corner is (0, 0).
  const int32_t turn = NormalizeDegrees(int64_t{l.params.layout_rotation} - rotation);
  const FixedRect box{slot.geometry.x0, slot.geometry.y0, slot.geometry.x1, slot.geometry.y1};
  const PageMatrix placed =
      MakePageMatrix(box, turn, l.scale, l.params.x_factor, l.params.y_factor);
  const FixedRect& bounds = placed.bounds;
  slot.matrix = placed.matrix;
  const auto pixels = [](Fixed low, Fixed high) {
    const int64_t e = int64_t{high} - low;
    if (e > 0x7FFF0000) return 0x7FFF;
    return static_cast<int32_t>((std::max<int64_t>(e, 0) + 0xFFFF) >> 16);
  };
  slot.width = pixels(bounds.x0, bounds.x1);
  slot.height = pixels(bounds.y0, bounds.y1);
}

PixelSize SlotPlacer::CellSize(const PageSlot& slot, int32_t column, int32_t row) const {
  const bool has_placement = slot.placement.has_value();
  const int64_t width = int64_t{slot.width} + layout_.LeftMargin(column, has_placement) +
                        layout_.RightMargin(column, has_placement);
  int64_t height = int64_t{slot.height} + layout_.TopMargin(row, has_placement) +
                   layout_.BottomMargin(row, has_placement);
  // Reflowed pages are read from the window's top: the last one's cell reaches at least a
  // window down, so that it too can stand at the top (its text is as short as it is).
  if (layout_.IsReflowMode() && row == layout_.rows - 1) {
    height = std::max<int64_t>(height, view_.height);
  }
  return {static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX)),
          static_cast<int32_t>(std::min<int64_t>(height, INT32_MAX))};
}

// --- Growth. Left and up stop once the view's near edge is covered; right and down once the
// whole window is, bars included, so that the slots still cover it when a bar goes.

bool SlotPlacer::GrowLeft() {
  PageLayout& l = layout_;
  if (l.view_rect.x0 >= l.visible_start_x) return false;
  while (l.slot_range.x0 > 0) {
    ExtendLeft();
    if (l.view_rect.x0 >= l.visible_start_x) return false;
  }
  l.view_rect = ShiftRectRight(l.view_rect, l.visible_start_x - l.view_rect.x0);
  return l.slot_range.x1 < l.columns;
}

bool SlotPlacer::GrowUp() {
  PageLayout& l = layout_;
  if (l.view_rect.y0 >= l.visible_start_y) return false;
  // Rows go in at the front of the slots: added in doubling batches, a view far above its
  // page moves the laid-out slots a logarithmic number of times rather than once a row.
  int32_t batch = 1;
  while (l.slot_range.y0 > 0) {
    if (ExtendUp(std::min(batch, l.slot_range.y0))) return false;
    batch = batch < (1 << 24) ? batch * 2 : batch;
  }
  l.view_rect = ShiftRectDown(l.view_rect, l.visible_start_y - l.view_rect.y0);
  return l.slot_range.y1 < l.rows;
}

bool SlotPlacer::GrowRight() {
  PageLayout& l = layout_;
  const auto covered = [&] {
    return l.visible_end_x - l.params.window_width - l.view_rect.x0 >= 0;
  };
  if (covered()) return false;
  while (l.slot_range.x1 < l.columns && !covered()) ExtendRight();
  if (l.view_rect.x1 <= l.visible_end_x) return false;
  l.view_rect = ShiftRectLeft(l.view_rect, l.view_rect.x1 - l.visible_end_x);
  return l.slot_range.x0 > 0;
}

bool SlotPlacer::GrowDown() {
  PageLayout& l = layout_;
  const auto covered = [&] {
    return l.visible_end_y - l.params.window_height - l.view_rect.y0 >= 0;
  };
  if (covered()) return false;
  while (l.slot_range.y1 < l.rows && !covered()) ExtendDown();
  if (l.view_rect.y1 <= l.visible_end_y) return false;
  l.view_rect = ShiftRectUp(l.view_rect, l.view_rect.y1 - l.visible_end_y);
  return l.slot_range.y0 > 0;
}

void SlotPlacer::ExtendLeft() {
  layout_.AddColumnLeft(0);
  FillColumn(layout_.slot_range.x0);
}

void SlotPlacer::ExtendRight() {
  layout_.AddColumnRight(0);
  FillColumn(layout_.slot_range.x1 - 1);
}

// Lays out up to `count` rows above the grid, nearest first, and stops once the view's top
// edge is covered; the rows not reached go again. Every new row lies above the anchor's, so
// each stacks upward from the one below it. Returns whether the view's top is covered.
bool SlotPlacer::ExtendUp(int32_t count) {
  PageLayout& l = layout_;
  l.AddRowsTop(count);
  const int64_t bottom = l.visible_start_y;
  int64_t top = bottom;
  int32_t row = l.slot_range.y0 + count - 1;
  bool covered = false;
  for (; row >= l.slot_range.y0 && !covered; --row) {
    l.row_ends[static_cast<size_t>(row - l.slot_range.y0)] = top;
    top -= PlaceRow(row);
    covered = l.view_rect.y0 >= top;
  }
  l.visible_start_y = top;
  l.extent.y0 -= bottom - top;
  if (row >= l.slot_range.y0) l.DropRowsTop(row - l.slot_range.y0 + 1);
  return covered;
}

void SlotPlacer::ExtendDown() {
  layout_.AddRowBottom(0);
  FillRow(layout_.slot_range.y1 - 1);
}

void SlotPlacer::FillColumn(int32_t column) {
  PageLayout& l = layout_;
  for (int32_t row = l.slot_range.y0; row < l.slot_range.y1; ++row) {
    l.SlotAt(column, row) = PlacePageSlot(column, row);
  }
  int64_t widest = kSmallestCell;
  for (int32_t row = l.slot_range.y0; row < l.slot_range.y1; ++row) {
    const PixelSize cell = CellSize(l.SlotAt(column, row), column, row);
    widest = std::max<int64_t>(widest, cell.width);
    if (l.RowStart(row + 1) - l.RowStart(row) < cell.height) ResizeRow(row, cell.height);
  }
  ResizeColumn(column, widest);
}

void SlotPlacer::FillRow(int32_t row) { ResizeRow(row, PlaceRow(row)); }

int64_t SlotPlacer::PlaceRow(int32_t row) {
  PageLayout& l = layout_;
  for (int32_t column = l.slot_range.x0; column < l.slot_range.x1; ++column) {
    l.SlotAt(column, row) = PlacePageSlot(column, row);
  }
  int64_t tallest = kSmallestCell;
  for (int32_t column = l.slot_range.x0; column < l.slot_range.x1; ++column) {
    const PixelSize cell = CellSize(l.SlotAt(column, row), column, row);
    tallest = std::max<int64_t>(tallest, cell.height);
    if (l.ColumnStart(column + 1) - l.ColumnStart(column) < cell.width) {
      ResizeColumn(column, cell.width);
    }
  }
  return tallest;
}

// The edges of one axis of the laid-out grid that a resize moves.
struct AxisEdges {
  HeapVector<int64_t>& ends;
  int64_t& visible_start;
  int64_t& extent_start;
  int64_t& visible_end;
  int64_t& extent_end;
  int32_t first_laid_out;
};

// Resizing keeps the anchor page where it is: cells before the anchor's grow towards the start,
// cells after it towards the end, and the anchor's own cell grows around its page. The page
// moves within its cell by (after - before), so the cell's start moves by (before - after) and
// its end by the size's change less that. `place(size)` is where the anchor page starts in its
// cell of that size.
template <class Place>
void ResizeCell(const AxisEdges& axis, int32_t index, int32_t anchor, int64_t old_size,
                int64_t size, Place place) {
  int64_t start_shift = 0;
  int64_t end_shift = 0;
  if (index < anchor) {
    start_shift = old_size - size;
  } else if (index > anchor) {
    end_shift = size - old_size;
  } else {
    const int64_t before = place(old_size);
    const int64_t after = place(size);
    start_shift = before - after;
    end_shift = size - old_size - (after - before);
  }
  const auto first_moved = static_cast<size_t>(index - axis.first_laid_out);
  // Only the entries that move are touched: growing the range by one cell at a time stays
  // linear in the cells.
  if (start_shift != 0) {
    for (size_t i = 0; i < first_moved; ++i) axis.ends[i] += start_shift;
  }
  if (end_shift != 0) {
    for (size_t i = first_moved; i < axis.ends.Size(); ++i) axis.ends[i] += end_shift;
  }
  axis.visible_start += start_shift;
  axis.extent_start += start_shift;
  axis.visible_end += end_shift;
  axis.extent_end += end_shift;
}

void SlotPlacer::ResizeColumn(int32_t column, int64_t width) {
  PageLayout& l = layout_;
  const PageSlot& anchor = l.SlotAt(anchor_column_, anchor_row_);
  const bool has_placement = anchor.placement.has_value();
  ResizeCell({l.column_ends, l.visible_start_x, l.extent.x0, l.visible_end_x, l.extent.x1,
              l.slot_range.x0},
             column, anchor_column_, l.ColumnStart(column + 1) - l.ColumnStart(column), width,
             [&](int64_t size) {
               return l.PlaceInCellX(has_placement, column, 0, size, anchor.width);
             });
}

void SlotPlacer::ResizeRow(int32_t row, int64_t height) {
  PageLayout& l = layout_;
  const PageSlot& anchor = l.SlotAt(anchor_column_, anchor_row_);
  const bool has_placement = anchor.placement.has_value();
  ResizeCell({l.row_ends, l.visible_start_y, l.extent.y0, l.visible_end_y, l.extent.y1,
              l.slot_range.y0},
             row, anchor_row_, l.RowStart(row + 1) - l.RowStart(row), height,
             [&](int64_t size) {
               return l.PlaceInCellY(has_placement, row, 0, size, anchor.height);
             });
}

// One axis of the view, for centring: the view rectangle's edges on it, its bar (which takes
// from this axis's size and goes when the other axis fits), the grid's range on it and the
// other axis's laid-out and view sizes (the laid-out size counts only when the other axis is
// laid out whole: the estimate of the rest does not fit the view).
struct CentredAxis {
  AxisEdges edges;
  int64_t& view_start;
  int64_t& view_end;
  bool& bar_shown;
  bool bar_as_needed;
  int32_t bar_size;
  int32_t range_end;
  int32_t count;
  int64_t other_laid_out;
  int64_t other_view;
  bool other_whole;
};

// A document narrower (lower) than the view fills it: a single column's (row's) cell grows
// around its page, several share the spare size; a bar shown as needed goes when the other
// axis fits too. `resize_single(size)` resizes the only cell.
template <class ResizeSingle>
void CentreAxis(const CentredAxis& a, ResizeSingle resize_single) {
  const int64_t laid_out = a.edges.visible_end - a.edges.visible_start;
  if (laid_out > a.view_end - a.view_start || a.edges.first_laid_out != 0 ||
      a.range_end != a.count) {
    return;
  }
  if (a.bar_as_needed && a.bar_shown && a.other_whole && a.other_laid_out <= a.other_view) {
    a.bar_shown = false;
    a.view_end += a.bar_size;
  }
  const int64_t view_size = a.view_end - a.view_start;
  if (a.count == 1) {
    resize_single(view_size);
  } else {
    const int64_t spare = view_size - laid_out;
    const int64_t before = spare / 2;
    const int64_t after = spare - before;
    a.edges.visible_start -= before;
    a.edges.extent_start -= before;
    a.edges.visible_end += after;
    a.edges.ends.Back() += after;
    a.edges.extent_end += after;
  }
  a.view_start = a.edges.extent_start;
  a.view_end = a.edges.extent_end;
}

void SlotPlacer::CentreHorizontally() {
  PageLayout& l = layout_;
  CentreAxis({{l.column_ends, l.visible_start_x, l.extent.x0, l.visible_end_x, l.extent.x1,
               l.slot_range.x0},
              l.view_rect.x0, l.view_rect.x1, l.vertical_bar_shown,
              l.params.vertical_bar_mode == kBarAsNeeded, l.params.vertical_bar_width,
              l.slot_range.x1, l.columns, l.visible_end_y - l.visible_start_y,
              l.view_rect.y1 - l.view_rect.y0,
              l.slot_range.y0 == 0 && l.slot_range.y1 == l.rows},
             [&](int64_t size) { ResizeColumn(0, size); });
}

void SlotPlacer::CentreVertically() {
  PageLayout& l = layout_;
  CentreAxis({{l.row_ends, l.visible_start_y, l.extent.y0, l.visible_end_y, l.extent.y1,
               l.slot_range.y0},
              l.view_rect.y0, l.view_rect.y1, l.horizontal_bar_shown,
              l.params.horizontal_bar_mode == kBarAsNeeded, l.params.horizontal_bar_height,
              l.slot_range.y1, l.rows, l.visible_end_x - l.visible_start_x,
              l.view_rect.x1 - l.view_rect.x0,
              l.slot_range.x0 == 0 && l.slot_range.x1 == l.columns},
             [&](int64_t size) { ResizeRow(0, size); });
}

}  // namespace

WideRect ViewRectFromPosition(const ViewParams& params, const PageLayout& layout) {
  const PixelSize view = UsableViewSize(layout);
  const ViewPosition& position = params.position;
  const GridCell cell = CellOfPage(layout, layout.anchor_page);
  const PageSlot& anchor = layout.SlotAt(cell.column, cell.row);
  const WidePoint window =
      RotatePointInExtent({position.window_x, position.window_y},
                          InvertQuarterTurn(params.layout_rotation), view.width, view.height);
  int64_t ax = 0;
  int64_t ay = 0;
  if (position.kind == ViewPosition::kCellOffset) {
    const bool has_placement = anchor.placement.has_value();
    ax = int64_t{position.x} -
         int64_t{layout.LeftMargin(static_cast<int32_t>(cell.column), has_placement)} * 65536;
    ay = int64_t{position.y} -
         int64_t{layout.TopMargin(static_cast<int32_t>(cell.row), has_placement)} * 65536;
  } else {
    // Saturating: a point far off its page puts the view at the far edge of what the slot's
    // pixels can reach, not at a wrapped position on the other side.
    const FixedPoint p = TransformPointSaturated(anchor.matrix, {position.x, position.y});
    ax = p.x;
    ay = p.y;
  }
  const int64_t x0 = RoundToLayoutPixels(ax) - window.x;
  const int64_t y0 = RoundToLayoutPixels(ay) - window.y;
  return {x0, y0, x0 + view.width, y0 + view.height};
}

void LayoutPageSlots(PageLayout& layout, PageTable& table, LayoutReflowSource* reflow,
                     bool load) {
  SlotPlacer(layout, table, reflow, load).Run();
}

}  // namespace scryva
