#include "raster/stroke_driver.h"

#include <optional>

#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "raster/dash_splitter.h"
#include "raster/outline_emitter.h"
#include "raster/stroke_metrics.h"
#include "raster/stroke_segments.h"
#include "raster/subpath_stroker.h"

namespace scryva {

namespace {

// Dashed hairlines: each dash's segments as path segments, its centre line; pieces of curves
// stay curves.
class HairlineReplayer final : public SubpathHandler {
 public:
  void HandleSubpath(SegmentList& list, OutlineEmitter& emitter) override {
    if (list.IsEmpty()) return;
    emitter.MoveTo(list.At(0).p0);
    for (const StrokeSegment& s : list.Segments()) {
      if (s.curve) {
        emitter.CurveTo(s.c1, s.c2, s.p1);
      } else {
        emitter.LineTo(s.p1);
      }
    }
    if (list.Closed()) emitter.Close();
  }
};

}  // namespace

StrokeKind StrokePathToOutline(EngineContext& ctx, const StrokeParams& params,
                               const IntRect& device_clip, const FixedMatrix& m,
                               PackedPath::Iterator begin, PackedPath::Iterator end,
                               PackedPath& out) {
  // The records stay on the transient arena with the output until the paint operation's
  // checkpoint: the output may live on the same arena.
  Arena& arena = ctx.CurrentTask().TransientArena();
  const StrokeMetrics metrics(ctx, params, device_clip, m);
  if (metrics.hairline && !metrics.Dashed()) return StrokeKind::kHairline;
  const StrokeKind kind = metrics.hairline ? StrokeKind::kDashedHairline : StrokeKind::kOutline;

  SegmentList list(arena, metrics);
  SubpathStroker stroker(ctx, metrics);
  HairlineReplayer replayer;
  SubpathHandler* handler = metrics.hairline ? static_cast<SubpathHandler*>(&replayer) : &stroker;
  std::optional<DashSplitter> splitter;
  if (metrics.Dashed()) {
    splitter.emplace(ctx, arena, metrics, *handler);
    handler = &*splitter;
  }
  OutlineEmitter emitter(out, metrics.scale);

  // A path that does not begin with a move draws nothing; nor does an outline under a matrix
  // that flattens the plane (its fill is empty), however many dashes it would have.
  if (begin == end || PackedPointKind(*begin) != kPointMove) return kind;
  if (!InvertMatrix(m)) return kind;
  FixedPoint current;
  FixedPoint start;
  FixedPoint curve[3];
  int curve_points = 0;
  for (PackedPath::Iterator it = begin; it != end; ++it) {
    const PathPointKind point_kind = PackedPointKind(*it);
    const FixedPoint p = UnpackPathPointScaled(*it, metrics.scale);
    if (point_kind != kPointCurve) curve_points = 0;
    switch (point_kind) {
      case kPointMove:
        if (!list.IsEmpty()) handler->HandleSubpath(list, emitter);
        list.Clear();
        start = current = p;
        break;
      case kPointLine:
        list.AddLine(current, p);
        current = p;
        break;
      case kPointCurve:
        curve[curve_points++] = p;
        if (curve_points == 3) {
          list.AddCurve(current, curve[0], curve[1], curve[2]);
          current = curve[2];
          curve_points = 0;
        }
        break;
      case kPointClose:
        list.Close(current, start);
        handler->HandleSubpath(list, emitter);
        list.Clear();
        current = start;
        break;
    }
  }
  handler->HandleSubpath(list, emitter);
  emitter.Flush();
  emitter.Flush();
  return kind;
}

CoverageSource* CreateStrokeCoverage(EngineContext& ctx, const PaintExtent& extent,
                                     PackedPath::Iterator begin, PackedPath::Iterator end,
                                     const StrokeParams& params, const FixedMatrix& m,
                                     const FixedMatrix* inverse) {
  // The source reads the outline when it is built; both stay on the arena until the paint
  // operation's checkpoint, since the source is allocated after the outline's blocks.
  Arena& arena = ctx.CurrentTask().TransientArena();
  PackedPath outline(arena, 10);
  const StrokeKind kind = StrokePathToOutline(ctx, params, extent.rect, m, begin, end, outline);
  CoverageSource* source = nullptr;
  switch (kind) {
    case StrokeKind::kOutline:
      source = CreatePathCoverage(ctx, extent, outline.begin(), outline.end(), m, inverse, false,
                                  kGridPath);
      break;
    case StrokeKind::kDashedHairline:
      source = CreateHairlineCoverage(ctx, extent, outline.begin(), outline.end(), m, inverse);
      break;
    case StrokeKind::kHairline:
      source = CreateHairlineCoverage(ctx, extent, begin, end, m, inverse);
      break;
  }
  return source;
}

}  // namespace scryva
