#include "document/selection/selection_path.h"

namespace scryva {

namespace {
constexpr size_t kPointsPerBlock = 10;
}  // namespace

SelectionPath::SelectionPath(EngineContext& ctx)
    : points(ctx, kPointsPerBlock),
      start_begin(points.begin()),
      start_end(start_begin),
      quads_begin(start_begin),
      quads_end(start_begin),
      end_begin(start_begin),
      end_end(start_begin) {}

}  // namespace scryva
