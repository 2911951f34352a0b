// Axial shadings: the colour varies along the axis from (x0, y0) to (x1, y1) and is constant on
// every line perpendicular to it.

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

// One 16.16 unit: coordinates read as 16.16 values may fall short of an end by that much.
constexpr double kEndSlack = 1.0 / 65536;

class AxialShadingPainter final : public ShadingRowPainter {
 public:
  AxialShadingPainter(const ShadingPaintContext& context, const ShadingDictionary& dictionary,
                      const GradientShadingParams& params)
      : ShadingRowPainter(context, dictionary, 1), params_(params) {
    if (Disabled()) return;
    const double* c = params.coords;
    dx_ = c[2] - c[0];
    dy_ = c[3] - c[1];
    const double length2 = dx_ * dx_ + dy_ * dy_;
    // Coincident points have no axis: nothing is painted.
    if (!(length2 > 0) || !std::isfinite(length2)) {
      Disable();
      return;
    }
    dx_ /= length2;
    dy_ /= length2;
    BuildShadingColorTable(Colors(), params.t0, params.t1);
    AllocateRow();
  }

 private:
  void PaintRow(int32_t y) override {
    double u = 0;
    double v = 0;
    PixelToShading(FirstColumn(), y, u, v);
    // s: the position along the axis, 0 at its start and 1 at its end.
    double s = (u - params_.coords[0]) * dx_ + (v - params_.coords[1]) * dy_;
    const double step = StepU() * dx_ + StepV() * dy_;
    const double span = static_cast<double>(params_.t1) - params_.t0;
    for (int32_t i = 0; i < Columns(); ++i, s += step) {
      // The ends belong to the axis, to the precision of the 16.16 numbers it was given in.
      if (s < -kEndSlack) {
        if (params_.extend0) {
          PaintTableColor(i, params_.t0);
        } else {
          PaintOutside(i);
        }
      } else if (s > 1 + kEndSlack) {
        if (params_.extend1) {
          PaintTableColor(i, params_.t1);
        } else {
          PaintOutside(i);
        }
      } else {
        const double inside = std::clamp(s, 0.0, 1.0);
        PaintTableColor(i, static_cast<Fixed>(params_.t0 + std::nearbyint(inside * span)));
      }
    }
  }

  GradientShadingParams params_;
  // The axis divided by its squared length: s = (p - p0) . (dx, dy).
  double dx_ = 0;
  double dy_ = 0;
};

}  // namespace

PaintSource* CreateAxialShadingPaint(const ShadingArgs& args) {
  const ShadingPaintContext context = MakeShadingPaintContext(args);
  ShadingDictionary dictionary;
  ReadShadingDict(dictionary, args);
  const GradientShadingParams params = ReadGradientShadingDict(args.shading, 4);
  Arena& arena = context.ctx->CurrentTask().TransientArena();
  auto* painter = arena.New<AxialShadingPainter>(context, dictionary, params);
  return MakeShadingPainter(context, painter->Layout(), painter, painter);
}

}  // namespace scryva
