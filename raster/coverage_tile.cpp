#include "raster/coverage_tile.h"

#include <algorithm>
#include <cstring>

#include "runtime/arena.h"
#include "runtime/work_budget.h"
#include "raster/coverage_bytes.h"
#include "raster/coverage_row_scan.h"
#include "raster/segment_crossing.h"

namespace scryva {

namespace {

// What each active chain costs of the work budget per grid row, for the row step and again
// for the span building.
constexpr int32_t kEntryWork = 100;

// Rows with fewer entries than this are sorted by insertion.
constexpr size_t kCountingSortMin = 64;

// Tiles with fewer chains on their clip borders walk them like any other.
constexpr size_t kBorderChainsMin = 16;

// Pixel rows with more active chains than this build every grid row's spans: ordering them by
// insertion could cost their square.
constexpr size_t kApartChainsMax = 48;

// Charges `units` in pieces that fit the budget's counter.
void ChargeWork(EngineContext& ctx, int64_t units) {
  constexpr int64_t kPiece = int64_t{1} << 30;
  for (; units > kPiece; units -= kPiece) ChargeWorkBudget(ctx, static_cast<int32_t>(kPiece));
  if (units > 0) ChargeWorkBudget(ctx, static_cast<int32_t>(units));
}

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

CoverageTile::CoverageTile(EngineContext& ctx, Arena& arena, const IntRect& tile, int32_t grid,
                           bool hairline, bool even_odd, const FixedMatrix& matrix,
                           const PathWalkInput& input)
    : ctx_(ctx),
      tile_(tile),
      grid_(grid),
      hairline_(hairline),
      even_odd_(even_odd),
      edges_(arena),
      bounds_{tile.x0, tile.y0, tile.x0, tile.y0},
      active_(arena),
      entries_(arena),
      sorted_(arena),
      cell_counts_(arena),
      arena_(arena) {
  EdgeBuilder builder(ctx, arena, tile, grid, hairline, matrix, edges_);
  builder.Walk(input);
  FixedRect b = edges_.bounds;
  if (b.x0 > b.x1 || b.y0 > b.y1) return;
  if (hairline_) {
    // A hairline lights the cells its segments pass through, and one lying on a cell edge
    // lights the cells below it and to its right: its box reaches into them.
    b.x1 = FixedAddSaturated(b.x1, 1);
    b.y1 = FixedAddSaturated(b.y1, 1);
  }
  // Nothing is drawn when the edges' box, rounded to whole cells, is empty.
  const IntRect cells = RoundRectOutward(b);
  if (cells.x0 >= cells.x1 || cells.y0 >= cells.y1) return;
  const int64_t unit = int64_t{grid} * 65536;
  const IntRect device{
      static_cast<int32_t>(std::max<int64_t>(FloorDiv(b.x0, unit) + tile.x0, tile.x0)),
      static_cast<int32_t>(std::max<int64_t>(FloorDiv(b.y0, unit) + tile.y0, tile.y0)),
      static_cast<int32_t>(std::min<int64_t>(-FloorDiv(-int64_t{b.x1}, unit) + tile.x0, tile.x1)),
      static_cast<int32_t>(std::min<int64_t>(-FloorDiv(-int64_t{b.y1}, unit) + tile.y0, tile.y1))};
  if (device.x0 >= device.x1 || device.y0 >= device.y1) return;
  bounds_ = device;
  spans_ = arena.New<ArenaVector<int32_t>>(arena);
  const size_t width = static_cast<size_t>(bounds_.x1 - bounds_.x0) + 2;
  cells_ = static_cast<int32_t*>(arena.Allocate(width * sizeof(int32_t)));
  whole_ = static_cast<int32_t*>(arena.Allocate(width * sizeof(int32_t)));
  coverage_ = static_cast<int32_t*>(arena.Allocate(width * sizeof(int32_t)));
  if (!hairline_) CollectBorderChains(arena);
  const size_t chains = edges_.chains.Size();
  walks_ = static_cast<ChainWalk*>(arena.Allocate(std::max<size_t>(chains, 1) * sizeof(ChainWalk)));
  for (size_t i = 0; i < chains; ++i) ::new (&walks_[i]) ChainWalk();
}

void CoverageTile::CollectBorderChains(Arena& arena) {
  ArenaVector<GridChain>& chains = edges_.chains;
  size_t border_chains = 0;
  for (const GridChain& chain : chains) border_chains += chain.border != 0 ? 1 : 0;
  // A few are cheaper walked with the rest.
  if (border_chains < kBorderChainsMin) return;
  grid_rows_ = (tile_.y1 - tile_.y0) * grid_;
  const size_t slots = static_cast<size_t>(grid_rows_) + 1;
  for (int side = 0; side < 2; ++side) {
    border_counts_[side] = static_cast<int32_t*>(arena.Allocate(slots * sizeof(int32_t)));
    border_directions_[side] = static_cast<int32_t*>(arena.Allocate(slots * sizeof(int32_t)));
    std::fill(border_counts_[side], border_counts_[side] + slots, 0);
    std::fill(border_directions_[side], border_directions_[side] + slots, 0);
  }
  // A chain meets grid row r when top_y < (r + 1) 65536 and bottom_y >= r 65536: the rows
  // from top_y >> 16 to bottom_y >> 16, marked as changes and summed below.
  size_t kept = 0;
  for (size_t i = 0; i < chains.Size(); ++i) {
    const GridChain& chain = chains[i];
    if (chain.border == 0) {
      chains[kept++] = chain;
      continue;
    }
    const int side = chain.border < 0 ? 0 : 1;
    const int32_t first = std::max<int32_t>(chain.top_y >> 16, 0);
    const int32_t last = std::min<int32_t>(chain.bottom_y >> 16, grid_rows_ - 1);
    if (first > last) continue;
    ++border_counts_[side][first];
    --border_counts_[side][last + 1];
    border_directions_[side][first] += chain.direction;
    border_directions_[side][last + 1] -= chain.direction;
  }
  while (chains.Size() > kept) chains.PopBack();
  for (int side = 0; side < 2; ++side) {
    for (int32_t r = 1; r < grid_rows_; ++r) {
      border_counts_[side][r] += border_counts_[side][r - 1];
      border_directions_[side][r] += border_directions_[side][r - 1];
    }
  }
}

void CoverageTile::AddBorderEntry(int side, int32_t r) {
  if (border_counts_[side] == nullptr || r < 0 || r >= grid_rows_) return;
  const int32_t count = border_counts_[side][r];
  if (count == 0) return;
  // The chains share one cell and x, and the spans of a row do not depend on the order within
  // a cell: taken one after another they change the winding by the sum of their directions
  // (by the parity of their count under the even-odd rule), and a winding that returns to 0
  // among them ends no span, since the next one starts it again in the same cell.
  const Fixed x = side == 0 ? edges_.border_x0 : edges_.border_x1;
  const int32_t direction = even_odd_ ? (count & 1) : border_directions_[side][r];
  entries_.PushBack({x, x, direction});
}

void CoverageTile::SetRow(int32_t y) {
  row_ = y;
  prepared_ = false;
}

void CoverageTile::PrepareRow() {
  const size_t width = static_cast<size_t>(bounds_.x1 - bounds_.x0);
  // The sweep below leaves the counts cleared for the next row; they are cleared here only
  // when fresh, or when a row was left half counted (the work budget ran out).
  if (counts_dirty_) {
    std::fill(cells_, cells_ + width + 2, 0);
    std::fill(whole_, whole_ + width + 2, 0);
  }
  counts_dirty_ = true;
  const int32_t first = grid_ * (row_ - tile_.y0);
  // Four grid rows give the walk by chains too little to share out its work per chain: the
  // path grid (hairlines included) keeps the plain walk.
  if (plain_ || grid_ != 16 || hairline_) {
    for (int32_t k = 0; k < grid_; ++k) {
      AdvanceTo(first + k);
      BuildSpans(first + k, *spans_);
      AccumulateSpans(*spans_);
    }
  } else {
    PrepareRowByChains<16>(first);
  }
  const int32_t columns = static_cast<int32_t>(width);
  if (plain_) {
    SweepCellRowPlain(cells_, whole_, columns, coverage_);
  } else {
    SweepCellRow(cells_, whole_, columns, coverage_);
  }
  counts_dirty_ = false;
  prepared_ = true;
}

template <int G>
inline void CoverageTile::AddCellsFrom(int32_t x, int32_t sign) {
  // Cells beyond the bounds fall on their first or last column: the columns inside see the
  // same counts.
  constexpr int kShift = G == 16 ? 4 : 2;
  const int32_t limit = (bounds_.x1 - bounds_.x0) * G;
  x = std::clamp(x, 0, limit);
  const int32_t pixel = x >> kShift;
  cells_[pixel] += sign * (G - (x & (G - 1)));
  whole_[pixel + 1] += sign * G;
}

template <int G>
void CoverageTile::PrepareRowByChains(int32_t first) {
  const int32_t last = first + G - 1;
  // As AdvanceTo, for the pixel row's grid rows together: a chain that begins below the first
  // of them or ends above the last is simply absent from some.
  if (last >= current_grid_row_) {
    current_grid_row_ = last;
    const size_t chain_count = edges_.chains.Size();
    while (next_chain_ < chain_count && (edges_.chains[next_chain_].top_y >> 16) <= last) {
      active_.PushBack(next_chain_++);
    }
    const int64_t row_top = int64_t{first} * 65536;
    size_t kept = 0;
    for (size_t i = 0; i < active_.Size(); ++i) {
      if (edges_.chains[active_[i]].bottom_y >= row_top) active_[kept++] = active_[i];
    }
    while (active_.Size() > kept) active_.PopBack();
  }
  const size_t count = active_.Size();
  const bool borders = border_counts_[0] != nullptr;
  if (count == 0 && !borders) return;
  ChargeWork(ctx_, int64_t{kEntryWork} * 2 * G * static_cast<int64_t>(count));
  const bool by_spans = borders || count > kApartChainsMax;
  if (count * 2 * G > extents_capacity_) {
    extents_capacity_ = std::max(count * 2 * G, extents_capacity_ * 2);
    extents_ = static_cast<Fixed*>(arena_.Allocate(extents_capacity_ * sizeof(Fixed)));
  }
  for (size_t j = 0; j < count; ++j) {
    const uint32_t index = active_[j];
    Fixed* lo = extents_ + 2 * G * j;
    ChainRowRanges<G>(edges_, edges_.chains[index], walks_[index], first, lo, lo + G);
  }
  if (by_spans) {
    for (size_t k = 0; k < G; ++k) AddRowBySpans<G>(first, k, count, false);
    return;
  }
  OrderChains<G>(count);
  if (AddApartChains<G>(first, count)) return;
  for (size_t k = 0; k < G; ++k) {
    if (!AddApartRow<G>(k, count)) AddRowBySpans<G>(first, k, count, true);
  }
}

void CoverageTile::ReserveOrder(size_t count) {
  if (count <= order_capacity_) return;
  order_capacity_ = std::max(count, order_capacity_ * 2);
  order_ = static_cast<uint32_t*>(arena_.Allocate(order_capacity_ * sizeof(uint32_t)));
  order_least_ = static_cast<Fixed*>(arena_.Allocate(order_capacity_ * sizeof(Fixed)));
  order_greatest_ = static_cast<Fixed*>(arena_.Allocate(order_capacity_ * sizeof(Fixed)));
  order_direction_ = static_cast<int32_t*>(arena_.Allocate(order_capacity_ * sizeof(int32_t)));
  pending_ = static_cast<int32_t*>(arena_.Allocate((2 * order_capacity_ + 2) * sizeof(int32_t)));
}

void CoverageTile::InsertInOrder(size_t at, uint32_t index, Fixed least, Fixed greatest) {
  // By insertion: the order rarely changes from one pixel row to the next.
  while (at > 0 && order_least_[at - 1] > least) {
    order_[at] = order_[at - 1];
    order_least_[at] = order_least_[at - 1];
    order_greatest_[at] = order_greatest_[at - 1];
    --at;
  }
  order_[at] = index;
  order_least_[at] = least;
  order_greatest_[at] = greatest;
}

template <int G>
void CoverageTile::OrderChains(size_t count) {
  ReserveOrder(count);
  for (size_t j = 0; j < count; ++j) {
    const Fixed* lo = extents_ + 2 * G * j;
    const Fixed* hi = lo + G;
    Fixed least = kFixedMax;
    Fixed greatest = kFixedMin;
    for (int k = 0; k < G; ++k) {
      least = std::min(least, lo[k]);
      greatest = std::max(greatest, hi[k]);
    }
    InsertInOrder(j, static_cast<uint32_t>(j), least, greatest);
  }
  for (size_t i = 0; i < count; ++i) {
    order_direction_[i] = edges_.chains[active_[order_[i]]].direction;
  }
}

template <int G>
bool CoverageTile::AddApartChains(int32_t first, size_t count) {
  // Every chain must meet every grid row: a chain's rows run from its top to its bottom
  // without a gap, since each of its segments begins at the height where the one before ends.
  const int64_t row_top = int64_t{first} * 65536;
  for (size_t j = 0; j < count; ++j) {
    const GridChain& chain = edges_.chains[active_[j]];
    if (chain.top_y >= row_top + 65536 || chain.bottom_y < row_top + (G - 1) * 65536) {
      return false;
    }
  }
  for (size_t i = 0; i + 1 < count; ++i) {
    if ((order_greatest_[i] >> 16) >= (order_least_[i + 1] >> 16)) return false;
  }
  // Every grid row has the chains in this order, one entry each in cells of their own: a span
  // starts at the first cell of a chain that the winding enters the shape at, and ends after
  // the last cell of the chain that brings it back to 0 (or of the last chain).
  int32_t winding = 0;
  for (size_t i = 0; i < count; ++i) {
    const Fixed* lo = extents_ + 2 * G * order_[i];
    const int32_t direction = order_direction_[i];
    const bool starts = winding == 0;
    winding = even_odd_ ? (winding ^ (direction != 0 ? 1 : 0)) : winding + direction;
    const bool ends = winding == 0 || i + 1 == count;
    if (starts) AddChainCells<G>(lo, order_least_[i] >> 16, order_greatest_[i] >> 16, 0, 1);
    if (ends) {
      AddChainCells<G>(lo + G, order_least_[i] >> 16, order_greatest_[i] >> 16, 1, -1);
    }
  }
  return true;
}

template <int G>
void CoverageTile::AddChainCells(const Fixed* values, int32_t least_cell, int32_t greatest_cell,
                                 int32_t offset, int32_t sign) {
  constexpr int kShift = G == 16 ? 4 : 2;
  const int32_t base = (bounds_.x0 - tile_.x0) * G - offset;
  const int32_t low = least_cell - base;
  const int32_t high = greatest_cell - base;
  const int32_t limit = (bounds_.x1 - bounds_.x0) * G;
  if (low >= 0 && high < limit && (low >> kShift) == (high >> kShift)) {
    // Every row's cell in one column: its count changes by the rows' cells inside it, and the
    // columns after it by whole rows.
    const int32_t pixel = low >> kShift;
    int32_t sum = 0;
    for (int k = 0; k < G; ++k) sum += values[k] >> 16;
    cells_[pixel] += sign * (G * G - (sum - G * base) + G * G * pixel);
    whole_[pixel + 1] += sign * G * G;
    return;
  }
  const int32_t first_pixel = std::clamp(low, 0, limit) >> kShift;
  // (Both columns inside the counts: one past the last pixel holds only cells added at the end.)
  if ((std::clamp(high, 0, limit) >> kShift) - first_pixel <= 1 &&
      first_pixel < bounds_.x1 - bounds_.x0) {
    // Every row's cell in one of two columns, the common case of a steep edge: the rows are
    // summed per column without a branch (which column a row falls in is as good as random).
    int32_t cells_all = 0;
    int32_t cells_second = 0;
    int32_t rows_second = 0;
    for (int k = 0; k < G; ++k) {
      const int32_t x = std::clamp((values[k] >> 16) - base, 0, limit);
      const int32_t second = (x >> kShift) - first_pixel;
      const int32_t part = G - (x & (G - 1));
      cells_all += part;
      cells_second += part & -second;
      rows_second += second;
    }
    cells_[first_pixel] += sign * (cells_all - cells_second);
    whole_[first_pixel + 1] += sign * G * (G - rows_second);
    cells_[first_pixel + 1] += sign * cells_second;
    whole_[first_pixel + 2] += sign * G * rows_second;
    return;
  }
  // Rows whose cells fall in one column one after another are summed before they are
  // added: the counts in memory change once per column instead of once per row.
  const int32_t width_cells = limit;
  int32_t column = -1;
  int32_t column_cells = 0;
  int32_t column_rows = 0;
  for (int k = 0; k < G; ++k) {
    const int32_t x = std::clamp((values[k] >> 16) - base, 0, width_cells);
    const int32_t pixel = x >> kShift;
    if (pixel != column) {
      if (column_rows != 0) {
        cells_[column] += sign * column_cells;
        whole_[column + 1] += sign * G * column_rows;
      }
      column = pixel;
      column_cells = 0;
      column_rows = 0;
    }
    column_cells += G - (x & (G - 1));
    ++column_rows;
  }
  cells_[column] += sign * column_cells;
  whole_[column + 1] += sign * G * column_rows;
}

template <int G>
bool CoverageTile::AddApartRow(size_t k, size_t count) {
  // The chains that meet the row, in the order found, must each lie in cells beyond the last
  // cell of the one before. Checked in the same pass that finds the span boundaries, which
  // alternate (start, end, ...) as the winding leaves 0 and returns to it; added once the row
  // holds.
  int32_t reach = INT32_MIN;
  int32_t winding = 0;
  size_t boundaries = 0;
  for (size_t i = 0; i < count; ++i) {
    const Fixed* lo = extents_ + 2 * G * order_[i];
    const Fixed lo_k = lo[k];
    const Fixed hi_k = lo[G + k];
    if (lo_k > hi_k) continue;
    const int32_t start = lo_k >> 16;
    if (start <= reach) return false;
    reach = hi_k >> 16;
    if (winding == 0) pending_[boundaries++] = start;
    const int32_t direction = order_direction_[i];
    winding = even_odd_ ? (winding ^ (direction != 0 ? 1 : 0)) : winding + direction;
    if (winding == 0) pending_[boundaries++] = reach + 1;
  }
  // A winding that does not return to 0 ends after the last chain.
  if (winding != 0) pending_[boundaries++] = reach + 1;
  const int32_t base = (bounds_.x0 - tile_.x0) * G;
  for (size_t i = 0; i < boundaries; i += 2) {
    AddCellsFrom<G>(pending_[i] - base, 1);
    AddCellsFrom<G>(pending_[i + 1] - base, -1);
  }
  return true;
}

template <int G>
void CoverageTile::AddRowBySpans(int32_t first, size_t k, size_t count, bool ordered) {
  entries_.Clear();
  // In the order found for the pixel row the entries come nearly sorted.
  for (size_t i = 0; i < count; ++i) {
    const size_t j = ordered ? order_[i] : i;
    const Fixed lo = extents_[2 * G * j + k];
    const Fixed hi = extents_[2 * G * j + G + k];
    if (lo <= hi) entries_.PushBack({lo, hi, edges_.chains[active_[j]].direction});
  }
  AddBorderEntry(0, first + static_cast<int32_t>(k));
  AddBorderEntry(1, first + static_cast<int32_t>(k));
  if (entries_.IsEmpty()) return;
  SpansFromEntries(*spans_);
  AccumulateSpans(*spans_);
}

void CoverageTile::AccumulateSpans(const ArenaVector<int32_t>& spans) {
  // Cells relative to the first column of the bounds, kept inside them.
  const int64_t base = int64_t{bounds_.x0 - tile_.x0} * grid_;
  const int64_t limit = int64_t{bounds_.x1 - bounds_.x0} * grid_;
  const size_t count = spans.Size() & ~size_t{1};
  for (size_t i = 0; i < count; i += 2) {
    const int64_t s = std::max<int64_t>(spans[i] - base, 0);
    const int64_t e = std::min<int64_t>(spans[i + 1] - base, limit);
    if (s >= e) continue;
    const int64_t p0 = s / grid_;
    const int64_t p1 = e / grid_;
    if (p0 == p1) {
      cells_[p0] += static_cast<int32_t>(e - s);
      continue;
    }
    cells_[p0] += static_cast<int32_t>((p0 + 1) * grid_ - s);
    whole_[p0 + 1] += grid_;
    whole_[p1] -= grid_;
    cells_[p1] += static_cast<int32_t>(e - p1 * grid_);
  }
}

void CoverageTile::AdvanceTo(int32_t r) {
  // Rows only move forward: an earlier row leaves the list where it is.
  if (r < current_grid_row_) return;
  current_grid_row_ = r;
  const size_t chain_count = edges_.chains.Size();
  while (next_chain_ < chain_count && (edges_.chains[next_chain_].top_y >> 16) <= r) {
    active_.PushBack(next_chain_++);
  }
  const int64_t row_top = int64_t{r} * 65536;
  size_t kept = 0;
  for (size_t i = 0; i < active_.Size(); ++i) {
    if (edges_.chains[active_[i]].bottom_y >= row_top) active_[kept++] = active_[i];
  }
  while (active_.Size() > kept) active_.PopBack();
  if (kept != 0) ChargeWorkBudget(ctx_, static_cast<int32_t>(kept) * kEntryWork);
}

void CoverageTile::BuildSpans(int32_t r, ArenaVector<int32_t>& spans) {
  spans.Clear();
  entries_.Clear();
  const int64_t row_top = int64_t{r} * 65536;
  const int64_t row_bottom = row_top + 65536;
  for (const uint32_t index : active_) {
    GridChain& chain = edges_.chains[index];
    while (chain.cursor < chain.last && edges_.segments[chain.cursor].y_bottom < row_top) {
      ++chain.cursor;
    }
    bool found = false;
    int64_t lo = 0;
    int64_t hi = 0;
    for (uint32_t i = chain.cursor; i < chain.last; ++i) {
      const GridSegment& s = edges_.segments[i];
      if (s.y_top >= row_bottom) break;
      if (s.y_bottom < row_top) continue;
      int64_t a;
      int64_t b;
      if (s.flat || s.y_top == s.y_bottom) {
        a = s.x_top;
        b = s.x_bottom;
      } else {
        const int64_t ya = std::max<int64_t>(s.y_top, row_top);
        const int64_t yb = std::min<int64_t>(s.y_bottom, row_bottom);
        a = chain.crossing_segment == i && chain.crossing_y == ya ? chain.crossing_x
                                                                   : SegmentXAt(s, ya);
        b = SegmentXAt(s, yb);
        chain.crossing_segment = i;
        chain.crossing_y = yb;
        chain.crossing_x = b;
      }
      if (a > b) std::swap(a, b);
      if (!found) {
        lo = a;
        hi = b;
        found = true;
      } else {
        lo = std::min(lo, a);
        hi = std::max(hi, b);
      }
    }
    if (found) {
      entries_.PushBack({static_cast<Fixed>(lo), static_cast<Fixed>(hi), chain.direction});
    }
  }
  AddBorderEntry(0, r);
  AddBorderEntry(1, r);
  if (entries_.IsEmpty()) return;
  SpansFromEntries(spans);
}

void CoverageTile::SpansFromEntries(ArenaVector<int32_t>& spans) {
  spans.Clear();
  ChargeWorkBudget(ctx_, static_cast<int32_t>(entries_.Size()) * kEntryWork);
  SortEntriesByCell();
  if (hairline_) {
    for (const Entry& e : entries_) {
      const int32_t start = e.x_min >> 16;
      const int32_t end = std::max<int32_t>(
          start + 1, static_cast<int32_t>((int64_t{e.x_max} + 0xFFFF) >> 16));
      if (!spans.IsEmpty() && start <= spans.Back()) {
        spans.Back() = std::max(spans.Back(), end);
      } else {
        spans.PushBack(start);
        spans.PushBack(end);
      }
    }
    return;
  }
  // A span starts at the cell of the entry that enters the shape and ends after the furthest
  // cell any entry reached when the winding returns to 0: the cells edges pass through count.
  int32_t winding = 0;
  bool inside = false;
  int32_t reach = INT32_MIN;
  for (const Entry& e : entries_) {
    if (!inside) {
      const int32_t start = e.x_min >> 16;
      if (!spans.IsEmpty() && spans.Back() >= start) {
        spans.PopBack();  // the previous span continues
      } else {
        spans.PushBack(start);
      }
      inside = true;
    }
    winding = even_odd_ ? (winding ^ (e.direction != 0 ? 1 : 0)) : winding + e.direction;
    reach = std::max(reach, e.x_max >> 16);
    if (winding == 0) {
      spans.PushBack(reach + 1);
      inside = false;
    }
  }
  if (inside) spans.PushBack(reach + 1);
}

void CoverageTile::SortEntriesByCell() {
  const size_t count = entries_.Size();
  const auto cell = [](const Entry& e) { return e.x_min >> 16; };
  if (count < kCountingSortMin) {
    // By insertion: few entries, and those of a pixel row walked by chains come nearly in
    // order.
    Entry* e = entries_.begin();
    for (size_t i = 1; i < count; ++i) {
      const Entry moved = e[i];
      const int32_t c = cell(moved);
      size_t at = i;
      for (; at > 0 && cell(e[at - 1]) > c; --at) e[at] = e[at - 1];
      e[at] = moved;
    }
    return;
  }
  int32_t low = INT32_MAX;
  int32_t high = INT32_MIN;
  for (const Entry& e : entries_) {
    low = std::min(low, cell(e));
    high = std::max(high, cell(e));
  }
  const int64_t range = int64_t{high} - low + 1;
  // A comparison sort costs about n log n; counting costs n plus the cells spanned. Strokes
  // with thousands of dashes put thousands of entries in every row of a narrow tile, where
  // counting wins by far.
  if (range > static_cast<int64_t>(count) * 4) {
    std::sort(entries_.begin(), entries_.end(),
              [&cell](const Entry& a, const Entry& b) { return cell(a) < cell(b); });
    return;
  }
  cell_counts_.Clear();
  cell_counts_.Resize(static_cast<size_t>(range) + 1);
  for (const Entry& e : entries_) ++cell_counts_[static_cast<size_t>(cell(e) - low) + 1];
  for (size_t i = 1; i < cell_counts_.Size(); ++i) cell_counts_[i] += cell_counts_[i - 1];
  sorted_.Resize(count);
  for (const Entry& e : entries_) sorted_[cell_counts_[static_cast<size_t>(cell(e) - low)]++] = e;
  std::copy(sorted_.begin(), sorted_.end(), entries_.begin());
}

CoverageRun CoverageTile::Run(int32_t x, int32_t limit, uint8_t* row_bytes, int32_t column_x0) {
  if (x < bounds_.x0) return {std::min(limit, bounds_.x0), 0};
  if (x >= bounds_.x1) return {limit, 0};
  if (!prepared_) PrepareRow();
  const int32_t full = grid_ * grid_;
  const int32_t coverage = coverage_[x - bounds_.x0];
  limit = std::min(limit, bounds_.x1);
  const int32_t from = x - bounds_.x0;
  const int32_t to = limit - bounds_.x0;
  if (coverage == 0 || coverage == full) {
    // Only up to the limit: a consumer stepping in small pieces never pays for the whole row.
    const int32_t end = plain_ ? UniformRunEndPlain(coverage_, from + 1, to, coverage)
                               : UniformRunEnd(coverage_, from + 1, to, coverage);
    return {end + bounds_.x0, coverage == 0 ? 0 : 1};
  }
  const int32_t shift = grid_ == 4 ? 4 : 0;
  uint8_t* out = row_bytes + (static_cast<int64_t>(x) - column_x0);
  const int32_t written =
      plain_ ? PartialRunBytesPlain(coverage_ + from, to - from, full, shift, out)
             : PartialRunBytes(coverage_ + from, to - from, full, shift, out);
  return {x + std::max(written, 1), 2};
}

void CoverageTile::RowBytes(int32_t x0, int32_t x1, uint8_t* out) {
  const int32_t a = std::clamp(bounds_.x0, x0, x1);
  const int32_t b = std::clamp(bounds_.x1, a, x1);
  std::memset(out, 0, static_cast<size_t>(a - x0));
  std::memset(out + (b - x0), 0, static_cast<size_t>(x1 - b));
  if (a >= b) return;
  if (!prepared_) PrepareRow();
  // 16 x 16 cells count up to 256 and 4 x 4 cells go 16 apart.
  CellCountsToBytes(coverage_ + (a - bounds_.x0), b - a, grid_ == 4 ? 4 : 0, out + (a - x0));
}

}  // namespace scryva
