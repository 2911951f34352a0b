#include "content/render/render_page_content.h"

#include "content/render/page_renderer.h"
#include "content/render/render_context.h"
#include "content/replay/display_list_replay.h"
#include "raster/clip_region.h"
#include "raster/group_painter.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

uint32_t RenderPageContent(EngineContext& ctx, GroupPainter& painter, const FixedMatrix& base,
                           DisplayList& list, FontCache* fonts, DocumentColorContext& colors,
                           int32_t small_text_threshold, RenderNotifier& notifier,
                           SmallImageCache* images) {
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  ClipRegion* clip = arena.New<ClipRegion>(ctx, arena, painter.Extent().rect);
  RenderContext* render = arena.New<RenderContext>(ctx, painter, *clip, base, fonts, colors,
                                                   small_text_threshold);
  render->images = images;
  PageRenderer renderer(*render, 0, &list.Scope(), notifier);
  RunContentStream(list, renderer);
  return renderer.Position().operator_count;
}

}  // namespace scryva
