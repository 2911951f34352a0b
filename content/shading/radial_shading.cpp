// Radial shadings: the colour of a point is that of the last circle, interpolated between the
// two given circles (and beyond them where Extend says), that passes through it.

#include <algorithm>
#include <cmath>

#include "content/shading/make_shading_painter.h"
#include "content/shading/shading_builders.h"
#include "content/shading/shading_params.h"
#include "content/shading/shading_row_painter.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

namespace {

class RadialShadingPainter final : public ShadingRowPainter {
 public:
  RadialShadingPainter(const ShadingPaintContext& context, const ShadingDictionary& dictionary,
                       const GradientShadingParams& params)
      : ShadingRowPainter(context, dictionary, 1), params_(params) {
    if (Disabled()) return;
    const double* c = params.coords;
    cdx_ = c[3] - c[0];
    cdy_ = c[4] - c[1];
    dr_ = c[5] - c[2];
    a_ = cdx_ * cdx_ + cdy_ * cdy_ - dr_ * dr_;
    // Negative radii have no circles at all; two equal points of radius 0 neither.
    if (c[2] < 0 || c[5] < 0 || (cdx_ == 0 && cdy_ == 0 && dr_ == 0)) {
      Disable();
      return;
    }
    BuildShadingColorTable(Colors(), params.t0, params.t1);
    AllocateRow();
  }

 private:
  // Whether circle s may show: a radius not negative, and s within [0, 1] or an extended side.
  bool Usable(double s) const {
    if (!std::isfinite(s) || params_.coords[2] + s * dr_ < 0) return false;
    if (s < 0) return params_.extend0;
    if (s > 1) return params_.extend1;
    return true;
  }

  // The largest usable s whose circle passes through (u, v), or NaN.
  double CircleThrough(double u, double v) const {
    const double pu = u - params_.coords[0];
    const double pv = v - params_.coords[1];
    const double r0 = params_.coords[2];
    // |p - s cd| = r0 + s dr, squared: a s^2 - 2 b s + c = 0.
    const double b = pu * cdx_ + pv * cdy_ + r0 * dr_;
    const double c = pu * pu + pv * pv - r0 * r0;
    const double scale = cdx_ * cdx_ + cdy_ * cdy_ + dr_ * dr_;
    if (std::fabs(a_) <= 1e-12 * scale) {
      if (b == 0) return NAN;
      const double s = c / (2 * b);
      return Usable(s) ? s : NAN;
    }
    const double discriminant = b * b - a_ * c;
    if (discriminant < 0) return NAN;
    const double root = std::sqrt(discriminant);
    // The larger root is (b + root) / a for a > 0 and (b - root) / a for a < 0; the smaller
    // is divided out only when the larger cannot show. A root that is not a number is never
    // usable, so its place in the order does not matter.
    const double high = (a_ > 0 ? b + root : b - root) / a_;
    if (Usable(high)) return high;
    const double low = (a_ > 0 ? b - root : b + root) / a_;
    if (Usable(low)) return low;
    return NAN;
  }

  void PaintRow(int32_t y) override {
    double u = 0;
    double v = 0;
    PixelToShading(FirstColumn(), y, u, v);
    const double du = StepU();
    const double dv = StepV();
    const double span = static_cast<double>(params_.t1) - params_.t0;
    for (int32_t i = 0; i < Columns(); ++i, u += du, v += dv) {
      const double s = CircleThrough(u, v);
      if (std::isnan(s)) {
        PaintOutside(i);
        continue;
      }
      const double clamped = std::clamp(s, 0.0, 1.0);
      PaintTableColor(i, static_cast<Fixed>(params_.t0 + std::nearbyint(clamped * span)));
    }
  }

  GradientShadingParams params_;
  // Centre and radius change from circle 0 to circle 1.
  double cdx_ = 0;
  double cdy_ = 0;
  double dr_ = 0;
  double a_ = 0;
};

}  // namespace

PaintSource* CreateRadialShadingPaint(const ShadingArgs& args) {
  const ShadingPaintContext context = MakeShadingPaintContext(args);
  ShadingDictionary dictionary;
  ReadShadingDict(dictionary, args);
  const GradientShadingParams params = ReadGradientShadingDict(args.shading, 6);
  Arena& arena = context.ctx->CurrentTask().TransientArena();
  auto* painter = arena.New<RadialShadingPainter>(context, dictionary, params);
  return MakeShadingPainter(context, painter->Layout(), painter, painter);
}

}  // namespace scryva
