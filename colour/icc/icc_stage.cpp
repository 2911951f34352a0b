#include "colour/icc/icc_stage.h"

#include "colour/icc/handle_memory_size.h"
#include "runtime/engine_error.h"
#include "runtime/wrapping_int.h"

namespace scryva {

size_t IccStage::MemorySize() const { return OwnMemorySize() + HandleMemorySize(next); }

namespace {

void CheckWhite(EngineContext& ctx, const Fixed white[3], Fixed out[3]) {
  for (int i = 0; i < 3; ++i) {
    if (white[i] <= 0 || white[i] >= 2 * kFixedOne) ThrowRuntimeError(ctx, kMalformed);
    out[i] = white[i];
  }
}

}  // namespace

Fixed LabF(Fixed t) {
  if (t < 0) return WrapNeg32(LabF(FixedNegate(t)));
  if (t < 580) return FixedMul(t, 59198426);  // t x 903.3 below 0.00885
  return WrapSub32(WrapMul32(116, FixedPow(t, 21845)), 16 * kFixedOne);
}

LabToXyzStage::LabToXyzStage(EngineContext& ctx, const Fixed white[3]) : IccStage(ctx) {
  CheckWhite(ctx, white, white_);
}

XyzToLabStage::XyzToLabStage(EngineContext& ctx, const Fixed white[3]) : IccStage(ctx) {
  CheckWhite(ctx, white, white_);
}

void XyzToLabStage::Apply(Fixed* values) const {
  const Fixed fx = LabF(FixedDiv(values[0], white_[0]));
  const Fixed l_star = LabF(FixedDiv(values[1], white_[1]));
  const Fixed fz = LabF(FixedDiv(values[2], white_[2]));
  const Fixed a_star = FixedMul(WrapSub32(fx, l_star), 282482);  // x 500/116
  const Fixed b_star = FixedMul(WrapSub32(l_star, fz), 112993);  // x 200/116
  values[0] = l_star / 100;
  values[1] = WrapAdd32(a_star, 128 * kFixedOne) / 255;
  values[2] = WrapAdd32(b_star, 128 * kFixedOne) / 255;
}

}  // namespace scryva
