#include "content/functions/parse_function.h"

#include "content/functions/calculator_function.h"
#include "content/functions/exponential_function.h"
#include "content/functions/sampled_function.h"
#include "content/functions/stitching_function.h"
#include "pdf/objects/optional_object.h"
#include "pdf/objects/pdf_object.h"
#include "pdf/objects/stream_data.h"
#include "runtime/engine_error.h"

namespace scryva {

PdfFunctionHandle ParseFunction(EngineContext& ctx, const PdfObject& object, int depth) {
  if (depth + 1 > kMaxFunctionNesting) ThrowRuntimeError(ctx, kMalformed);
  const int32_t type = object.GetInt("FunctionType");
  if (type != 0 && type != 2 && type != 3 && type != 4) ThrowRuntimeError(ctx, kMalformed);
  const PdfObject domain = object.GetArray("Domain");
  const OptionalObject range = object.GetOptionalArray("Range");

  switch (type) {
    case 0: {
      if (!range) ThrowRuntimeError(ctx, kMalformed);
      return MakeCounted<SampledFunction>(ctx, ctx, object, domain, range.Get(),
                                          OpenStreamData(object));
    }
    case 2: {
      const Fixed exponent = object.GetFixed("N");
      const OptionalObject c1 = object.GetOptionalArray("C1");
      const OptionalObject c0 = object.GetOptionalArray("C0");
      return MakeCounted<ExponentialFunction>(ctx, ctx, domain, range, c0, c1, exponent);
    }
    case 3: {
      const PdfObject encode = object.GetArray("Encode");
      const PdfObject bounds = object.GetArray("Bounds");
      const PdfObject functions = object.GetArray("Functions");
      CountedHandle<StitchingFunction> stitching = MakeCounted<StitchingFunction>(ctx, ctx, domain);
      stitching->ReadParts(functions, range, bounds, encode, depth + 1);
      return stitching;
    }
    default: {
      if (!range) ThrowRuntimeError(ctx, kMalformed);
      return CompileCalculatorFunction(ctx, domain, range.Get(), OpenStreamData(object));
    }
  }
}

}  // namespace scryva
