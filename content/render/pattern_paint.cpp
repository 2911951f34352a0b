// Fills and strokes in a Pattern colour: the pattern named by the colour paints the covered
// area.

#include <optional>

#include "content/consumer/graphics_state.h"
#include "content/render/page_renderer.h"
#include "content/render/pattern_underlying_color.h"
#include "content/shading/create_shading.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/pdf_object.h"
#include "pdf/objects/resource_lookup.h"
#include "raster/clip_region.h"
#include "raster/constant_sources.h"
#include "raster/coverage_mask.h"
#include "raster/group_painter.h"
#include "raster/stage_assembly.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

namespace scryva {

namespace {

constexpr int32_t kTilingPattern = 1;
constexpr int32_t kShadingPattern = 2;

// The pattern's Matrix (identity when absent); code 2 unless an array of six numbers.
FixedMatrix ReadPatternMatrix(EngineContext& ctx, const PdfObject& pattern) {
  const PdfObject entry = pattern.Get("Matrix");
  if (entry.IsNull()) return kIdentityMatrix;
  if (entry.Type() != kValueArray || entry.Count() < 6) ThrowRuntimeError(ctx, kMalformed);
  return FixedMatrix{entry.FixedAt(0), entry.FixedAt(1), entry.FixedAt(2),
                     entry.FixedAt(3), entry.FixedAt(4), entry.FixedAt(5)};
}

}  // namespace

OptionalObject PageRenderer::FindCurrentPattern(bool stroke) {
  GraphicsState& s = State();
  const FetchedColor fetched = s.CurrentColor(stroke);
  if (fetched.pattern_name == nullptr || s.resources == nullptr) return {};
  OptionalObject pattern =
      LookupOptionalEntryIn(*s.resources, "Pattern", fetched.pattern_name);
  if (!pattern || pattern->IsNull()) return {};
  // An entry that is there but is no pattern is a malformed file, not a missing resource.
  EngineContext& ctx = Context();
  if (pattern->Type() != kValueDictionary) ThrowRuntimeError(ctx, kMalformed);
  const PdfObject type = pattern->Get("PatternType");
  if (type.Type() != kValueInteger) ThrowRuntimeError(ctx, kMalformed);
  const int32_t kind = pattern->GetInt("PatternType");
  if (kind != kTilingPattern && kind != kShadingPattern) ThrowRuntimeError(ctx, kMalformed);
  return pattern;
}

FixedMatrix PageRenderer::PatternBaseMatrix() {
  FixedMatrix m = BaseMatrix();
  const ContentRange* range = ranges_ != nullptr ? CurrentRange() : nullptr;
  if (range != nullptr) {
    // The range moves the page's default space, below a form's or a cell's own matrix (see
    // CurrentUserMatrix): the pattern is moved with what it paints.
    const FixedMatrix& page_base = State().base_matrix;
    if (m == page_base) {
      m = ::scryva::ConcatMatrix(range->matrix, page_base);
    } else if (const std::optional<FixedMatrix> inverse = InvertMatrix(page_base)) {
      m = ::scryva::ConcatMatrix(::scryva::ConcatMatrix(m, *inverse),
                                 ::scryva::ConcatMatrix(range->matrix, page_base));
    }
  }
  m.tx = FixedAddSaturated(m.tx, pattern_shift_.x);
  m.ty = FixedAddSaturated(m.ty, pattern_shift_.y);
  return m;
}

PaintSource* PageRenderer::CreatePatternPaint(const IntRect& rect, bool stroke,
                                              const PdfObject& dict, GroupPainter*& cells) {
  EngineContext& ctx = Context();
  GraphicsState& s = State();
  if (dict.GetInt("PatternType") == kShadingPattern) {
    // The pattern lives in the default space of the page (or of the form or cell that uses
    // it), not in the space current at the paint.
    const FixedMatrix matrix =
        ::scryva::ConcatMatrix(ReadPatternMatrix(ctx, dict), PatternBaseMatrix());
    const PdfObject shading = dict.Get("Shading");
    return CreateShadingByType(ShadingTargetOf(render_), rect, matrix, s.rendering_intent, false, s, shading,
                               &notifier_);
  }
  return CreateTilingPaint(rect, stroke, dict, cells);
}

void PageRenderer::PaintPatternCoverage(const IntRect& rect, PaintSource& coverage,
                                        bool stroke, bool darken, PaintColor& colour) {
  EngineContext& ctx = Context();
  GroupPainter& painter = *render_.painter;
  GraphicsState& s = State();
  const OptionalObject pattern = FindCurrentPattern(stroke);
  if (!pattern) {
    // A damaged file names a pattern it lacks: the colour given beside the name still says
    // what the author meant better than a gap would.
    notifier_.Notify(kNoticePatternMissing);
    colour = MakeUnderlyingPatternColor(ctx, s, *render_.colors, painter.Space(), stroke, darken);
    return;
  }
  GroupPainter* cells = nullptr;
  PaintSource* paint = CreatePatternPaint(rect, stroke, pattern.Get(), cells);
  const Fixed alpha = stroke ? s.stroke_alpha : s.fill_alpha;
  const PaintExtent extent = MakePaintExtent(rect);
  if (cells != nullptr) {
    // The cells' layer is composed like a clip layer, through the coverage as its mask.
    PaintSource* mask = CreateCoverageMask(ctx, extent, coverage, nullptr);
    ComposeGroupInto(ctx, *cells, painter, s.blend_mode, alpha, mask, render_.clip);
    AddPaintedArea(rect);
    return;
  }
  // A pattern that cannot be built paints nothing: black where a gradient was meant would
  // be worse than a gap.
  if (paint == nullptr) {
    notifier_.Notify(kNoticeShading);
    return;
  }
  const int32_t n = painter.Space().ComponentCount();
  const PixelLayout layout = PixelLayout::InitColorOnly(n);
  PaintSource* fill = CreateMaskedPaintStage(
      ctx, extent, CreateArenaPixelBuffer(ctx, layout, extent), coverage, *paint);
  if (alpha < kFixedOne) {
    PaintSource* constant = CreateConstantByteSource(ctx, extent, alpha);
    fill = CreateMaskedPaintStage(ctx, extent, CreateArenaPixelBuffer(ctx, layout, extent),
                                  *constant, *fill);
  }
  // A shading whose function fails on its own values ends this paint, not the page.
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    CompositePaintInto(ctx, painter, extent, *fill, s.blend_mode, render_.clip);
  });
  if (error) {
    if (!error->IsRuntime(kMalformed)) ThrowError(ctx, *error);
    notifier_.Notify(kNoticeShading);
  }
  AddPaintedArea(rect);
}

}  // namespace scryva
