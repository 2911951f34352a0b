#include "content/shading/shading_dictionary.h"

#include "content/resources/color_space_entry.h"
#include "content/consumer/graphics_state.h"
#include "content/functions/parse_function.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/pdf_object.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"

namespace scryva {

namespace {

void ReadBackground(ShadingDictionary& out, EngineContext& ctx, const PdfObject& shading) {
  const PdfObject entry = shading.Get("Background");
  if (entry.IsNull()) return;
  if (entry.Type() != kValueArray) ThrowRuntimeError(ctx, kMalformed);
  const int32_t n = out.space->ComponentCount();
  if (entry.Count() < static_cast<size_t>(n)) ThrowRuntimeError(ctx, kMalformed);
  for (int32_t k = 0; k < n; ++k) out.background[k] = entry.FixedAt(k);
  out.background_count = n;
}

void ReadBBox(ShadingDictionary& out, EngineContext& ctx, const PdfObject& shading) {
  const PdfObject entry = shading.Get("BBox");
  if (entry.IsNull()) return;
  if (entry.Type() != kValueArray || entry.Count() < 4) ThrowRuntimeError(ctx, kMalformed);
  out.bbox = FixedRect{entry.FixedAt(0), entry.FixedAt(1), entry.FixedAt(2), entry.FixedAt(3)};
}

void ReadFunctions(ShadingDictionary& out, EngineContext& ctx, const PdfObject& shading) {
  const PdfObject entry = shading.Get("Function");
  if (entry.IsNull()) return;
  Arena& arena = ctx.CurrentTask().TransientArena();
  auto* set = arena.New<ShadingFunctionSet>(ctx);
  if (entry.Type() == kValueDictionary) {
    set->Append(ParseFunction(ctx, entry, 0));
  } else if (entry.Type() == kValueArray) {
    const size_t count = entry.Count();
    // More functions than components could never fit the colour space.
    if (count == 0 || count > static_cast<size_t>(kMaxShadingComponents)) {
      ThrowRuntimeError(ctx, kMalformed);
    }
    for (size_t i = 0; i < count; ++i) {
      const PdfObject element = entry.At(static_cast<int64_t>(i));
      if (element.Type() != kValueDictionary) ThrowRuntimeError(ctx, kMalformed);
      set->Append(ParseFunction(ctx, element, 0));
    }
  } else {
    ThrowRuntimeError(ctx, kMalformed);
  }
  out.functions = set;
}

}  // namespace

void ReadShadingDict(ShadingDictionary& out, EngineContext& ctx, DocumentColorContext& colors,
                     bool ignore_background, const GraphicsState& state,
                     const PdfObject& shading) {
  if (shading.Type() != kValueDictionary) ThrowRuntimeError(ctx, kMalformed);
  const PdfObject space = shading.Get("ColorSpace");
  if (space.IsNull()) ThrowRuntimeError(ctx, kMalformed);
  static const OptionalObject kNoResources;
  const OptionalObject& resources =
      state.resources != nullptr ? state.resources->Resources() : kNoResources;
  out.space = ColorSpaceFromValue(space, resources, colors);
  // A shading needs a colour space of its own: a plain Pattern space has none.
  if (!out.space) ThrowRuntimeError(ctx, kMalformed);
  if (out.space->ComponentCount() < 1 || out.space->ComponentCount() > kMaxShadingComponents) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  if (!ignore_background) ReadBackground(out, ctx, shading);
  ReadBBox(out, ctx, shading);
  const PdfObject anti_alias = shading.Get("AntiAlias");
  if (!anti_alias.IsNull()) {
    if (anti_alias.Type() != kValueBoolean) ThrowRuntimeError(ctx, kMalformed);
    out.anti_alias = shading.GetBoolOr("AntiAlias", false);
  }
  ReadFunctions(out, ctx, shading);
}

}  // namespace scryva
