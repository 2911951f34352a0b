#include "content/functions/stitching_function.h"

#include <algorithm>

#include "content/functions/parse_function.h"
#include "pdf/objects/pdf_object.h"
#include "runtime/engine_error.h"

namespace scryva {

StitchingFunction::StitchingFunction(EngineContext& ctx, const PdfObject& domain)
    : PdfFunction(ctx, 3), functions_(FunctionArena()) {
  ReadDomain(domain);
  if (InputCount() != 1) ThrowRuntimeError(ctx, kMalformed);
}

void StitchingFunction::ReadParts(const PdfObject& functions, const OptionalObject& range,
                                  const PdfObject& bounds, const PdfObject& encode, int depth) {
  EngineContext& ctx = Context();
  const size_t k = functions.Count();
  if (k == 0 || k > kMaxFunctionValues) ThrowRuntimeError(ctx, kMalformed);
  functions_.Reserve(k);
  for (size_t i = 0; i < k; ++i) {
    const PdfObject element = functions.At(static_cast<int64_t>(i));
    if (element.Type() != kValueDictionary) ThrowRuntimeError(ctx, kMalformed);
    PdfFunctionHandle function = ParseFunction(ctx, element, depth);
    if (function->InputCount() != 1) ThrowRuntimeError(ctx, kMalformed);
    if (i > 0 && function->OutputCount() != functions_[0]->OutputCount()) {
      ThrowRuntimeError(ctx, kMalformed);
    }
    // A part is evaluated through its parent, never through an evaluator of its own: the
    // parent charges for its costliest part.
    SetEvaluationWork(std::max(EvaluationWork(), function->EvaluationWork()));
    functions_.PushBack(std::move(function));
  }
  const uint32_t n = functions_[0]->OutputCount();
  if (range) ReadRange(range.Get(), n);
  SetOutputCount(n);

  const auto count = static_cast<uint32_t>(k);
  if (bounds.Count() != k - 1) ThrowRuntimeError(ctx, kMalformed);
  bounds_ = AllocateArray<Fixed>(k - 1);
  const FixedInterval& pair = Domain()[0];
  for (uint32_t i = 0; i + 1 < count; ++i) {
    bounds_[i] = bounds.FixedAt(i);
    const Fixed previous = i == 0 ? pair.min : bounds_[i - 1];
    if (bounds_[i] < previous) ThrowRuntimeError(ctx, kMalformed);
  }
  if (count >= 2 && bounds_[count - 2] > pair.max) ThrowRuntimeError(ctx, kMalformed);

  if (encode.Count() != 2 * k) ThrowRuntimeError(ctx, kMalformed);
  encode_ = ReadPairs(encode, count);
  SetByteScale(/*all_when_any=*/false);
  AllocateScratch();
}

StitchingFunction::Selection StitchingFunction::Select(Fixed x) const {
  const FixedInterval& domain = Domain()[0];
  x = ClampToDomain(x, 0);
  const auto k = static_cast<uint32_t>(functions_.Size());
  // The first bound above x ends x's interval; with none, the last interval runs to the
  // Domain's end. A handful of bounds is the rule, so a linear walk beats a search.
  uint32_t i = 0;
  while (i + 1 < k && bounds_[i] <= x) ++i;
  const Fixed lo = i == 0 ? domain.min : bounds_[i - 1];
  const Fixed hi = i + 1 < k ? bounds_[i] : domain.max;
  return {i, MapInterval(x, lo, hi, encode_[i].min, encode_[i].max)};
}

void StitchingFunction::Compute(const Fixed* in, Fixed* out) {
  const Selection selection = Select(in[0]);
  functions_[selection.index]->Compute(&selection.input, out);
  ClampToRange(out);
}

void StitchingFunction::ComputeFractions(const Fixed* in, Fixed* out) {
  if (HasRange()) {
    Compute(in, out);
    ScaleForBytes(out);
    return;
  }
  // Without a Range of its own, each output is scaled as the serving sub-function scales it.
  const Selection selection = Select(in[0]);
  functions_[selection.index]->ComputeFractions(&selection.input, out);
}

size_t StitchingFunction::MemorySize() const {
  size_t total = PdfFunction::MemorySize();
  for (const PdfFunctionHandle& function : functions_) total += function->MemorySize();
  return total;
}

}  // namespace scryva
