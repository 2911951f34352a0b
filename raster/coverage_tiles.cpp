#include "raster/coverage_tiles.h"

#include <algorithm>
#include <cstring>

#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "raster/coverage_tile.h"
#include "raster/grid_point.h"

namespace scryva {

namespace {

// A tile's grid, with one pixel of margin on each side, must stay below 32,767 grid units.
int32_t TileSizeForGrid(int32_t grid) { return grid == 16 ? 2000 : 8000; }

// The device box of every point of the path (control points included), rounded outward and
// grown by one pixel; empty when the path has no point that can draw.
IntRect PathDeviceBox(const FixedMatrix& m, const PathWalkInput& input) {
  int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
  const auto add = [&](const FixedPoint& p) {
    const GridPoint d = TransformPointWide(m, p);
    x0 = std::min(x0, d.x);
    y0 = std::min(y0, d.y);
    x1 = std::max(x1, d.x);
    y1 = std::max(y1, d.y);
  };
  if (input.packed) {
    for (auto it = input.packed_begin; it != input.packed_end; ++it) {
      if (PackedPointKind(*it) != kPointClose) add(UnpackPathPoint(*it));
    }
  } else {
    for (const WidePathPoint& p : input.wide) {
      if (WidePointKind(p) != kPointClose) add(WidePointCoords(p));
    }
  }
  if (x0 > x1) return {};
  const auto clamp = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
  };
  return {clamp(FloorWide(x0) - 1), clamp(FloorWide(y0) - 1), clamp(CeilWide(x1) + 1),
          clamp(CeilWide(y1) + 1)};
}

}  // namespace

CoverageTiles* CoverageTiles::Create(EngineContext& ctx, const IntRect& rect, int32_t grid,
                                     bool hairline, bool even_odd, const FixedMatrix& matrix,
                                     const PathWalkInput& input) {
  const IntRect area = IntersectRect(rect, PathDeviceBox(matrix, input));
  if (RectIsEmpty(area)) return nullptr;
  Arena& arena = ctx.CurrentTask().TransientArena();
  auto* tiles =
      arena.New<CoverageTiles>(ctx, area, grid, hairline, even_odd, matrix, input);
  return RectIsEmpty(tiles->Bounds()) ? nullptr : tiles;
}

CoverageTiles::CoverageTiles(EngineContext& ctx, const IntRect& rect, int32_t grid,
                             bool hairline, bool even_odd, const FixedMatrix& matrix,
                             const PathWalkInput& input)
    : ctx_(ctx),
      grid_(grid),
      hairline_(hairline),
      even_odd_(even_odd),
      matrix_(matrix),
      input_(input),
      bounds_(rect),
      area_(rect),
      tile_size_(TileSizeForGrid(grid)) {
  const int64_t width = int64_t{rect.x1} - rect.x0;
  const int64_t height = int64_t{rect.y1} - rect.y0;
  column_count_ = (width + tile_size_ - 1) / tile_size_;
  Arena& arena = ctx.CurrentTask().TransientArena();
  if (width <= tile_size_ && height <= tile_size_) {
    // One tile: built now, and its exact bounds are the source's.
    single_ = arena.New<CoverageTile>(ctx, arena, rect, grid, hairline, even_odd, matrix, input);
    bounds_ = single_->Bounds();
    return;
  }
  // Tiles are built when runs first reach them, after the caller may have reused its path:
  // the points are kept here (packed points become glyph points without loss, their
  // coordinates being multiples of 1/128).
  size_t count = 0;
  if (input.packed) {
    for (auto it = input.packed_begin; it != input.packed_end; ++it) ++count;
  } else {
    count = input.wide.size();
  }
  auto* points = static_cast<WidePathPoint*>(arena.Allocate(std::max<size_t>(count, 1) *
                                                            sizeof(WidePathPoint)));
  if (input.packed) {
    size_t i = 0;
    for (auto it = input.packed_begin; it != input.packed_end; ++it, ++i) {
      const FixedPoint p = UnpackPathPoint(*it);
      points[i] = MakeWidePathPoint(p.x, p.y, PackedPointKind(*it));
    }
  } else if (count != 0) {
    std::memcpy(points, input.wide.data(), count * sizeof(WidePathPoint));
  }
  input_.packed = false;
  input_.wide = {points, count};
}

void CoverageTiles::SetRow(int32_t y) {
  row_ = y;
  if (single_ != nullptr) {
    single_->SetRow(y);
    return;
  }
  const int64_t band = (int64_t{y} - area_.y0) / tile_size_;
  if (band != band_) {
    band_ = band;
    Arena& arena = ctx_.CurrentTask().TransientArena();
    const size_t bytes = static_cast<size_t>(column_count_) * sizeof(CoverageTile*);
    band_tiles_ = static_cast<CoverageTile**>(arena.Allocate(bytes));
    std::memset(band_tiles_, 0, bytes);
  }
}

int32_t CoverageTiles::TileStart(int32_t x) const {
  if (single_ != nullptr) return bounds_.x0;
  const int64_t column = (int64_t{x} - area_.x0) / tile_size_;
  return static_cast<int32_t>(area_.x0 + column * tile_size_);
}

CoverageTile* CoverageTiles::TileAt(int64_t column) {
  if (single_ != nullptr) return single_;
  CoverageTile*& tile = band_tiles_[column];
  if (tile == nullptr) {
    const int64_t x0 = area_.x0 + column * tile_size_;
    const int64_t y0 = area_.y0 + band_ * tile_size_;
    const IntRect rect{static_cast<int32_t>(x0), static_cast<int32_t>(y0),
                       static_cast<int32_t>(std::min<int64_t>(x0 + tile_size_, area_.x1)),
                       static_cast<int32_t>(std::min<int64_t>(y0 + tile_size_, area_.y1))};
    Arena& arena = ctx_.CurrentTask().TransientArena();
    tile = arena.New<CoverageTile>(ctx_, arena, rect, grid_, hairline_, even_odd_, matrix_,
                                   input_);
    if (plain_) tile->UsePlainRows();
  }
  if (tile->Row() != row_) tile->SetRow(row_);
  return tile;
}

CoverageRun CoverageTiles::Run(int32_t x, int32_t limit, uint8_t* row_bytes,
                               int32_t column_x0) {
  if (single_ != nullptr) return single_->Run(x, limit, row_bytes, column_x0);
  const int64_t column = (int64_t{x} - area_.x0) / tile_size_;
  const int32_t tile_end =
      static_cast<int32_t>(std::min<int64_t>(area_.x0 + (column + 1) * tile_size_, area_.x1));
  return TileAt(column)->Run(x, std::min(limit, tile_end), row_bytes, column_x0);
}

void CoverageTiles::UsePlainRows() {
  plain_ = true;
  if (single_ != nullptr) single_->UsePlainRows();
}

void CoverageTiles::RowBytes(int32_t x0, int32_t x1, uint8_t* out) {
  if (single_ != nullptr) {
    single_->RowBytes(x0, x1, out);
    return;
  }
  for (int32_t x = x0; x < x1;) {
    int32_t end;
    if (x < area_.x0 || x >= area_.x1) {
      end = x < area_.x0 ? std::min(x1, area_.x0) : x1;
      std::memset(out + (x - x0), 0, static_cast<size_t>(end - x));
    } else {
      const int64_t column = (int64_t{x} - area_.x0) / tile_size_;
      end = static_cast<int32_t>(
          std::min<int64_t>({area_.x0 + (column + 1) * tile_size_, area_.x1, x1}));
      TileAt(column)->RowBytes(x, end, out + (x - x0));
    }
    x = end;
  }
}

}  // namespace scryva
