// The sh operator: a shading painted over the whole current clip.

#include <optional>

#include "content/render/page_renderer.h"
#include "content/shading/create_shading.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/resource_lookup.h"
#include "raster/clip_region.h"
#include "raster/constant_sources.h"
#include "raster/group_painter.h"
#include "raster/stage_assembly.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/task_scheduler.h"
#include "runtime/try_frame.h"

namespace scryva {

void PageRenderer::PaintShading(std::string_view name) {
  if (IsOutsideCurrentRange()) return;
  EngineContext& ctx = Context();
  ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
  GroupPainter& painter = *render_.painter;
  const IntRect work = IntersectRect(painter.Extent().rect, render_.clip->Bounds());
  if (work.x0 >= work.x1 || work.y0 >= work.y1) return;
  GraphicsState& s = State();
  if (s.resources == nullptr) ThrowRuntimeError(ctx, kMalformed);
  const PdfObject shading = LookupResource(ctx, *s.resources, "Shading", name);
  PaintSource* paint = CreateShadingByType(ShadingTargetOf(render_), work, CurrentUserMatrix(),
                                           s.rendering_intent, true, s, shading, &notifier_);
  if (paint == nullptr) {
    notifier_.Notify(kNoticeShading);
    return;
  }
  const PaintExtent extent = MakePaintExtent(work);
  PaintSource* fill = paint;
  // An opaque fill alpha multiplies every byte by 255/255: the paint goes in as it is.
  if (s.fill_alpha < kFixedOne) {
    PaintSource* alpha = CreateConstantByteSource(ctx, extent, s.fill_alpha);
    const int32_t n = painter.Space().ComponentCount();
    fill = CreateMaskedPaintStage(
        ctx, extent, CreateArenaPixelBuffer(ctx, PixelLayout::InitColorOnly(n), extent),
        *alpha, *paint);
  }
  // A function that fails on the shading's own values (a calculator program given a wrong
  // type) ends this paint, not the page: the shading is reported and drawing goes on.
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    CompositePaintInto(ctx, painter, extent, *fill, s.blend_mode, render_.clip);
  });
  if (error) {
    if (!error->IsRuntime(kMalformed)) ThrowError(ctx, *error);
    notifier_.Notify(kNoticeShading);
  }
  AddPaintedArea(work);
  ReportPaintProgress();
}

}  // namespace scryva
