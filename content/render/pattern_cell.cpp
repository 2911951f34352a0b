#include "content/render/pattern_cell.h"

#include "content/render/render_context.h"
#include "content/replay/display_list_replay.h"
#include "raster/clip_region.h"
#include "raster/constant_sources.h"
#include "raster/group_painter.h"
#include "raster/pixel_layout.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

void RenderPatternCell(RenderContext& outer, DisplayList& cell, GroupPainter& target,
                       const FixedMatrix& tile, const IntRect& clip, const FixedRect& box,
                       RenderNotifier& notifier, const PageRenderer::PatternChain* chain) {
  EngineContext& ctx = outer.ctx;
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  ClipRegion* region = arena.New<ClipRegion>(ctx, arena, clip);
  RenderContext* render = arena.New<RenderContext>(ctx, target, *region, tile, outer.fonts,
                                                   *outer.colors, outer.small_text_threshold);
  // A cell draws the page's images and text: it shares the page's caches of both.
  render->images = outer.images;
  render->drawn_images = outer.drawn_images;
  render->unicode_maps = outer.unicode_maps;
  PageRenderer renderer(*render, -1, &cell.Scope(), notifier);
  renderer.SetOuterPatterns(chain);
  // Run as a list with a box: the BBox clips exactly, through a mask when it is turned.
  renderer.RunList(cell, nullptr, &box);
}

GroupPainter* CreateCellPainter(EngineContext& ctx, ColorSpace& space, const IntRect& rect,
                                PixelBuffer*& buffer) {
  Arena& arena = ctx.CurrentTask().TransientArena();
  buffer = arena.New<PixelBuffer>(ctx, arena, rect,
                                  PixelLayout::InitColorOnly(space.ComponentCount()), true);
  PlanarSourceFactory* empty = arena.New<PlanarSourceFactory>(ctx, space);
  return arena.New<GroupPainter>(ctx, MakePaintExtent(rect), *buffer, space, *empty, true,
                                 false);
}

PaintSource* CellBufferSource(EngineContext& ctx, const PaintExtent& extent,
                              const PixelBuffer& buffer) {
  return CreatePlanarSource(ctx, extent, buffer.AlphaPlane(), buffer.AlphaPlane(),
                            buffer.ColorPlane());
}

}  // namespace scryva
