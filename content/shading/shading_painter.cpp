#include "content/shading/shading_painter.h"

#include <algorithm>
#include <optional>

#include "runtime/engine_context.h"
#include "runtime/engine_error.h"

namespace scryva {

namespace {

// Points of the BBox path: one rectangle.
constexpr size_t kClipPathPoints = 8;
// Device pixels the area grows by before it bounds the BBox, so that the clip's edges lie
// outside every pixel they could touch.
constexpr int32_t kClipMargin = 2;

}  // namespace

ShadingPainter::ShadingPainter(const ShadingPaintContext& context,
                               const ShadingDictionary& dictionary, int32_t function_inputs)
    : context_(context),
      dictionary_(dictionary),
      has_background_(dictionary.HasBackground()),
      colors_(context_, dictionary_, function_inputs),
      clip_path_(*context.ctx, kClipPathPoints) {
  SetShadingMatrix(context_.matrix);
  if (colors_.Disabled()) Disable();
  if (disabled_) return;
  if (dictionary_.bbox) BuildClipPath();
}

void ShadingPainter::SetShadingMatrix(const FixedMatrix& matrix) {
  matrix_ = matrix;
  if (!CanInvertLinearPart(matrix.a, matrix.b, matrix.c, matrix.d)) {
    Disable();
    return;
  }
  const double a = FixedToDouble(matrix.a);
  const double b = FixedToDouble(matrix.b);
  const double c = FixedToDouble(matrix.c);
  const double d = FixedToDouble(matrix.d);
  const double det = a * d - b * c;
  if (det == 0) {
    Disable();
    return;
  }
  // x' = a x + c y, y' = b x + d y inverted.
  inverse_[0] = d / det;
  inverse_[1] = -b / det;
  inverse_[2] = -c / det;
  inverse_[3] = a / det;
}

void ShadingPainter::PixelToShading(int32_t x, int32_t y, double& u, double& v) const {
  const double dx = x + 0.5 - FixedToDouble(matrix_.tx);
  const double dy = y + 0.5 - FixedToDouble(matrix_.ty);
  u = inverse_[0] * dx + inverse_[2] * dy;
  v = inverse_[1] * dx + inverse_[3] * dy;
}

void ShadingPainter::BuildClipPath() {
  const FixedRect& box = *dictionary_.bbox;
  FixedRect clip = box;
  const IntRect& area = context_.device_area;
  const std::optional<FixedMatrix> inverse = InvertMatrix(matrix_);
  if (inverse) {
    // The BBox only matters within the area: intersecting keeps the path's coordinates small
    // however large the BBox is.
    const IntRect grown{area.x0 - kClipMargin, area.y0 - kClipMargin, area.x1 + kClipMargin,
                        area.y1 + kClipMargin};
    const FixedRect device = IntRectToFixed(grown);
    const FixedRect shading = TransformRectBounds(device, *inverse);
    // The BBox is taken in array order: a reversed one has no inside.
    clip = FixedRect{std::max(box.x0, shading.x0), std::max(box.y0, shading.y0),
                     std::min(box.x1, shading.x1), std::min(box.y1, shading.y1)};
  }
  // A box with no inside (an empty or reversed BBox, or one outside the area) shows nothing.
  if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) {
    Disable();
    return;
  }
  clip_path_.MoveTo(clip.x0, clip.y0);
  clip_path_.LineTo(clip.x1, clip.y0);
  clip_path_.LineTo(clip.x1, clip.y1);
  clip_path_.LineTo(clip.x0, clip.y1);
  clip_path_.ClosePath();
}

}  // namespace scryva
