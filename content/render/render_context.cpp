#include "content/render/render_context.h"

#include "raster/clip_region.h"
#include "raster/group_painter.h"

namespace scryva {

RenderContext::RenderContext(EngineContext& engine, GroupPainter& target, ClipRegion& region,
                             const FixedMatrix& base, FontCache* font_cache,
                             DocumentColorContext& document_colors, int32_t threshold)
    : ctx(engine),
      painter(&target),
      clip(&region),
      fonts(font_cache),
      colors(&document_colors),
      small_text_threshold(threshold),
      start(engine, base, target.Extent().rect, &document_colors) {}

ShadingTarget ShadingTargetOf(const RenderContext& render) {
  return ShadingTarget{render.ctx, *render.colors, render.painter->Space()};
}

}  // namespace scryva
