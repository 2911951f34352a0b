#pragma once
// The scan conversion behind a coverage source: the source's rectangle split into tiles, each
// with a sub-pixel grid of its own, so that no grid coordinate leaves the 16.16 range however
// large the extent or the zoom.

#include <cstdint>
#include <span>

#include "runtime/fixed_matrix.h"
#include "raster/packed_path.h"
#include "raster/wide_path_point.h"

namespace scryva {

class EngineContext;
class CoverageTile;

// The path a coverage source walks: packed points or glyph outline points.
struct PathWalkInput {
  bool packed = true;
  PackedPath::Iterator packed_begin;
  PackedPath::Iterator packed_end;
  std::span<const WidePathPoint> wide;
};

struct CoverageRun {
  int32_t end = 0;
  int32_t kind = 0;
};

class CoverageTiles {
 public:
  // Null when nothing is to be drawn inside `rect`.
  static CoverageTiles* Create(EngineContext& ctx, const IntRect& rect, int32_t grid,
                               bool hairline, bool even_odd, const FixedMatrix& matrix,
                               const PathWalkInput& input);

  CoverageTiles(EngineContext& ctx, const IntRect& rect, int32_t grid, bool hairline,
                bool even_odd, const FixedMatrix& matrix, const PathWalkInput& input);

  // Where runs may be non-empty.
  const IntRect& Bounds() const { return bounds_; }
  void SetRow(int32_t y);
  // Pixels per tile side, and the first column of the tile that holds column x.
  int32_t TileSize() const { return tile_size_; }
  int32_t TileStart(int32_t x) const;
  // A run from x (inside the bounds) up to at most limit; partial bytes go to
  // row_bytes[x - column_x0].
  CoverageRun Run(int32_t x, int32_t limit, uint8_t* row_bytes, int32_t column_x0);
  // The coverage bytes of columns [x0, x1) of the current row to out[0 .. x1 - x0).
  void RowBytes(int32_t x0, int32_t x1, uint8_t* out);
  // Every tile walks its rows grid row by grid row (the tests' reference); before any row.
  void UsePlainRows();

 private:
  CoverageTile* TileAt(int64_t column);

  EngineContext& ctx_;
  int32_t grid_;
  bool hairline_;
  bool even_odd_;
  FixedMatrix matrix_;
  PathWalkInput input_;
  IntRect bounds_;
  // The rectangle the tiles cover, and their size in pixels.
  IntRect area_;
  int32_t tile_size_ = 0;
  int64_t band_ = -1;
  int32_t row_ = 0;
  int64_t column_count_ = 0;
  bool plain_ = false;
  // The tiles of the current band, made when a run first reaches them.
  CoverageTile** band_tiles_ = nullptr;
  CoverageTile* single_ = nullptr;
};

}  // namespace scryva
