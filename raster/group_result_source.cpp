#include "raster/group_result_source.h"

#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "raster/group_painter.h"

namespace scryva {

GroupResultSource::GroupResultSource(Arena& arena, const GroupPainter& painter,
                                     const PaintExtent& extent)
    : PlanarSource(arena, extent, painter.ResultShape(), painter.ResultAlpha(),
                   painter.ResultColor()) {}

GroupResultSource* CreateGroupResultSource(EngineContext& ctx, const GroupPainter& painter,
                                           const PaintExtent& extent) {
  Arena& arena = ctx.CurrentTask().TransientArena();
  return arena.New<GroupResultSource>(arena, painter, extent);
}

}  // namespace scryva
