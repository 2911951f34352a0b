#include "raster/coverage_source.h"

#include <algorithm>
#include <cstring>

#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "raster/coverage_tiles.h"

namespace scryva {

CoverageSource::CoverageSource(EngineContext& ctx, const PaintExtent& extent, int32_t grid,
                               Mode mode, bool even_odd)
    : ctx_(ctx),
      extent_(extent),
      grid_(grid),
      mode_(mode),
      even_odd_(even_odd),
      row_buffer_(ctx.CurrentTask().TransientArena()) {
  CheckPaintExtent(ctx, extent);
  InitBase(3, planes_.entries, IntRect{}, 0);
}

CoverageSource::CoverageSource(EngineContext& ctx, const PaintExtent& extent,
                               std::span<const WidePathPoint> outline, const FixedMatrix& matrix,
                               const FixedMatrix* inverse, bool even_odd)
    : CoverageSource(ctx, extent, kGridFine, Mode::kFill, even_odd) {
  BuildWide(outline, matrix, inverse);
}

void CoverageSource::InitRowBuffer() {
  // One row of coverage bytes, read at every row. A run never crosses a tile, so the row
  // spans one tile's columns at most and moves its origin to the tile of each partial run: a
  // huge extent costs a small row. Runs lie inside the bounds, inside the column range.
  const int32_t width = static_cast<int32_t>(
      std::min<int64_t>(int64_t{bounds.x1} - bounds.x0, tiles_->TileSize()));
  row_origin_ = {bounds.x0, extent_.rect.y0, bounds.x0 + width, extent_.rect.y1};
  row_buffer_.Allocate(ctx_, row_origin_, InitRowPlaneFormat(-1), false);
  row_ = {row_buffer_.Data(), &row_origin_, &row_buffer_.Steps()};
  planes_.row_cursor = {row_.data, row_.data, row_.origin, row_.steps};
}

void CoverageSource::BuildPacked(PackedPath::Iterator begin, PackedPath::Iterator end,
                                 const FixedMatrix& matrix, const FixedMatrix* inverse) {
  static_cast<void>(inverse);
  if (RectIsEmpty(extent_.rect) || begin == end) return;
  PathWalkInput input;
  input.packed_begin = begin;
  input.packed_end = end;
  input.packed = true;
  tiles_ = CoverageTiles::Create(ctx_, extent_.rect, grid_, mode_ == Mode::kHairline, even_odd_,
                                 matrix, input);
  if (tiles_ != nullptr) {
    bounds = tiles_->Bounds();
    InitRowBuffer();
  }
}

void CoverageSource::BuildWide(std::span<const WidePathPoint> outline, const FixedMatrix& matrix,
                               const FixedMatrix* inverse) {
  static_cast<void>(inverse);
  if (RectIsEmpty(extent_.rect) || outline.empty()) return;
  PathWalkInput input;
  input.wide = outline;
  input.packed = false;
  tiles_ = CoverageTiles::Create(ctx_, extent_.rect, grid_, false, even_odd_, matrix, input);
  if (tiles_ != nullptr) {
    bounds = tiles_->Bounds();
    InitRowBuffer();
  }
}

void CoverageSource::SetRow(int32_t y) {
  current_row_ = y;
  in_bounds_ = bounds.y0 <= y && y < bounds.y1;
  run_kind = kRunEmpty;
  if (in_bounds_ && tiles_ != nullptr) tiles_->SetRow(y);
}

void CoverageSource::NextRow() { SetRow(current_row_ + 1); }

int32_t CoverageSource::Run(int32_t x, int32_t limit) {
  if (!in_bounds_ || tiles_ == nullptr || x >= bounds.x1) {
    run_kind = kRunEmpty;
    return limit;
  }
  if (x < bounds.x0) {
    run_kind = kRunEmpty;
    return std::min(limit, bounds.x0);
  }
  row_origin_.x0 = tiles_->TileStart(x);
  const CoverageRun run = tiles_->Run(x, std::min(limit, bounds.x1), row_.data, row_origin_.x0);
  run_kind = run.kind;
  return run.end;
}

void CoverageSource::CollectInputs(InputCollector& target) { target.AddSource(this); }

void CoverageSource::ReadRow(int32_t y, int32_t x0, int32_t x1, uint8_t* out) {
  if (x1 <= x0) return;
  SetRow(y);
  if (!in_bounds_ || tiles_ == nullptr) {
    std::memset(out, 0, static_cast<size_t>(int64_t{x1} - x0));
    return;
  }
  tiles_->RowBytes(x0, x1, out);
}

void CoverageSource::UsePlainRows() {
  if (tiles_ != nullptr) tiles_->UsePlainRows();
}

uint8_t CoverageSource::RowByte(int32_t x) const {
  return row_.data[static_cast<size_t>(int64_t{x} - row_origin_.x0)];
}

PathCoverageSource::PathCoverageSource(EngineContext& ctx, const PaintExtent& extent,
                                       PackedPath::Iterator begin, PackedPath::Iterator end,
                                       const FixedMatrix& matrix, const FixedMatrix* inverse,
                                       bool even_odd, int32_t grid)
    : CoverageSource(ctx, extent, grid, Mode::kFill, even_odd) {
  BuildPacked(begin, end, matrix, inverse);
}

HairlineCoverageSource::HairlineCoverageSource(EngineContext& ctx, const PaintExtent& extent,
                                               PackedPath::Iterator begin,
                                               PackedPath::Iterator end,
                                               const FixedMatrix& matrix,
                                               const FixedMatrix* inverse)
    : CoverageSource(ctx, extent, kGridPath, Mode::kHairline, false) {
  BuildPacked(begin, end, matrix, inverse);
}

PathCoverageSource* CreatePathCoverage(EngineContext& ctx, const PaintExtent& extent,
                                       PackedPath::Iterator begin, PackedPath::Iterator end,
                                       const FixedMatrix& matrix, const FixedMatrix* inverse,
                                       bool even_odd, int32_t grid) {
  return ctx.CurrentTask().TransientArena().New<PathCoverageSource>(ctx, extent, begin, end,
                                                                    matrix, inverse, even_odd, grid);
}

CoverageSource* CreateGlyphCoverage(EngineContext& ctx, const PaintExtent& extent,
                                    std::span<const WidePathPoint> outline,
                                    const FixedMatrix& matrix, const FixedMatrix* inverse,
                                    bool even_odd) {
  return ctx.CurrentTask().TransientArena().New<CoverageSource>(ctx, extent, outline, matrix,
                                                                inverse, even_odd);
}

HairlineCoverageSource* CreateHairlineCoverage(EngineContext& ctx, const PaintExtent& extent,
                                               PackedPath::Iterator begin,
                                               PackedPath::Iterator end,
                                               const FixedMatrix& matrix,
                                               const FixedMatrix* inverse) {
  return ctx.CurrentTask().TransientArena().New<HairlineCoverageSource>(ctx, extent, begin, end,
                                                                        matrix, inverse);
}

PathCoverageSource* CreateRectCoverage(EngineContext& ctx, const PaintExtent& extent,
                                       int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                       const FixedMatrix& matrix) {
  Arena& arena = ctx.CurrentTask().TransientArena();
  PackedPath* path = arena.New<PackedPath>(arena, 10);
  // Corners beyond the 16.16 range saturate instead of wrapping.
  const auto corner = [](int32_t v) { return IntToFixedSaturated(v); };
  path->MoveTo(corner(x0), corner(y0));
  path->LineTo(corner(x0), corner(y1));
  path->LineTo(corner(x1), corner(y1));
  path->LineTo(corner(x1), corner(y0));
  path->ClosePath();
  return arena.New<PathCoverageSource>(ctx, extent, path->begin(), path->end(), matrix, nullptr,
                                       false);
}

}  // namespace scryva
