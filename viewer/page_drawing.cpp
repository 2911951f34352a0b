#include "viewer/page_drawing.h"

#include <algorithm>
#include <cmath>

#include "colour/icc/builtin_profiles.h"
#include "content/render/render_page_content.h"
#include "pdf/objects/pdf_object.h"
#include "raster/group_painter.h"
#include "raster/paint_extent.h"
#include "viewer/document_cache_set.h"

namespace scryva {

PagePixelFrame MeasurePage(const FixedRect& box, int32_t rotation, double pixels_per_point,
                           double unit) {
  const double s = pixels_per_point * unit;
  const double cosine = rotation == 0 ? 1 : rotation == 180 ? -1 : 0;
  const double sine = rotation == 90 ? 1 : rotation == 270 ? -1 : 0;
  // x' = a x + c y + e, y' = b x + d y + f.
  const double a = s * cosine, b = s * sine, c = s * sine, d = -s * cosine;
  // The box's top left corner first goes to the origin, as the reference renderers place a
  // page: the size is rounded from the box's size alone, whatever its position, and an
  // unrotated page's top edge lies on the first row even when its height is not a whole
  // number of pixels.
  const double x0 = box.x0 / 65536.0, y1 = box.y1 / 65536.0;
  const double width = (box.x1 - box.x0) / 65536.0, height = (box.y1 - box.y0) / 65536.0;
  double min_x = 1e300, min_y = 1e300, max_x = -1e300, max_y = -1e300;
  for (const double x : {0.0, width}) {
    for (const double y : {0.0, -height}) {
      const double px = a * x + c * y, py = b * x + d * y;
      min_x = std::min(min_x, px);
      max_x = std::max(max_x, px);
      min_y = std::min(min_y, py);
      max_y = std::max(max_y, py);
    }
  }
  const double left = std::floor(min_x + 0.001), top = std::floor(min_y + 0.001);
  const double right = std::ceil(max_x - 0.001), bottom = std::ceil(max_y - 0.001);
  PagePixelFrame frame;
  frame.width = static_cast<int32_t>(std::clamp(right - left, 0.0, kMaxPagePixelSide + 1));
  frame.height = static_cast<int32_t>(std::clamp(bottom - top, 0.0, kMaxPagePixelSide + 1));
  auto fixed = [](double v) {
    return static_cast<Fixed>(std::llround(std::clamp(v, -32767.0, 32767.0) * 65536.0));
  };
  // The translation takes the box's top left corner to the origin, then the rounded bounds
  // to (0, 0).
  frame.matrix = {fixed(a), fixed(b), fixed(c), fixed(d), fixed(-(a * x0 + c * y1) - left),
                  fixed(-(b * x0 + d * y1) - top)};
  return frame;
}

double PageUserUnit(const PdfObject& page) {
  return std::clamp(page.GetFixedOr("UserUnit", kFixedOne) / 65536.0, 0.01, 1000.0);
}

GroupPainter* CreateSrgbPagePainter(EngineContext& ctx, DocumentCacheSet& caches,
                                    const IntRect& area) {
  CountedHandle<ColorSpace> output = GetDefaultSrgbColorSpace(ctx, caches.colors.output);
  return CreatePageGroupPainter(ctx, MakePaintExtent(area), *output);
}

uint32_t DrawPageContent(EngineContext& ctx, GroupPainter& painter, const FixedMatrix& matrix,
                         DisplayList& list, DocumentCacheSet& caches, RenderNotifier& notifier,
                         PaintProgressSink* progress) {
  return RenderPageContent(ctx, painter, matrix, list, &caches.fonts, caches.colors,
                           kPageSmallTextThreshold, notifier, nullptr, nullptr, progress);
}

void CopyPagePixels(EngineContext& ctx, GroupPainter& painter, const IntRect& area,
                    const BitmapTarget& target, RasterPoint shift) {
  if (area.x0 >= area.x1 || area.y0 >= area.y1) return;
  const PaintExtent extent = MakePaintExtent(area);
  DrawBufferToTarget(target, ctx, shift, extent, nullptr, shift, *painter.ResultSource(extent),
                     0);
}

}  // namespace scryva
