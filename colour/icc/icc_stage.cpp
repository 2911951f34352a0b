#include "colour/icc/icc_stage.h"

#include "colour/icc/handle_memory_size.h"
#include "runtime/engine_error.h"
#include "runtime/wrapping_int.h"

namespace scryva {

size_t IccStage::MemorySize() const { return OwnMemorySize() + HandleMemorySize(next); }

void ClampStage::Apply(Fixed* values) const {
  for (int32_t i = 0; i < count_; ++i) {
    if (values[i] < 0) values[i] = 0;
    if (values[i] > kFixedOne) values[i] = kFixedOne;
  }
}

void MatrixStage::Apply(Fixed* values) const {
  matrix_.Apply(values[0], values[1], values[2]);
  for (int i = 0; i < 3; ++i) {
    if (values[i] < 0) values[i] = 0;
  }
}

namespace {

void CheckWhite(EngineContext& ctx, const Fixed white[3], Fixed out[3]) {
  for (int i = 0; i < 3; ++i) {
    if (white[i] <= 0 || white[i] >= 2 * kFixedOne) ThrowRuntimeError(ctx, kMalformed);
    out[i] = white[i];
  }
}

Fixed Clamp(Fixed v, Fixed low, Fixed high) { return v < low ? low : (v > high ? high : v); }

}  // namespace

Fixed LabFInverse(Fixed q) {
  if (q < 0) return WrapNeg32(LabFInverse(FixedNegate(q)));
  if (q > 8 * kFixedOne) {
    const Fixed f = FixedAddSaturated(q, 16 * kFixedOne) / 116;
    return FixedMul(FixedMul(f, f), f);
  }
  return FixedMul(q, 72);  // q / 903.3
}

Fixed LabF(Fixed t) {
  if (t < 0) return WrapNeg32(LabF(FixedNegate(t)));
  if (t < 580) return FixedMul(t, 59198426);  // t x 903.3 below 0.00885
  return WrapSub32(WrapMul32(116, FixedPow(t, 21845)), 16 * kFixedOne);
}

LabToXyzStage::LabToXyzStage(EngineContext& ctx, const Fixed white[3]) : IccStage(ctx) {
  CheckWhite(ctx, white, white_);
}

void LabToXyzStage::Apply(Fixed* values) const {
  const Fixed l_star = WrapMul32(values[0], 100);
  const Fixed a_star =
      Clamp(WrapSub32(WrapMul32(values[1], 255), 128 * kFixedOne), -128 * kFixedOne, 127 * kFixedOne);
  const Fixed b_star =
      Clamp(WrapSub32(WrapMul32(values[2], 255), 128 * kFixedOne), -128 * kFixedOne, 127 * kFixedOne);
  Fixed u = WrapAdd32(l_star, FixedMul(a_star, 15204));  // a* x 116/500
  Fixed w = WrapSub32(l_star, FixedMul(b_star, 38010));  // b* x 116/200
  if (u < 0) u = 0;
  if (w < 0) w = 0;
  values[0] = FixedMul(LabFInverse(u), white_[0]);
  values[1] = FixedMul(LabFInverse(l_star), white_[1]);
  values[2] = FixedMul(LabFInverse(w), white_[2]);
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
