#include "content/functions/parse_function.h"

#include "content/functions/calculator_function.h"
#include "content/functions/exponential_function.h"
#include "content/functions/sampled_function.h"
#include "content/functions/stitching_function.h"
#include "pdf/io/stream_opener.h"
#include "pdf/objects/optional_object.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/pdf_object.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

// The decoded data of a sampled or calculator function; runtime code 2 when the object is a
// plain dictionary.
ProviderHandle OpenFunctionData(EngineContext& ctx, const PdfObject& object,
                                StreamOpener& streams) {
  if (object.Value().payload.container->stream_position == 0) ThrowRuntimeError(ctx, kMalformed);
  return streams.OpenStreamData(object, false);
}

}  // namespace

PdfFunctionHandle ParseFunction(EngineContext& ctx, const PdfObject& object, int depth,
                                StreamOpener& streams) {
  if (depth + 1 > kMaxFunctionNesting) ThrowRuntimeError(ctx, kMalformed);
  const int32_t type = object.GetInt("FunctionType");
  if (type != 0 && type != 2 && type != 3 && type != 4) ThrowRuntimeError(ctx, kMalformed);
  const PdfObject domain = object.GetArray("Domain");
  const OptionalObject range = object.GetOptionalArray("Range");

  switch (type) {
    case 0: {
      if (!range) ThrowRuntimeError(ctx, kMalformed);
      return MakeCounted<SampledFunction>(ctx, ctx, object, domain, range.Get(),
                                          OpenFunctionData(ctx, object, streams));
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
      stitching->ReadParts(functions, range, bounds, encode, depth + 1, streams);
      return stitching;
    }
    default: {
      if (!range) ThrowRuntimeError(ctx, kMalformed);
      return CompileCalculatorFunction(ctx, domain, range.Get(),
                                       OpenFunctionData(ctx, object, streams));
    }
  }
}

}  // namespace scryva
