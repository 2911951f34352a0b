#pragma once
// The engine's own identity function: the tint transform "Identity" of Separation and DeviceN
// colour spaces.

#include <cstdint>

#include "content/functions/pdf_function.h"

namespace scryva {

// n inputs copied to n outputs, with no Domain, no Range and nothing converted. Never read
// from a file: ParseFunction does not make one.
class IdentityFunction final : public PdfFunction {
 public:
  IdentityFunction(EngineContext& ctx, uint32_t n);

  void Compute(const Fixed* in, Fixed* out) final;
  void ComputeFractions(const Fixed* in, Fixed* out) final { Compute(in, out); }
};

// A new identity function of n inputs and outputs; runtime code 1 for a count beyond what
// any colour space has.
PdfFunctionHandle MakeIdentityFunction(EngineContext& ctx, int32_t n);

}  // namespace scryva
