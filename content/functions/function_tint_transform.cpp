#include "content/functions/function_tint_transform.h"

#include "content/functions/identity_function.h"
#include "content/functions/parse_function.h"
#include "pdf/objects/pdf_object.h"
#include "runtime/engine_error.h"
#include "runtime/error_record.h"

namespace scryva {

FunctionTintTransform::FunctionTintTransform(EngineContext& ctx, PdfFunctionHandle function)
    : values_(ctx, function), samples_(ctx, function) {}

int32_t FunctionTintTransform::InputCount() const {
  return static_cast<int32_t>(values_.Function().InputCount());
}

int32_t FunctionTintTransform::OutputCount() const {
  return static_cast<int32_t>(values_.Function().OutputCount());
}

size_t FunctionTintTransform::MemorySize() const {
  size_t size = sizeof(*this);
  if (values_.Function().ReferenceCount() == 2) size += values_.Function().MemorySize();
  return size;
}

CountedHandle<TintTransform> FunctionTintTransformLoader::LoadTintTransform(
    const PdfObject& function, int32_t colorants) {
  PdfFunctionHandle parsed;
  if (function.Type() == kValueName) {
    if (function.NameText() != "Identity") ThrowRuntimeError(ctx_, kMalformed);
    parsed = MakeIdentityFunction(ctx_, colorants);
  } else if (function.Type() == kValueDictionary) {
    parsed = ParseFunction(ctx_, function, 0);
  } else {
    ThrowRuntimeError(ctx_, kMalformed);
  }
  return CountedHandle<TintTransform>(MakeCounted<FunctionTintTransform>(ctx_, ctx_, parsed));
}

}  // namespace scryva
