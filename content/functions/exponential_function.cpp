#include "content/functions/exponential_function.h"

#include "runtime/engine_error.h"

namespace scryva {

ExponentialFunction::ExponentialFunction(EngineContext& ctx, const PdfObject& domain,
                                         const OptionalObject& range, const OptionalObject& c0,
                                         const OptionalObject& c1, Fixed exponent)
    : PdfFunction(ctx, 2), exponent_(exponent) {
  ReadDomain(domain);
  if (InputCount() != 1) ThrowRuntimeError(ctx, kMalformed);
  // The output count comes from C0, not from the Range.
  const size_t n = c0 ? c0->Count() : 1;
  if (n == 0 || n > kMaxFunctionValues) ThrowRuntimeError(ctx, kMalformed);
  const auto outputs = static_cast<uint32_t>(n);
  if (c1 ? c1->Count() != n : n != 1) ThrowRuntimeError(ctx, kMalformed);
  if (range) ReadRange(range.Get(), outputs);
  SetOutputCount(outputs);

  c0_ = AllocateArray<Fixed>(outputs);
  c1_ = AllocateArray<Fixed>(outputs);
  for (uint32_t i = 0; i < outputs; ++i) {
    c0_[i] = c0 ? c0->FixedAt(i) : 0;
    c1_[i] = c1 ? c1->FixedAt(i) : kFixedOne;
  }
  SetByteScale(/*all_when_any=*/false);
  AllocateScratch();
}

void ExponentialFunction::Compute(const Fixed* in, Fixed* out) {
  const Fixed x = ClampToDomain(in[0], 0);
  // The power's polynomials are close but not exact: the linear ramp (N = 1, by far the most
  // common) and the constant (N = 0, where 0^0 must still be 1) are taken exactly.
  Fixed t;
  if (exponent_ == kFixedOne) {
    t = x;
  } else if (exponent_ == 0) {
    t = kFixedOne;
  } else {
    t = FixedPow(x, exponent_);
  }
  const uint32_t n = OutputCount();
  for (uint32_t i = 0; i < n; ++i) out[i] = InterpolateInterval(c0_[i], c1_[i], t);
  ClampToRange(out);
}

void ExponentialFunction::ComputeFractions(const Fixed* in, Fixed* out) {
  Compute(in, out);
  ScaleForBytes(out);
}

}  // namespace scryva
