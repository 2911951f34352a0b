#pragma once
// Anti-aliased coverage of paths and glyph outlines, handed out as paint source runs.
//
// The path (or outline) is read by the constructor; it may be reused or released once the
// source exists. Coverage is counted, not integrated: a pixel is divided into f x f cells
// (f = 16 for glyph outlines, 4 for every other fill, clip and hairline), and its coverage is
// the number of cells that lie inside by the fill rule or that an edge passes through, so
// thin parts never drop out. A run's kind is 0 (no coverage: the zero plane), 1 (full: the opaque plane) or 2
// (partial: one byte per pixel in the source's row buffer; 16 x cells on the path grid, the
// cell count itself on the glyph grid).

#include <cstdint>
#include <span>

#include "runtime/fixed_matrix.h"
#include "raster/coverage_run_planes.h"
#include "raster/packed_path.h"
#include "raster/paint_extent.h"
#include "raster/paint_source.h"
#include "raster/plane_buffer.h"
#include "raster/wide_path_point.h"

namespace scryva {

class Arena;
class CoverageTiles;
class EngineContext;

// Cells per pixel side. A cell that an edge passes through counts as covered, so an edge
// darkens its pixel by up to one cell more than its area: on the fine grid that is at most
// 1/16 of the pixel, as other renderers draw; on the coarse one a fill edge covering a third
// of a pixel came out as a half. Fills, clips and image areas therefore use the fine grid;
// stroke outlines and hairlines keep the coarse one, whose extra cell keeps thin rules at the
// full strength other renderers give them.
inline constexpr int32_t kGridFine = 16;
inline constexpr int32_t kGridPath = 4;

// The coverage of one shape over an extent. Built once, on the transient arena, by the
// constructors of the concrete sources below: the whole edge build runs in the constructor.
// Rows must be visited in increasing order.
class CoverageSource : public PaintSource {
 public:
  // A glyph outline on the 16 x 16 grid.
  CoverageSource(EngineContext& ctx, const PaintExtent& extent,
                 std::span<const WidePathPoint> outline, const FixedMatrix& matrix,
                 const FixedMatrix* inverse, bool even_odd);

  void SetRow(int32_t y) final;
  void NextRow() final;
  int32_t Run(int32_t x, int32_t limit) final;
  void CollectInputs(InputCollector& collector) final;
  void Release() final {}

  int32_t GridFactor() const { return grid_; }
  const PaintExtent& Extent() const { return extent_; }
  // The coverage byte that the last kind-2 run wrote at column x (inside the bounds).
  uint8_t RowByte(int32_t x) const;
  // Row y's coverage bytes over columns [x0, x1) to out[0 .. x1 - x0), as the runs give them
  // (full runs 255, empty ones 0), without the runs: for callers that want every byte. Moves
  // the source to row y; rows only go down.
  void ReadRow(int32_t y, int32_t x0, int32_t x1, uint8_t* out);
  // Makes the scan conversion walk every grid row on its own, the plain way the faster one is
  // tested against; before the first row is read.
  void UsePlainRows();

 protected:
  enum class Mode { kFill, kHairline };
  // Sets up the planes; the derived constructor then runs one of the builds.
  CoverageSource(EngineContext& ctx, const PaintExtent& extent, int32_t grid, Mode mode,
                 bool even_odd);
  void BuildPacked(PackedPath::Iterator begin, PackedPath::Iterator end,
                   const FixedMatrix& matrix, const FixedMatrix* inverse);
  void BuildWide(std::span<const WidePathPoint> outline, const FixedMatrix& matrix,
                 const FixedMatrix* inverse);

 private:
  void InitRowBuffer();

  EngineContext& ctx_;
  PaintExtent extent_;
  int32_t grid_;
  Mode mode_;
  bool even_odd_;
  PlaneBuffer row_buffer_;
  // The row buffer's origin: the first column of the tile of the last run.
  IntRect row_origin_;
  PlaneDescriptor row_;
  CoverageRunPlanes planes_;
  int32_t current_row_ = 0;
  bool in_bounds_ = false;
  // The scan conversion state; null for an empty source.
  CoverageTiles* tiles_ = nullptr;
};

// A PackedPath filled on a grid of `grid` x `grid` cells per pixel.
class PathCoverageSource final : public CoverageSource {
 public:
  PathCoverageSource(EngineContext& ctx, const PaintExtent& extent, PackedPath::Iterator begin,
                     PackedPath::Iterator end, const FixedMatrix& matrix,
                     const FixedMatrix* inverse, bool even_odd, int32_t grid = kGridFine);
};

// A PackedPath drawn as hairlines: every segment lights the cells it passes through; the
// closing segment of a subpath that was not closed explicitly is not drawn.
class HairlineCoverageSource final : public CoverageSource {
 public:
  HairlineCoverageSource(EngineContext& ctx, const PaintExtent& extent,
                         PackedPath::Iterator begin, PackedPath::Iterator end,
                         const FixedMatrix& matrix, const FixedMatrix* inverse);
};

// The sources on the current task's transient arena. `inverse` may be null. A singular or
// extreme matrix, an empty extent or an empty path gives a source whose runs are all empty.
// An extent whose rectangle leaves its column range raises runtime code 1.
PathCoverageSource* CreatePathCoverage(EngineContext& ctx, const PaintExtent& extent,
                                       PackedPath::Iterator begin, PackedPath::Iterator end,
                                       const FixedMatrix& matrix, const FixedMatrix* inverse,
                                       bool even_odd, int32_t grid = kGridFine);
CoverageSource* CreateGlyphCoverage(EngineContext& ctx, const PaintExtent& extent,
                                    std::span<const WidePathPoint> outline,
                                    const FixedMatrix& matrix, const FixedMatrix* inverse,
                                    bool even_odd);
HairlineCoverageSource* CreateHairlineCoverage(EngineContext& ctx, const PaintExtent& extent,
                                               PackedPath::Iterator begin,
                                               PackedPath::Iterator end,
                                               const FixedMatrix& matrix,
                                               const FixedMatrix* inverse);
// The unit rectangle of an image: the integer corners (x0, y0)-(x1, y1) under the matrix,
// nonzero rule. Corners beyond +-32767 are saturated.
PathCoverageSource* CreateRectCoverage(EngineContext& ctx, const PaintExtent& extent,
                                       int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                       const FixedMatrix& matrix);

}  // namespace scryva
