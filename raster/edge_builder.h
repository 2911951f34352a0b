#pragma once
// Edge building for one tile: a path is walked, transformed to the tile's sub-pixel grid in 64
// bits, clipped to the tile by border rules that keep the winding of every point inside,
// flattened, and stored as y-monotone chains of segments in 16.16 grid units.

#include <cstdint>

#include "runtime/fixed.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"
#include "runtime/heap_vector.h"
#include "raster/coverage_tiles.h"
#include "raster/grid_point.h"

namespace scryva {

class Arena;
class EngineContext;

// One straight piece, stored top (smaller y) first. A flat segment has both ends in one grid
// row; it covers [min x, max x] of its ends in that row.
struct GridSegment {
  Fixed x_top = 0;
  Fixed y_top = 0;
  Fixed x_bottom = 0;
  Fixed y_bottom = 0;
  bool flat = false;
  // dx / dy in 32.32 (0 for flat segments): the row crossings start from it.
  int64_t slope = 0;
};

// Segments [first, last) of one monotone run of a subpath, top to bottom. A chain counts once
// per grid row in the winding, however many of its segments meet the row.
struct GridChain {
  uint32_t first = 0;
  uint32_t last = 0;
  // +1 toward smaller y, -1 toward larger y.
  int32_t direction = 0;
  Fixed top_y = 0;
  Fixed bottom_y = 0;
  // -1 when every segment lies on the tile's left clip border, +1 on its right one, else 0.
  // Such a chain only adds its direction at that border in every grid row it meets.
  int32_t border = 0;
  // The first segment not yet left behind by the row walk.
  uint32_t cursor = 0;
  // The crossing last computed at the bottom of a grid row, which the next row starts from.
  uint32_t crossing_segment = UINT32_MAX;
  int64_t crossing_y = 0;
  int64_t crossing_x = 0;
};

// What one build leaves for the scan conversion of a tile.
struct TileEdges {
  explicit TileEdges(Arena& arena) : segments(arena), chains(arena) {}

  ArenaVector<GridSegment> segments;
  // Sorted by top_y.
  ArenaVector<GridChain> chains;
  // Bounds of every stored segment, in grid units; empty when there is none.
  FixedRect bounds{kFixedMax, kFixedMax, kFixedMin, kFixedMin};
  // The x of the left and right clip borders, where pieces beside the tile are moved.
  Fixed border_x0 = 0;
  Fixed border_x1 = 0;
};

class EdgeBuilder {
 public:
  // The tile's grid: device point (x, y) is at ((x - tile.x0) f, (y - tile.y0) f). Clipping
  // keeps one pixel of margin around the tile, which every tile must leave within the 16.16
  // range.
  EdgeBuilder(EngineContext& ctx, Arena& arena, const IntRect& tile, int32_t grid,
              bool hairline, const FixedMatrix& matrix, TileEdges& out);

  void Walk(const PathWalkInput& input);

 private:
  struct PathSegment {
    Fixed x0, y0, x1, y1;
    int32_t direction;
    // Both ends in one grid row (the direction is then borrowed from a neighbour).
    bool flat;
  };

  template <class Reader>
  void WalkPoints(Reader& reader);
  void BeginSubpath(const FixedPoint& p);
  void CloseSubpath(bool implicit);
  void AddLine(const FixedPoint& p);
  void AddCurve(const FixedPoint& c1, const FixedPoint& c2, const FixedPoint& end);
  void FlattenCubic(const GridPoint& p0, const GridPoint& p1, const GridPoint& p2,
                    const GridPoint& p3, int depth);
  GridPoint ToGrid(const FixedPoint& p) const;
  void AddGridLine(const GridPoint& a, const GridPoint& b);
  void ClipRows(GridPoint a, GridPoint b);
  void StoreSegment(const GridPoint& a, const GridPoint& b);
  void FinishChains();
  void AppendChain(size_t begin, size_t count, int32_t direction, bool reversed);

  EngineContext& ctx_;
  int32_t grid_;
  bool hairline_;
  FixedMatrix matrix_;
  // The device origin of the tile in 16.16.
  int64_t origin_x_;
  int64_t origin_y_;
  // The clip rectangle in grid units (16.16 in 64 bits).
  int64_t clip_x0_, clip_y0_, clip_x1_, clip_y1_;
  TileEdges& out_;
  ArenaVector<PathSegment> subpath_;
  bool open_ = false;
  bool implicit_ = false;
  FixedPoint start_;
  FixedPoint current_;
  GridPoint current_grid_;
};

}  // namespace scryva
