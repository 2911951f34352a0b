#include "content/functions/function_evaluator.h"

#include <cstring>
#include <utility>

#include "content/functions/calculator_function.h"
#include "content/functions/exponential_function.h"
#include "content/functions/identity_function.h"
#include "content/functions/sampled_function.h"
#include "content/functions/stitching_function.h"
#include "runtime/engine_error.h"
#include "runtime/work_budget.h"

namespace scryva {
namespace {

// A costly function (a calculator program, or stitched parts that hold one) is charged before
// its buffers are touched: the other tasks may run here, and may evaluate the same function.
inline void ChargeEvaluation(const PdfFunction& f) {
  if (f.EvaluationWork() != 0) ChargeWorkBudget(f.Context(), f.EvaluationWork());
}

// Value form: gather the inputs into the function's buffer, compute, scatter. The call to
// F's own Compute is resolved here, at compile time.
template <class F>
void EvaluateValues(PdfFunction& function, std::byte* out, ptrdiff_t out_step,
                    const std::byte* in, ptrdiff_t in_step) {
  F& f = static_cast<F&>(function);
  ChargeEvaluation(f);
  Fixed* inputs = f.InputScratch();
  Fixed* outputs = f.OutputScratch();
  const uint32_t m = f.InputCount();
  const uint32_t n = f.OutputCount();
  for (uint32_t i = 0; i < m; ++i, in += in_step) std::memcpy(&inputs[i], in, sizeof(Fixed));
  f.F::Compute(inputs, outputs);
  for (uint32_t i = 0; i < n; ++i, out += out_step) std::memcpy(out, &outputs[i], sizeof(Fixed));
}

// Byte form: the same computation on the inputs' 16.16 values; the outputs are scaled to
// their Range pairs and written as bytes.
template <class F>
void EvaluateBytes(PdfFunction& function, std::byte* out, ptrdiff_t out_step,
                   const std::byte* in, ptrdiff_t in_step) {
  F& f = static_cast<F&>(function);
  ChargeEvaluation(f);
  Fixed* inputs = f.InputScratch();
  Fixed* outputs = f.OutputScratch();
  const uint32_t m = f.InputCount();
  const uint32_t n = f.OutputCount();
  for (uint32_t i = 0; i < m; ++i, in += in_step) {
    inputs[i] = SampleToFixed(static_cast<uint8_t>(*in));
  }
  f.F::ComputeFractions(inputs, outputs);
  for (uint32_t i = 0; i < n; ++i, out += out_step) {
    *out = static_cast<std::byte>(FixedToSample(outputs[i]));
  }
}

// The identity copies with the steps directly, in both forms alike.
template <size_t kSize>
void CopyThrough(PdfFunction& function, std::byte* out, ptrdiff_t out_step, const std::byte* in,
                 ptrdiff_t in_step) {
  const uint32_t n = function.OutputCount();
  for (uint32_t i = 0; i < n; ++i, in += in_step, out += out_step) std::memcpy(out, in, kSize);
}

FunctionRoutine BindRoutine(EngineContext& ctx, const PdfFunctionHandle& handle, bool bytes) {
  if (!handle) ThrowRuntimeError(ctx, kMalformed);
  switch (handle->Type()) {
    case 0: return bytes ? EvaluateBytes<SampledFunction> : EvaluateValues<SampledFunction>;
    case 2: return bytes ? EvaluateBytes<ExponentialFunction> : EvaluateValues<ExponentialFunction>;
    case 3: return bytes ? EvaluateBytes<StitchingFunction> : EvaluateValues<StitchingFunction>;
    case 4: return bytes ? EvaluateBytes<CalculatorFunction> : EvaluateValues<CalculatorFunction>;
    case PdfFunction::kIdentityType: return bytes ? CopyThrough<1> : CopyThrough<sizeof(Fixed)>;
    default: ThrowRuntimeError(ctx, kMalformed);
  }
}

}  // namespace

PdfFunctionEvaluator::PdfFunctionEvaluator(EngineContext& ctx, PdfFunctionHandle function)
    : ctx_(&ctx), function_(std::move(function)), routine_(BindRoutine(ctx, function_, false)) {}

PdfFunctionSampleEvaluator::PdfFunctionSampleEvaluator(EngineContext& ctx,
                                                       PdfFunctionHandle function)
    : ctx_(&ctx), function_(std::move(function)), routine_(BindRoutine(ctx, function_, true)) {}

PdfFunctionEvaluator& AppendFunctionEvaluator(ChunkedSequence<PdfFunctionEvaluator>& list,
                                              EngineContext& ctx, PdfFunctionHandle function) {
  return list.EmplaceBack(ctx, std::move(function));
}

}  // namespace scryva
