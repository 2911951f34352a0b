#include "content/shading/create_shading.h"

#include "content/consumer/graphics_state.h"
#include "content/shading/shading_builders.h"
#include "pdf/objects/pdf_object.h"
#include "raster/color_space.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"

namespace scryva {

namespace {

// Indexed by ShadingType; 0 is no type.
constexpr ShadingBuilder kShadingBuilders[] = {
    nullptr,
    CreateFunctionShadingPaint,
    CreateAxialShadingPaint,
    CreateRadialShadingPaint,
    CreateFreeFormMeshPaint,
    CreateLatticeMeshPaint,
    CreateCoonsPatchPaint,
    CreateTensorPatchPaint,
};
constexpr int32_t kShadingTypeCount = 8;

}  // namespace

ShadingPaintContext MakeShadingPaintContext(const ShadingArgs& args) {
  ShadingPaintContext context;
  context.ctx = &args.target.ctx;
  context.device_area = args.device_area;
  context.destination = CountedHandle<ColorSpace>(args.target.ctx, &args.target.space);
  context.matrix = args.matrix;
  context.intent = args.intent;
  return context;
}

void ReadShadingDict(ShadingDictionary& out, const ShadingArgs& args) {
  ReadShadingDict(out, args.target.ctx, args.target.colors, args.ignore_background, args.state,
                  args.shading);
}

PaintSource* CreateShadingByType(const ShadingTarget& target, const IntRect& device_area,
                                 const FixedMatrix& matrix, int32_t intent,
                                 bool ignore_background, const GraphicsState& state,
                                 const PdfObject& shading, RenderNotifier* notifier) {
  EngineContext& ctx = target.ctx;
  if (shading.Type() != kValueDictionary) ThrowRuntimeError(ctx, kMalformed);
  const PdfObject type = shading.Get("ShadingType");
  if (type.Type() != kValueInteger) ThrowRuntimeError(ctx, kMalformed);
  const int32_t kind = shading.GetInt("ShadingType");
  if (kind < 1 || kind >= kShadingTypeCount) ThrowRuntimeError(ctx, kMalformed);
  const ShadingArgs args{target, device_area, matrix, intent, ignore_background,
                         state,  shading,     notifier};
  return kShadingBuilders[kind](args);
}

}  // namespace scryva
