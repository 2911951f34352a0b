#include "content/render/type3_glyph_render.h"

#include <cstring>

#include "colour/document_color_context.h"
#include "colour/icc/builtin_profiles.h"
#include "content/display_list/display_list.h"
#include "content/functions/function_tint_transform.h"
#include "content/operators/content_operator_sink.h"
#include "content/render/page_renderer.h"
#include "content/render/render_context.h"
#include "content/render/render_notifier.h"
#include "content/replay/display_list_replay.h"
#include "content/text/glyph_proc_scope.h"
#include "content/text/type3_font.h"
#include "content/text/type3_font_program.h"
#include "fonts/font_cache.h"
#include "raster/clip_region.h"
#include "raster/group_painter.h"
#include "raster/plane_records.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/stack_depth.h"
#include "runtime/auxiliary_task.h"

namespace scryva {

namespace {

// A glyph's notices reach no page: what it cannot draw is simply not in its coverage. What
// its caller learns is whether the procedure left out anything that it named: text, an
// image, a shading, a pattern, a soft mask, or an operator whose resource could not be had.
// Operators repaired or dropped for their own syntax need no resource and leave nothing out
// that any resources could give.
class LeftOutNotifier final : public RenderNotifier {
 public:
  void Notify(int32_t /*a*/, int32_t b, int32_t c) override {
    if (b != kNoticeMalformedOperatorsGroup || c == kMalformedResource) left_out_ = true;
  }
  bool LeftOut() const { return left_out_; }

 private:
  bool left_out_ = false;
};

class PageRendererType3Glyphs final : public Type3GlyphRenderer {
 public:
  bool RenderProcedure(const Type3Font& font, uint32_t glyph, const FixedMatrix& base,
                       const IntRect& box, const Type3FontChain* chain,
                       const OptionalObject& inherited, uint8_t* coverage) const override {
    return RenderGlyphProcedure(font, glyph, base, box, chain, inherited, coverage);
  }

  // At once when the font does not cache, else on a fresh stack when this one runs low.
  GlyphBitmap* RenderBitmap(Type3ScaledFont& font, const GlyphKey& key,
                            const GlyphSource& source,
                            const std::optional<IntRect>& clip) const override {
    if (!font.IsCacheable()) return RenderType3GlyphBitmap(font, key, source, clip);
    return RenderType3GlyphOnTask(font, key, source, clip);
  }
};

const PageRendererType3Glyphs kPageRendererType3Glyphs;

}  // namespace

PdfFontHandle MakeType3Font(const PdfObject& dictionary, const FontResources& resources) {
  return MakeCounted<Type3Font>(dictionary.Context(), dictionary, resources,
                                kPageRendererType3Glyphs);
}

bool RenderGlyphProcedure(const Type3Font& font, uint32_t glyph, const FixedMatrix& base,
                          const IntRect& box, const Type3FontChain* chain,
                          const OptionalObject& inherited, uint8_t* coverage) {
  EngineContext& ctx = font.Context();
  const PdfObject procedure = font.GlyphProcedure(glyph);
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  // Glyph-local caches: fonts, colour spaces and images of the page stay out of the glyph.
  DocumentColorContext colors;
  FunctionTintTransformLoader tint_loader(ctx);
  colors.tint_loader = &tint_loader;
  FontCache fonts(ctx, font.Resources());
  CountedHandle<ColorSpace> space = GetDefaultSrgbColorSpace(ctx, colors.output);
  const PaintExtent extent = MakePaintExtent(box);
  const PixelLayout layout = PixelLayout::InitColorOnly(space->ComponentCount());
  auto* empty = arena.New<PlanarSourceFactory>(ctx, *space);
  auto* buffer = arena.New<PixelBuffer>(ctx, arena, box, layout, false);
  auto* painter = arena.New<GroupPainter>(ctx, extent, *buffer, *space, *empty, true, false);
  auto* region = arena.New<ClipRegion>(ctx, arena, box);
  const ContentScopeHandle scope =
      MakeCounted<GlyphProcScope>(ctx, procedure, font.FontResourcesEntry(), inherited);
  DisplayList list(ctx, scope);
  RenderContext render(ctx, *painter, *region, base, &fonts, colors, 0);
  LeftOutNotifier notifier;
  PageRenderer renderer(render, -1, &list.Scope(), notifier);
  renderer.SetType3Fonts(chain);
  RunContentStream(list, renderer);
  const bool whole = !notifier.LeftOut();
  if (coverage == nullptr) return whole;
  const PlaneDescriptor* alpha = buffer->StoredAlpha();
  const int32_t width = box.x1 - box.x0;
  for (int32_t y = box.y0; y < box.y1; ++y) {
    uint8_t* row = coverage + static_cast<size_t>(y - box.y0) * width;
    if (alpha == nullptr) {
      std::memset(row, 0, static_cast<size_t>(width));
      continue;
    }
    for (int32_t x = box.x0; x < box.x1; ++x) {
      row[x - box.x0] = PlanePixelAddress(*alpha, x, y)[alpha->steps->first_offset];
    }
  }
  return whole;
}

GlyphBitmap* RenderType3GlyphBitmap(Type3ScaledFont& font, const GlyphKey& key,
                                    const GlyphSource& source,
                                    const std::optional<IntRect>& clip) {
  EngineContext& ctx = font.Context();
  auto* program = dynamic_cast<Type3FontProgram*>(source.program);
  if (program == nullptr || program->Font() == nullptr) ThrowRuntimeError(ctx, kMalformed);
  const Type3Font& type3 = *program->Font();
  IntRect box = font.DeviceBox();
  if (clip) box = IntersectRect(box, *clip);
  if (box.x0 >= box.x1 || box.y0 >= box.y1) box = IntRect{0, 0, 0, 0};
  GlyphBitmap* bitmap = font.AllocGlyphBitmap(key, box);
  const size_t bytes = static_cast<size_t>(bitmap->Width()) * bitmap->Height();
  std::memset(bitmap->Coverage(), 0, bytes);
  if (key.glyph == 0 || bytes == 0) return bitmap;
  const FixedMatrix base = ConcatMatrix(program->FontMatrix(), font.Matrix());
  RenderGlyphProcedure(type3, key.glyph, base, box, source.type3_fonts, OptionalObject(),
                       bitmap->Coverage());
  return bitmap;
}

Type3GlyphTask::Type3GlyphTask(EngineContext& ctx, Type3ScaledFont& font, const GlyphKey& key,
                               const GlyphSource& source, const std::optional<IntRect>& clip,
                               TaskEvent& done)
    : AuxiliaryTask(ctx, done), font_(font), key_(key), source_(source), clip_(clip) {}

void Type3GlyphTask::Run(EngineContext& ctx) {
  RunAndSignal(ctx, [&] { result_ = RenderType3GlyphBitmap(font_, key_, source_, clip_); });
}

GlyphBitmap* RenderType3GlyphOnTask(Type3ScaledFont& font, const GlyphKey& key,
                                    const GlyphSource& source,
                                    const std::optional<IntRect>& clip) {
  EngineContext& ctx = font.Context();
  if (!StackNearLimit(ctx)) return RenderType3GlyphBitmap(font, key, source, clip);
  font.CountGlyphTask();
  GlyphBitmap* result = nullptr;
  RunOnAuxiliaryTask<Type3GlyphTask>(
      ctx, [&](Type3GlyphTask& finished) { result = finished.Result(); }, font, key, source, clip);
  return result;
}

}  // namespace scryva
