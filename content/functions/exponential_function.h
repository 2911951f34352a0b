#pragma once
// FunctionType 2: one input raised to a power and mapped between two sets of outputs.

#include "content/functions/pdf_function.h"
#include "pdf/objects/optional_object.h"

namespace scryva {

// out_i = C0_i + x^N x (C1_i - C0_i), clamped to the Range pair i when there is a Range.
class ExponentialFunction final : public PdfFunction {
 public:
  // `c0` and `c1` may be empty (defaults {0} and {1.0}). Runtime code 2 unless there is
  // exactly one input, C1 (when given) has C0's length, and the Range (when given) has a pair
  // per output.
  ExponentialFunction(EngineContext& ctx, const PdfObject& domain, const OptionalObject& range,
                      const OptionalObject& c0, const OptionalObject& c1, Fixed exponent);

  void Compute(const Fixed* in, Fixed* out) final;
  void ComputeFractions(const Fixed* in, Fixed* out) final;

  Fixed Exponent() const { return exponent_; }

 private:
  Fixed* c0_ = nullptr;
  Fixed* c1_ = nullptr;
  Fixed exponent_;
};

}  // namespace scryva
