#include "content/shading/shading_function_set.h"

#include "runtime/engine_context.h"
#include "runtime/engine_error.h"

namespace scryva {

namespace {

// Evaluators per block of the sequence: most shadings have one function, some one per
// component.
constexpr size_t kEvaluatorsPerBlock = 10;

}  // namespace

ShadingFunctionSet::ShadingFunctionSet(EngineContext& ctx)
    : ctx_(ctx), evaluators_(ctx, kEvaluatorsPerBlock) {}

void ShadingFunctionSet::Append(PdfFunctionHandle function) {
  PdfFunctionEvaluator& added = AppendFunctionEvaluator(evaluators_, ctx_, std::move(function));
  if (first_ == nullptr) first_ = &added;
}

int32_t ShadingFunctionSet::OutputCount() const {
  if (evaluators_.Count() == 1 && first_ != nullptr) {
    return static_cast<int32_t>(first_->Function().OutputCount());
  }
  return FunctionCount();
}

void ShadingFunctionSet::CheckShape(int32_t inputs, int32_t components) const {
  if (evaluators_.IsEmpty()) ThrowRuntimeError(ctx_, kMalformed);
  const bool single = evaluators_.Count() == 1;
  for (const PdfFunctionEvaluator& e : evaluators_) {
    const PdfFunction& f = e.Function();
    // The identity function takes as many inputs as it is given and gives them back.
    const bool identity = f.Type() == PdfFunction::kIdentityType;
    if (!identity && f.InputCount() != static_cast<uint32_t>(inputs)) {
      ThrowRuntimeError(ctx_, kMalformed);
    }
    if (!single && f.OutputCount() != 1) ThrowRuntimeError(ctx_, kMalformed);
  }
  if (OutputCount() != components) ThrowRuntimeError(ctx_, kMalformed);
}

bool ShadingFunctionSet::HasIdentity() const {
  for (const PdfFunctionEvaluator& e : evaluators_) {
    if (e.Function().Type() == PdfFunction::kIdentityType) return true;
  }
  return false;
}

void ShadingFunctionSet::Evaluate(Fixed* outputs, const Fixed* inputs) {
  if (evaluators_.Count() == 1 && first_ != nullptr) {
    first_->Evaluate(inputs, outputs);
    return;
  }
  Fixed* out = outputs;
  for (const PdfFunctionEvaluator& e : evaluators_) {
    e.Evaluate(inputs, out);
    ++out;
  }
}

}  // namespace scryva
