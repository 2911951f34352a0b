#include "document/annotations/annotation_border.h"

#include <algorithm>
#include <span>

#include "pdf/objects/optional_object.h"
#include "pdf/objects/structured_values.h"
#include "raster/clip_region.h"
#include "raster/color_space.h"
#include "raster/constant_sources.h"
#include "raster/group_painter.h"
#include "raster/paint_source.h"
#include "raster/pixel_layout.h"
#include "raster/stage_assembly.h"
#include "raster/stroke_driver.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

namespace {

constexpr Fixed kDefaultDash = 3 * kFixedOne;

// The rectangle inset by half the line width on every side; the halving truncates toward zero.
FixedRect InsetByHalfWidth(const FixedRect& rect, Fixed width) {
  const Fixed half = width / 2;
  return InsetRectSymmetric(rect, half, half);
}

// A dash array that the stroker can walk: a negative length, or only zeros, would draw
// nothing sensible, so such a border is drawn solid.
bool UsableDashes(const StrokeParams& params) {
  bool any = false;
  for (int32_t i = 0; i < params.dash_count; ++i) {
    if (params.dash_lengths[static_cast<size_t>(i)] < 0) return false;
    if (params.dash_lengths[static_cast<size_t>(i)] != 0) any = true;
  }
  return any;
}

void ReadDashes(StrokeParams& params, const PdfObject& array) {
  ReadFixedArray(params.dash_lengths, array);
  params.dash_count = static_cast<int32_t>(array.Count());
  if (params.dash_count != 0 && !UsableDashes(params)) {
    params.dash_lengths.Resize(0);
    params.dash_count = 0;
  }
}

// The closed path through the points, stroked; built on the arena and returned after.
void StrokeClosedPolyline(EngineContext& ctx, std::span<const FixedPoint> points,
                          const StrokeParams& params, const BorderColor& color,
                          GroupPainter& target, const FixedMatrix& page_to_device) {
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  PackedPath* path = arena.New<PackedPath>(arena, points.size() + 1);
  path->MoveTo(points[0].x, points[0].y);
  for (const FixedPoint& p : points.subspan(1)) path->LineTo(p.x, p.y);
  path->ClosePath();
  StrokeAnnotationPath(ctx, *path, params, color, target, page_to_device);
}

}  // namespace

std::optional<BorderColor> ReadBorderColor(const PdfObject& annotation) {
  const OptionalObject c = annotation.GetOptionalArray("C");
  if (!c) return BorderColor{};
  if (c->Count() < 3) return std::nullopt;
  // Producers often write C in 0..255; clamping turns [255 0 0] into red, where keeping the
  // fraction would give black.
  auto component = [&](int64_t i) { return std::clamp(c->FixedAt(i), Fixed{0}, kFixedOne); };
  return BorderColor{component(0), component(1), component(2)};
}

void DrawAnnotationBorder(const PdfObject& annotation, GroupPainter& target, const FixedRect& rect,
                          const FixedMatrix& page_to_device) {
  EngineContext& ctx = annotation.Context();
  const std::optional<BorderColor> color = ReadBorderColor(annotation);
  if (!color) return;
  if (const OptionalObject bs = annotation.GetOptionalDictionary("BS")) {
    DrawBorderFromBS(ctx, bs.Get(), rect, *color, target, page_to_device);
  } else if (const OptionalObject border = annotation.GetOptionalArray("Border")) {
    DrawBorderFromArray(ctx, border.Get(), rect, *color, target, page_to_device);
  } else {
    DrawDefaultBorder(ctx, rect, *color, target, page_to_device);
  }
}

