#include "colour/icc/curve_stages.h"

#include <algorithm>
#include <utility>

#include "runtime/engine_error.h"
#include "runtime/wrapping_int.h"

namespace scryva {
namespace {

Fixed ClampUnit(Fixed v) { return v < 0 ? 0 : (v > kFixedOne ? kFixedOne : v); }

// base^g with the base limited to 0 from below, so that a negative base never reaches the
// integer-exponent path of FixedPow.
Fixed PowNonNegative(Fixed base, Fixed g) { return base <= 0 ? 0 : FixedPow(base, g); }

}  // namespace

void GammaStage::Apply(Fixed* values) const {
  values[channel_] = PowNonNegative(values[channel_], g_);
}

ParametricCurveStage::ParametricCurveStage(EngineContext& ctx, const IccCurve& curve,
                                           int32_t channel, bool inverted)
    : IccStage(ctx),
      type_(static_cast<int32_t>(curve.kind)),
      channel_(channel),
      inverted_(inverted),
      g_(curve.g),
      a_(curve.a),
      b_(curve.b),
      c_(curve.c),
      d_(curve.d),
      e_(curve.e),
      f_(curve.f) {
  if (type_ < 1 || type_ > 4) ThrowRuntimeError(ctx, kMalformed);
  if (!inverted_) {
    if (type_ <= 2) {
      if (a_ == 0) ThrowRuntimeError(ctx, kMalformed);
      threshold_ = FixedDiv(FixedNegate(b_), a_);
    }
    return;
  }
  if (g_ <= 0 || a_ <= 0 || c_ < 0) ThrowRuntimeError(ctx, kMalformed);
  g_inverse_ = FixedDiv(kFixedOne, g_);
  if (type_ <= 2) {
    threshold_ = FixedDiv(FixedNegate(b_), a_);
  } else {
    // The linear segment inverts exactly; it ends where the forward one does, at c d + f.
    const Fixed offset = type_ == 4 ? f_ : 0;
    c_inverse_ = c_ == 0 ? 0 : FixedDiv(kFixedOne, c_);
    f_inverse_ = c_ == 0 ? 0 : FixedDiv(FixedNegate(offset), c_);
    threshold_ = FixedAddSaturated(FixedMul(c_, d_), offset);
  }
}

bool ParametricCurveStage::IsIdentity() const {
  const bool power = a_ == kFixedOne && b_ == 0 && g_ == kFixedOne;
  switch (type_) {
    case 1:
      return power;
    case 2:
      return power && c_ == 0;
    case 3:
      return power && c_ == kFixedOne && d_ == 0;
    default:
      return power && c_ == kFixedOne && d_ == 0 && e_ == 0 && f_ == 0;
  }
}

Fixed ParametricCurveStage::Forward(Fixed v) const {
  const Fixed base = FixedAddSaturated(FixedMul(a_, v), b_);
  switch (type_) {
    case 1:
      return v < threshold_ ? 0 : ClampUnit(PowNonNegative(base, g_));
    case 2:
      return v < threshold_ ? c_ : ClampUnit(FixedAddSaturated(PowNonNegative(base, g_), c_));
    case 3:
      return v < d_ ? FixedMul(c_, v) : ClampUnit(PowNonNegative(base, g_));
    default:
      return v < d_ ? FixedAddSaturated(FixedMul(c_, v), f_)
                    : ClampUnit(FixedAddSaturated(PowNonNegative(base, g_), e_));
  }
}

Fixed ParametricCurveStage::Inverse(Fixed y) const {
  // The power segment y = (a v + b)^g + offset gives v = ((y - offset)^(1/g) - b) / a.
  auto power = [this](Fixed y_, Fixed offset) {
    const Fixed root = PowNonNegative(FixedSubSaturated(y_, offset), g_inverse_);
    return FixedDiv(FixedSubSaturated(root, b_), a_);
  };
  switch (type_) {
    case 1:
      return y <= 0 ? threshold_ : power(y, 0);
    case 2:
      return y <= c_ ? threshold_ : power(y, c_);
    case 3:
      return y < threshold_ ? FixedMul(c_inverse_, y) : power(y, 0);
    default:
      return y < threshold_ ? FixedAddSaturated(FixedMul(c_inverse_, y), f_inverse_)
                            : power(y, e_);
  }
}

void ParametricCurveStage::Apply(Fixed* values) const {
  Fixed& v = values[channel_];
  v = inverted_ ? Inverse(v) : Forward(v);
}

SampledCurveStage::SampledCurveStage(EngineContext& ctx, SharedTableHandle table, int32_t channel)
    : IccStage(ctx), table_(std::move(table)), channel_(channel) {
  const IntArray& samples = table_->Samples();
  samples_ = samples.Data();
  count_ = static_cast<uint32_t>(samples.Size());
}

bool SampledCurveStage::IsIdentity() const {
  if (count_ < 2) return true;
  if (count_ == 2) return samples_[0] == 0 && samples_[1] == kFixedOne;
  if (count_ != 256) return false;
  for (uint32_t i = 0; i < 256; ++i) {
    if (samples_[i] != static_cast<Fixed>(257 * i)) return false;
  }
  return true;
}

void SampledCurveStage::Apply(Fixed* values) const {
  if (count_ < 2) return;
  Fixed& v = values[channel_];
  const Fixed x = FixedMul(v, static_cast<Fixed>((count_ - 1) << 16));
  int32_t i = x >> 16;
  i = std::clamp(i, 0, static_cast<int32_t>(count_) - 2);
  const Fixed fraction = WrapSub32(x, WrapShiftLeft32(i, 16));
  const Fixed s0 = samples_[i];
  const Fixed s1 = samples_[i + 1];
  v = WrapAdd32(s0, FixedMul(WrapSub32(s1, s0), fraction));
}

size_t SampledCurveStage::OwnMemorySize() const { return sizeof(*this) + table_->MemorySize(); }

SharedTableHandle InvertSampleTable(EngineContext& ctx, IccSampleTable& table) {
  SharedTableHandle forward_handle = IccSampleTable::Copy(ctx, table);
  forward_handle->Samples();
  IntArray& forward = forward_handle->MutableSamples();
  const size_t n = forward.Size();
  SharedTableHandle inverse_handle = MakeCounted<IccSampleTable>(ctx, ctx, n);
  if (n < 2) return inverse_handle;
  if (forward[n - 1] < forward[0]) std::reverse(forward.begin(), forward.end());
  for (size_t i = 1; i < n; ++i) forward[i] = std::max(forward[i], forward[i - 1]);

  IntArray& inverse = inverse_handle->MutableSamples();
  // Targets and results are computed from k and i exactly: a step of 1/(n - 1) rounded to
  // 16.16 and added up n times would drift by up to a whole step by the end of the table.
  const int64_t last = static_cast<int64_t>(n - 1);
  size_t i = 0;
  for (size_t k = 0; k < n; ++k) {
    const Fixed y = static_cast<Fixed>(static_cast<int64_t>(k) * kFixedOne / last);
    while (i < n - 2 && forward[i + 1] <= y) ++i;
    int64_t gap = int64_t{forward[i + 1]} - forward[i];
    if (gap <= 1) gap = 1;
    // x = (i + (y - forward[i]) / gap) / (n - 1); beyond the last sample it extrapolates.
    const int64_t along = (int64_t{y} - forward[i]) * kFixedOne / gap;
    const int64_t x = (static_cast<int64_t>(i) * kFixedOne + along) / last;
    inverse[k] = static_cast<Fixed>(std::clamp<int64_t>(x, kFixedMin, kFixedMax));
  }
  return inverse_handle;
}

IccStageHandle MakeCurveStage(EngineContext& ctx, bool forward, const IccCurve& curve,
                              int32_t channel) {
  switch (curve.kind) {
    case IccCurveKind::kIdentity:
      return MakeCounted<IdentityStage>(ctx, ctx);
    case IccCurveKind::kGamma: {
      if (forward) return MakeCounted<GammaStage>(ctx, ctx, curve.g, channel);
      if (curve.g <= 0) ThrowRuntimeError(ctx, kMalformed);
      return MakeCounted<GammaStage>(ctx, ctx, FixedDiv(kFixedOne, curve.g), channel);
    }
    case IccCurveKind::kSampled:
      if (forward) return MakeCounted<SampledCurveStage>(ctx, ctx, curve.samples, channel);
      return MakeCounted<SampledCurveStage>(ctx, ctx, InvertSampleTable(ctx, *curve.samples),
                                            channel);
    default:
      return MakeCounted<ParametricCurveStage>(ctx, ctx, curve, channel, !forward);
  }
}

}  // namespace scryva
