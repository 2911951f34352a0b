#include "content/text/glyph_mask.h"

#include <algorithm>

#include "content/text/glyph_run.h"
#include "raster/constant_sources.h"
#include "raster/coverage_mask.h"
#include "raster/coverage_source.h"
#include "raster/packed_path.h"
#include "raster/pixel_layout.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

namespace {

struct PlacedGlyph {
  IntRect box;
  const GlyphBitmap* bitmap = nullptr;
};

bool Empty(const IntRect& r) { return r.x0 >= r.x1 || r.y0 >= r.y1; }

// 0.65 in 16.16: where the bar's top lies between the glyph box's lower and upper offsets.
constexpr Fixed kBarHeight = 42598;

}  // namespace

PaintSource* CreateGlyphMaskSource(EngineContext& ctx, const IntRect& clip, ScaledFont& scaled,
                                   const GlyphSource& source, const FixedMatrix& device_matrix,
                                   const GlyphRun& run, size_t first, size_t end) {
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaVector<PlacedGlyph> kept(arena, end > first ? end - first : 0);
  IntRect united{};
  for (size_t i = first; i < end; ++i) {
    const FixedPoint at = TransformPoint(device_matrix, run.At(i).placement);
    int32_t ox = 0, oy = 0;
    const GlyphBitmap* bitmap =
        scaled.GetGlyphBitmapAt(run.At(i).glyph, source, clip, at.x, at.y, ox, oy);
    if (bitmap->Width() <= 0 || bitmap->Height() <= 0) continue;
    const IntRect box{bitmap->box.x0 + ox, bitmap->box.y0 + oy, bitmap->box.x1 + ox,
                      bitmap->box.y1 + oy};
    if (Empty(IntersectRect(box, clip))) continue;
    kept.PushBack({box, bitmap});
    united = Empty(united) ? box : UnionRect(united, box);
  }
  united = IntersectRect(united, clip);
  // One shared byte stands for shape and alpha, as in the clip masks.
  const PixelLayout layout(0, 2, 2, false, false, false);
  if (Empty(united)) united = IntRect{};
  const PaintExtent extent = MakePaintExtent(united);
  auto* buffer = arena.New<PixelBuffer>(ctx, arena, united, layout, true);
  PlanarSource* mask =
      CreatePlanarSource(ctx, extent, buffer->ShapePlane(), buffer->AlphaPlane(), nullptr);
  mask->bounds = united;
  if (Empty(united)) return mask;
  const PlaneDescriptor& plane = *buffer->StoredShape();
  for (const PlacedGlyph& g : kept) {
    const IntRect part = IntersectRect(g.box, united);
    if (Empty(part)) continue;
    const int32_t width = g.bitmap->Width();
    for (int32_t y = part.y0; y < part.y1; ++y) {
      const uint8_t* from = g.bitmap->Coverage() +
                            static_cast<size_t>(y - g.box.y0) * static_cast<size_t>(width) +
                            (part.x0 - g.box.x0);
      uint8_t* to = PlanePixelAddress(plane, part.x0, y);
      for (int32_t x = 0; x < part.x1 - part.x0; ++x) to[x] |= from[x];
    }
  }
  return mask;
}

PaintSource* CreateTextBarSource(EngineContext& ctx, const IntRect& clip, const GlyphRun& run) {
  if (!run.HasVisibleGlyph() || run.Count() == 0) return nullptr;
  Arena& arena = ctx.CurrentTask().TransientArena();
  const FixedPoint lower = run.DeviceLowerOffset();
  const FixedPoint upper = run.DeviceUpperOffset();
  const FixedPoint top{lower.x + FixedMul(kBarHeight, upper.x - lower.x),
                       lower.y + FixedMul(kBarHeight, upper.y - lower.y)};
  auto* path = arena.New<PackedPath>(arena, 10);
  // A layout that moved the run's segments apart gets a bar under each, not one across the
  // gaps (or back along the line) between them.
  size_t segment = 0;
  for (size_t i = 1; i <= run.Count(); ++i) {
    if (i < run.Count() && !(run.Rebased() && run.At(i).segment_start)) continue;
    const FixedPoint start = TransformPoint(run.RunMatrix(), run.At(segment).origin);
    const FixedPoint stop = TransformPoint(run.RunMatrix(), run.At(i - 1).next);
    AppendQuadOutline(*path, start, stop, lower, top);
    segment = i;
  }
  if (path->IsEmpty()) return nullptr;
  const PaintExtent extent = MakePaintExtent(clip);
  PaintSource* coverage =
      CreatePathCoverage(ctx, extent, path->begin(), path->end(), kIdentityMatrix, nullptr, false);
  const IntRect box = IntersectRect(clip, coverage->bounds);
  if (Empty(box)) return nullptr;
  const PaintExtent bar_extent = MakePaintExtent(box);
  return CreateCoverageMask(ctx, bar_extent, *coverage,
                            CreateConstantByteSource(ctx, bar_extent, 0x8000));
}

}  // namespace scryva
