#pragma once
// The functions of a shading, which map its parameter (t, or (x, y) for a function-based
// shading) to the components of its colour space: one function with n outputs, or n functions
// with one output each.

#include <cstdint>

#include "content/functions/function_evaluator.h"
#include "runtime/chunked_sequence.h"
#include "runtime/fixed.h"

namespace scryva {

class ShadingFunctionSet {
 public:
  explicit ShadingFunctionSet(EngineContext& ctx);
  ShadingFunctionSet(const ShadingFunctionSet&) = delete;
  ShadingFunctionSet& operator=(const ShadingFunctionSet&) = delete;
  virtual ~ShadingFunctionSet() = default;

  void Append(PdfFunctionHandle function);
  int32_t FunctionCount() const { return static_cast<int32_t>(evaluators_.Count()); }
  // The components Evaluate writes: the outputs of a single function, else one per function.
  int32_t OutputCount() const;
  // Runtime code 2 unless every function takes `inputs` inputs and the set writes exactly
  // `components` components (each function of an array exactly one): a mismatch would write
  // past the component array or leave components unset.
  void CheckShape(int32_t inputs, int32_t components) const;
  // Whether an identity function is among them: it reads as many inputs as it writes
  // outputs, whatever the shading passes.
  bool HasIdentity() const;

  // A single function writes all its outputs; otherwise function i writes output i. Every
  // function reads the same inputs.
  virtual void Evaluate(Fixed* outputs, const Fixed* inputs);

 private:
  EngineContext& ctx_;
  ChunkedSequence<PdfFunctionEvaluator> evaluators_;
  // The first evaluator, which alone writes every output when the set has one function.
  PdfFunctionEvaluator* first_ = nullptr;
};

}  // namespace scryva