void DrawBorderFromBS(EngineContext& ctx, const PdfObject& bs, const FixedRect& rect,
                      const BorderColor& color, GroupPainter& target,
                      const FixedMatrix& page_to_device) {
  StrokeParams params(ctx);
  params.line_width = bs.GetFixedOr("W", kFixedOne);
  // A negative width is as unusable as 0: nothing is drawn.
  if (params.line_width <= 0) return;
  const FixedRect inset = InsetByHalfWidth(rect, params.line_width);
  const OptionalObject style = bs.GetOptionalName("S");
  const std::string_view name = style ? style->NameText() : std::string_view{};
  if (name == "U") {
    StrokeAnnotationLine(ctx, {inset.x0, inset.y0}, {inset.x1, inset.y0}, params, color, target,
                         page_to_device);
    return;
  }
  if (name == "D") {
    if (const OptionalObject dashes = bs.GetOptionalArray("D")) {
      ReadDashes(params, dashes.Get());
    } else {
      params.dash_lengths.Resize(1);
      params.dash_lengths[0] = kDefaultDash;
      params.dash_count = 1;
    }
  }
  StrokeAnnotationRect(ctx, inset, params, color, target, page_to_device);
}

void DrawBorderFromArray(EngineContext& ctx, const PdfObject& border, const FixedRect& rect,
                         const BorderColor& color, GroupPainter& target,
                         const FixedMatrix& page_to_device) {
  if (border.Count() < 3) return;
  StrokeParams params(ctx);
  params.line_width = border.FixedAt(2);
  if (params.line_width <= 0) return;
  if (border.Count() >= 4) {
    const PdfObject dashes = border.At(3);
    if (dashes.Type() != kValueArray) return;
    ReadDashes(params, dashes);
  }
  StrokeAnnotationRect(ctx, InsetByHalfWidth(rect, params.line_width), params, color, target,
                       page_to_device);
}

void DrawDefaultBorder(EngineContext& ctx, const FixedRect& rect, const BorderColor& color,
                       GroupPainter& target, const FixedMatrix& page_to_device) {
  StrokeParams params(ctx);
  StrokeAnnotationRect(ctx, InsetByHalfWidth(rect, kFixedOne), params, color, target,
                       page_to_device);
}

void StrokeAnnotationLine(EngineContext& ctx, const FixedPoint& start, const FixedPoint& end,
                          const StrokeParams& params, const BorderColor& color,
                          GroupPainter& target, const FixedMatrix& page_to_device) {
  const FixedPoint points[] = {start, end};
  StrokeClosedPolyline(ctx, points, params, color, target, page_to_device);
}

void StrokeAnnotationRect(EngineContext& ctx, const FixedRect& rect, const StrokeParams& params,
                          const BorderColor& color, GroupPainter& target,
                          const FixedMatrix& page_to_device) {
  const FixedPoint points[] = {{rect.x0, rect.y0}, {rect.x0, rect.y1}, {rect.x1, rect.y1},
                               {rect.x1, rect.y0}};
  StrokeClosedPolyline(ctx, points, params, color, target, page_to_device);
}

void StrokeAnnotationPath(EngineContext& ctx, const PackedPath& path, const StrokeParams& params,
                          const BorderColor& color, GroupPainter& target,
                          const FixedMatrix& page_to_device) {
  ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
  const IntRect rect = target.Extent().rect;
  if (RectIsEmpty(rect)) return;
  const std::optional<FixedMatrix> inverse = InvertMatrix(page_to_device);
  PaintSource* coverage =
      CreateStrokeCoverage(ctx, MakePaintExtent(rect), path.begin(), path.end(), params,
                           page_to_device, inverse ? &*inverse : nullptr);
  PaintSolidCoverage(ctx, rect, target, *coverage, color);
}

void PaintSolidCoverage(EngineContext& ctx, const IntRect& rect, GroupPainter& target,
                        PaintSource& coverage, const BorderColor& color) {
  const IntRect work = IntersectRect(rect, coverage.bounds);
  if (RectIsEmpty(work) || target.Space().ComponentCount() != 3) return;
  Arena& arena = ctx.CurrentTask().TransientArena();
  const PaintExtent extent = MakePaintExtent(work);
  PaintSource* paint = CreateRgbColorSource(ctx, extent, color.red, color.green, color.blue);
  PaintSource* fill = CreateMaskedPaintStage(
      ctx, extent, CreateArenaPixelBuffer(ctx, PixelLayout::InitColorOnly(3), extent), coverage,
      *paint);
  const ClipRegion* clip = arena.New<ClipRegion>(ctx, arena, work);
  CompositePaintInto(ctx, target, extent, *fill, 0, clip);
}

}  // namespace scryva
