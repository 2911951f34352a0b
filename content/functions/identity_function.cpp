#include "content/functions/identity_function.h"

#include "runtime/engine_error.h"

namespace scryva {

// Nothing is ever allocated from the arena of an identity function: it has no tables and its
// evaluators copy with their own steps.
IdentityFunction::IdentityFunction(EngineContext& ctx, uint32_t n)
    : PdfFunction(ctx, kIdentityType, /*arena_block=*/1, /*arena_threshold=*/1) {
  SetInputCount(n);
  SetOutputCount(n);
}

void IdentityFunction::Compute(const Fixed* in, Fixed* out) {
  const uint32_t n = OutputCount();
  for (uint32_t i = 0; i < n; ++i) out[i] = in[i];
}

PdfFunctionHandle MakeIdentityFunction(EngineContext& ctx, int32_t n) {
  if (n < 0 || static_cast<uint64_t>(n) > kMaxFunctionValues) ThrowRuntimeError(ctx, kOutOfRange);
  return MakeCounted<IdentityFunction>(ctx, ctx, static_cast<uint32_t>(n));
}

}  // namespace scryva
