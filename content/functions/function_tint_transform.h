#pragma once
// Tint transforms of Separation and DeviceN colour spaces evaluated by PDF functions: the
// content layer's side of the seam colour management declares (tint_transform.h). A document
// registers one FunctionTintTransformLoader in its DocumentColorContext.

#include <cstddef>
#include <cstdint>

#include "colour/spaces/tint_transform.h"
#include "content/functions/function_evaluator.h"

namespace scryva {

// A function bound once to both evaluators, so that pixels pay no dispatch by type.
class FunctionTintTransform final : public TintTransform {
 public:
  FunctionTintTransform(EngineContext& ctx, PdfFunctionHandle function);

  int32_t InputCount() const override;
  int32_t OutputCount() const override;
  void Evaluate(const Fixed* inputs, Fixed* outputs) override { values_.Evaluate(inputs, outputs); }
  // The byte form scales each output to its Range pair where that reaches outside 0..1, as a
  // Lab alternate's sample converter reads it.
  void EvaluateSamples(const uint8_t* inputs, uint8_t* outputs) override {
    samples_.Evaluate(inputs, outputs);
  }
  size_t MemorySize() const override;

 private:
  PdfFunctionEvaluator values_;
  PdfFunctionSampleEvaluator samples_;
};

// "Identity" gives the identity function of `colorants` inputs and outputs; a dictionary or
// stream is parsed as a function; anything else is runtime code 2.
class FunctionTintTransformLoader final : public TintTransformLoader {
 public:
  explicit FunctionTintTransformLoader(EngineContext& ctx) : ctx_(ctx) {}
  CountedHandle<TintTransform> LoadTintTransform(const PdfObject& function,
                                                 int32_t colorants) override;

 private:
  EngineContext& ctx_;
};

}  // namespace scryva
