#include "content/render/device_box_clip.h"

#include <optional>

#include "content/render/clip_region_combine.h"
#include "raster/clip_region.h"
#include "raster/coverage_mask.h"
#include "raster/coverage_source.h"
#include "raster/packed_path.h"
#include "runtime/arena.h"

namespace scryva {

ClipRegion* ClipToDeviceBox(EngineContext& ctx, Arena& arena, const FixedMatrix& matrix,
                            ClipRegion& clip, const IntRect& painter_rect, const FixedRect& box,
                            PaintSource*& mask) {
  mask = nullptr;
  const std::optional<IntRect> device = TransformRectToPixels(box, matrix);
  // A box too large to map bounds nothing that the clip does not bound already.
  if (!device) return &clip;
  const bool turned = (matrix.a != 0 || matrix.d != 0) && (matrix.b != 0 || matrix.c != 0);
  if (turned) {
    const IntRect work = IntersectRect(IntersectRect(painter_rect, clip.Bounds()), *device);
    if (work.x0 >= work.x1 || work.y0 >= work.y1) {
      return arena.New<ClipRegion>(ctx, arena, IntRect{});
    }
    PackedPath* quad = arena.New<PackedPath>(arena, 5);
    quad->MoveTo(box.x0, box.y0);
    quad->LineTo(box.x1, box.y0);
    quad->LineTo(box.x1, box.y1);
    quad->LineTo(box.x0, box.y1);
    PaintSource* coverage = CreatePathCoverage(ctx, MakePaintExtent(work), quad->begin(),
                                               quad->end(), matrix, nullptr, false);
    const IntRect covered = IntersectRect(work, coverage->bounds);
    if (covered.x0 >= covered.x1 || covered.y0 >= covered.y1) {
      return arena.New<ClipRegion>(ctx, arena, IntRect{});
    }
    mask = CreateCoverageMask(ctx, MakePaintExtent(covered), *coverage, nullptr);
    ClipRegion* bounds = arena.New<ClipRegion>(ctx, arena, covered);
    return CombineClipRegions(ctx, arena, kClipIntersect, clip, *bounds);
  }
  if (RectContainsRect(*device, clip.Bounds())) return &clip;
  ClipRegion* rect = arena.New<ClipRegion>(ctx, arena, *device);
  return CombineClipRegions(ctx, arena, kClipIntersect, clip, *rect);
}

}  // namespace scryva
