#include "raster/stroke_metrics.h"

#include <algorithm>

#include "runtime/engine_error.h"

namespace scryva {

namespace {

// The error of a stroke too wide for any scale to bring below the limit.
constexpr int32_t kStrokeTooWide = 6;
// 0.3 as a single-precision float converted to 16.16 by truncation.
constexpr Fixed kNearlyUniformSpread = 19660;
constexpr Fixed kQuarterPixel = 0x4000;
constexpr Fixed kMinQuarterPixel = 64;

Fixed MulSaturated(Fixed a, Fixed b) {
  bool overflow = false;
  return FixedMulChecked(a, b, overflow);
}

Fixed FixedFromInt(int32_t v) { return IntToFixedSaturated(std::clamp(v, -0x7FFF, 0x7FFF)); }

}  // namespace

bool IsHairlineStroke(const StrokeParams& params, const FixedMatrix& m) {
  return MulSaturated(MatrixScaleFactors(m).larger, params.line_width) < kHairlineDeviceWidth;
}

AdjustedWidth AdjustedLineWidth(const StrokeParams& params, const FixedMatrix& m) {
  const ScaleFactors s = MatrixScaleFactors(m);
  AdjustedWidth out;
  out.device = s.larger <= 0 ? kFixedMax : MulSaturated(params.line_width, s.larger);
  out.user = params.line_width;
  const bool nearly_uniform = s.larger > 0 &&
                              s.larger - s.smaller <= FixedMul(s.smaller, kNearlyUniformSpread) &&
                              out.device <= 1000 * kFixedOne;
  if (nearly_uniform) {
    // A negative width saturates its device width at the bottom of the range: no wrapping.
    out.device = static_cast<Fixed>(std::max<int64_t>(0, int64_t{out.device} - kQuarterPixel));
    out.user = FixedDiv(out.device, s.larger);
  }
  // Widths are never negative; the coverage grid keeps thin strokes visible on its own.
  out.user = std::max<Fixed>(out.user, 0);
  return out;
}

FixedRect StrokeCullBounds(const StrokeParams& params, Fixed width, const IntRect& device_clip,
                           const FixedMatrix& m, Fixed scale) {
  // Any miter limit grows the box by its own reach: the products saturate, so a long miter
  // leaves a large box rather than none, and dashes far outside the clip are still skipped.
  const Fixed limit = params.line_join == kJoinMiter ? params.miter_limit : kFixedOne;
  const Fixed grow = MulSaturated(FixedAddSaturated(std::max(limit, kFixedOne),
                                                    std::max(limit, kFixedOne)),
                                  width);
  return StrokeCullBoundsGrownBy(grow, device_clip, m, scale);
}

FixedRect StrokeCullBoundsGrownBy(Fixed reach, const IntRect& device_clip, const FixedMatrix& m,
                                  Fixed scale) {
  constexpr FixedRect kUnbounded{-kFixedMax, -kFixedMax, kFixedMax, kFixedMax};
  const std::optional<FixedMatrix> inverse = InvertMatrix(m);
  if (!inverse) return kUnbounded;
  const FixedRect clip{FixedFromInt(device_clip.x0), FixedFromInt(device_clip.y0),
                       FixedFromInt(device_clip.x1), FixedFromInt(device_clip.y1)};
  if (!TransformFitsRange(*inverse, clip)) return kUnbounded;
  FixedRect user = TransformRectBounds(clip, *inverse);
  if (scale != kFixedOne) {
    user = {FixedDiv(user.x0, scale), FixedDiv(user.y0, scale), FixedDiv(user.x1, scale),
            FixedDiv(user.y1, scale)};
  }
  FixedRect out = InsetRectSymmetric(user, FixedNegate(reach), FixedNegate(reach));
  if (out.x0 > out.x1 || out.y0 > out.y1) out = {};
  return out;
}

bool LineCullTest(const FixedRect& box, const FixedPoint& a, const FixedPoint& b) {
  return (a.x < box.x0 && b.x < box.x0) || (a.x > box.x1 && b.x > box.x1) ||
         (a.y < box.y0 && b.y < box.y0) || (a.y > box.y1 && b.y > box.y1);
}

StrokeMetrics::StrokeMetrics(EngineContext& ctx, const StrokeParams& p, const IntRect& device_clip,
                             const FixedMatrix& m)
    : params(&p), matrix(m), dash_phase(p.dash_phase), dash_lengths(ctx) {
  const ScaleFactors s = MatrixScaleFactors(m);
  if (p.dash_count > 0) {
    const size_t n = std::min<size_t>(static_cast<size_t>(p.dash_count), p.dash_lengths.Count());
    dash_lengths.Resize(n);
    for (size_t i = 0; i < n; ++i) dash_lengths[i] = p.dash_lengths[i];
  }
  const AdjustedWidth adjusted = AdjustedLineWidth(p, m);
  width = adjusted.user;
  device_pixel = s.larger <= 0 ? kFixedMax : FixedDiv(kFixedOne, s.larger);
  cull = StrokeCullBounds(p, width, device_clip, m);
  cap_cull = StrokeCullBoundsGrownBy(width, device_clip, m);
  clip_rect = device_clip;
  quarter_pixel = std::max(s.larger <= 0 ? kFixedMax : FixedDiv(kQuarterPixel, s.larger),
                           kMinQuarterPixel);
  // A dash must follow the curve itself, not its chords: dashed curves stay cubics.
  flatten_tolerance = Dashed() ? 0 : quarter_pixel;
  hairline = IsHairlineStroke(p, m);
  if (width > kWideStrokeLimit) {
    scale = width;
    const Fixed largest = std::max({FixedAbs(m.a), FixedAbs(m.b), FixedAbs(m.c), FixedAbs(m.d)});
    if (largest > kFixedOne) scale = std::min(scale, FixedDiv(kFixedMax, largest));
    if (FixedAbs(FixedDiv(width, scale)) > kWideStrokeLimit) {
      ThrowRuntimeError(ctx, kStrokeTooWide);
    }
    dash_phase = FixedDiv(dash_phase, scale);
    for (size_t i = 0; i < dash_lengths.Count(); ++i) {
      dash_lengths[i] = FixedDiv(dash_lengths[i], scale);
    }
    device_pixel = FixedDiv(device_pixel, scale);
    cull = StrokeCullBounds(p, FixedDiv(width, scale), device_clip, m, scale);
    cap_cull = StrokeCullBoundsGrownBy(FixedDiv(width, scale), device_clip, m, scale);
    quarter_pixel = std::max<Fixed>(FixedDiv(quarter_pixel, scale), 1);
    // Chords of a wide stroke show as facets along its far side: its curves are offset by
    // fitted cubics instead.
    flatten_tolerance = 0;
    width = FixedDiv(width, scale);
  }
  half_width = width >> 1;
  half_width_squared = FixedMul(half_width, half_width);
}

}  // namespace scryva
