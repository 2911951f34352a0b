#include "raster/coverage_tiles.h"

namespace scryva {

CoverageTiles* CoverageTiles::Create(EngineContext&, const IntRect&, int32_t, bool, bool,
                                     const FixedMatrix&, const PathWalkInput&) {
  return nullptr;
}

CoverageTiles::CoverageTiles(EngineContext& ctx, const IntRect& rect, int32_t grid,
                             bool hairline, bool even_odd, const FixedMatrix& matrix,
                             const PathWalkInput& input)
    : ctx_(ctx), grid_(grid), hairline_(hairline), even_odd_(even_odd), matrix_(matrix),
      input_(input), bounds_(rect) {}

void CoverageTiles::SetRow(int32_t y) { row_ = y; }

CoverageRun CoverageTiles::Run(int32_t, int32_t limit, uint8_t*) { return {limit, 0}; }

CoverageTile* CoverageTiles::TileAt(int32_t) { return nullptr; }

}  // namespace scryva
