#pragma once
// Transform stages: each rewrites a small vector of 16.16 values in place. A transform is a
// singly linked chain of them.

#include <cstddef>
#include <cstdint>

#include "colour/icc/color_matrix.h"
#include "runtime/counted_handle.h"
#include "runtime/fixed.h"
#include "runtime/wrapping_int.h"

namespace scryva {

// The value vector of a chain: no table of the module has more channels than this.
inline constexpr int32_t kIccMaxChannels = 4;

// Stages are immutable once built, except for their next link, which the chain operations
// set while a transform is being built. Chains are shared: a stage may be reachable from
// several transforms. Apply never allocates or throws; everything it reads was loaded when
// the stage was made.
class IccStage : public CountedObject {
 public:
  enum Kind : int32_t { kOther = 0, kMatrix = 1, kLabToXyz = 2, kXyzToLab = 3, kCurve = 4, kClut = 5 };

  EngineContext& Context() const { return ctx_; }
  // The stage's own charge and, when this stage is the only holder of the next one, the
  // rest of the chain.
  size_t MemorySize() const;
  virtual bool IsIdentity() const = 0;
  virtual void Apply(Fixed* values) const = 0;
  virtual Kind StageKind() const { return kOther; }
  // The one channel a kCurve stage reads and writes.
  virtual int32_t CurveChannel() const { return -1; }
  // Each value comes out as a function of that value alone (tone curves, clamps).
  virtual bool ActsPerChannel() const { return StageKind() == kCurve && CurveChannel() >= 0; }

  CountedHandle<IccStage> next;

 protected:
  explicit IccStage(EngineContext& ctx) : ctx_(ctx) {}
  // The record and the tables it holds.
  virtual size_t OwnMemorySize() const = 0;

 private:
  EngineContext& ctx_;
};

using IccStageHandle = CountedHandle<IccStage>;

class IdentityStage final : public IccStage {
 public:
  explicit IdentityStage(EngineContext& ctx) : IccStage(ctx) {}
  bool IsIdentity() const override { return true; }
  void Apply(Fixed*) const override {}

 protected:
  size_t OwnMemorySize() const override { return sizeof(*this); }
};

// Limits the first n values to [0, 1.0]. The stages whose Apply is written here are run
// without a virtual call by the sample converters' pixel loops.
class ClampStage final : public IccStage {
 public:
  ClampStage(EngineContext& ctx, int32_t count) : IccStage(ctx), count_(count) {}
  bool IsIdentity() const override { return false; }
  void Apply(Fixed* values) const override {
    for (int32_t i = 0; i < count_; ++i) {
      if (values[i] < 0) values[i] = 0;
      if (values[i] > kFixedOne) values[i] = kFixedOne;
    }
  }
  bool ActsPerChannel() const override { return true; }

 protected:
  size_t OwnMemorySize() const override { return sizeof(*this); }

 private:
  int32_t count_;
};

// The first three values through a matrix; negative results become 0.
class MatrixStage final : public IccStage {
 public:
  MatrixStage(EngineContext& ctx, const ColorMatrix& matrix) : IccStage(ctx), matrix_(matrix) {}
  const ColorMatrix& Matrix() const { return matrix_; }
  bool IsIdentity() const override { return matrix_.IsIdentity(); }
  void Apply(Fixed* values) const override {
    matrix_.Apply(values[0], values[1], values[2]);
    for (int i = 0; i < 3; ++i) {
      if (values[i] < 0) values[i] = 0;
    }
  }
  Kind StageKind() const override { return kMatrix; }

 protected:
  size_t OwnMemorySize() const override { return sizeof(*this); }

 private:
  ColorMatrix matrix_;
};

// The Lab companding functions on the 116 f - 16 scale, exposed for the tests of their
// branches.
Fixed LabF(Fixed t);
inline Fixed LabFInverse(Fixed q) {
  // Odd: the negative half mirrors the positive one (0x80000000 counting as kFixedMax).
  const bool negative = q < 0;
  if (negative) q = FixedNegate(q);
  Fixed result;
  if (q > 8 * kFixedOne) {
    // (q + 16) / 116, the sum saturating.
    const Fixed f = (q > kFixedMax - 16 * kFixedOne ? kFixedMax : q + 16 * kFixedOne) / 116;
    result = FixedMul(FixedMul(f, f), f);
  } else {
    result = FixedMul(q, 72);  // q / 903.3
  }
  return negative ? WrapNeg32(result) : result;
}

// Encoded Lab (L*/100, (a* + 128)/255, (b* + 128)/255) to XYZ relative to a white point.
// Each white component must lie strictly between 0 and 2.0 (runtime code 2).
class LabToXyzStage final : public IccStage {
 public:
  LabToXyzStage(EngineContext& ctx, const Fixed white[3]);
  bool IsIdentity() const override { return false; }
  void Apply(Fixed* values) const override {
    const Fixed l_star = WrapMul32(values[0], 100);
    const Fixed a_star = ClampAxis(WrapSub32(WrapMul32(values[1], 255), 128 * kFixedOne));
    const Fixed b_star = ClampAxis(WrapSub32(WrapMul32(values[2], 255), 128 * kFixedOne));
    Fixed u = WrapAdd32(l_star, FixedMul(a_star, 15204));  // a* x 116/500
    Fixed w = WrapSub32(l_star, FixedMul(b_star, 38010));  // b* x 116/200
    if (u < 0) u = 0;
    if (w < 0) w = 0;
    values[0] = FixedMul(LabFInverse(u), white_[0]);
    values[1] = FixedMul(LabFInverse(l_star), white_[1]);
    values[2] = FixedMul(LabFInverse(w), white_[2]);
  }
  Kind StageKind() const override { return kLabToXyz; }

 protected:
  size_t OwnMemorySize() const override { return sizeof(*this); }

 private:
  // a* and b* limited to -128 .. 127.
  static Fixed ClampAxis(Fixed v) {
    return v < -128 * kFixedOne ? -128 * kFixedOne : (v > 127 * kFixedOne ? 127 * kFixedOne : v);
  }

  Fixed white_[3];
};

// XYZ to encoded Lab, the reverse of LabToXyzStage.
class XyzToLabStage final : public IccStage {
 public:
  XyzToLabStage(EngineContext& ctx, const Fixed white[3]);
  bool IsIdentity() const override { return false; }
  void Apply(Fixed* values) const override;
  Kind StageKind() const override { return kXyzToLab; }

 protected:
  size_t OwnMemorySize() const override { return sizeof(*this); }

 private:
  Fixed white_[3];
};

}  // namespace scryva
