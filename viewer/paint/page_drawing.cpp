#include "viewer/paint/page_drawing.h"

#include <algorithm>
#include <cmath>

#include "colour/icc/builtin_profiles.h"
#include "content/render/render_page_content.h"
#include "document/annotations/annotation_drawing.h"
#include "document/reflow/reflowed_page.h"
#include "pdf/objects/pdf_object.h"
#include "raster/group_painter.h"
#include "raster/paint_extent.h"
#include "viewer/document/document_cache_set.h"
#include "viewer/layout/layout_arithmetic.h"
#include "viewer/layout/page_matrix.h"

namespace scryva {

PagePixelFrame MeasurePage(const FixedRect& box, int32_t rotation, double pixels_per_point,
                           double unit) {
  // The matrix is the page slot's, built from the scale in 16.16 as a slot's is, so that a
  // picture at 72 s dots per inch and a slot at zoom s put every edge on the same pixel.
  const double s = std::clamp(pixels_per_point * unit, 0.0, 32767.0);
  const auto scale = static_cast<Fixed>(std::llround(s * 65536.0));
  PagePixelFrame frame;
  frame.matrix = MakePageMatrix(box, NormalizeDegrees(-int64_t{rotation}), scale, kFixedOne,
                                kFixedOne)
                     .matrix;
  // The size is rounded from the box's exact size, as the reference renderers round it: an
  // edge within a thousandth of a pixel of a whole number does not add a pixel.
  const bool turned = rotation == 90 || rotation == 270;
  // The sides are taken in 64 bits: a box wider than 32,768 units spans more than a 16.16
  // value holds.
  const double width = static_cast<double>(int64_t{box.x1} - box.x0) / 65536.0 * s;
  const double height = static_cast<double>(int64_t{box.y1} - box.y0) / 65536.0 * s;
  const auto side = [](double extent) {
    return static_cast<int32_t>(std::clamp(std::ceil(extent - 0.001), 0.0, kMaxPagePixelSide + 1));
  };
  frame.width = side(turned ? height : width);
  frame.height = side(turned ? width : height);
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

uint32_t DrawReflowedPageContent(EngineContext& ctx, GroupPainter& painter,
                                 const FixedMatrix& matrix, DisplayList& list,
                                 DocumentCacheSet& caches, RenderNotifier& notifier,
                                 const ReflowedPage& page, PaintProgressSink* progress) {
  return RenderPageContent(ctx, painter, matrix, list, &caches.fonts, caches.colors,
                           kPageSmallTextThreshold, notifier, nullptr, &page.groups, progress, 0,
                           nullptr, &caches.unicode_maps, page.Placement().page);
}

uint32_t DrawPageAnnotationLayer(EngineContext& ctx, GroupPainter& painter, const PdfObject& page,
                                 const FixedMatrix& orientation, const FixedMatrix& matrix,
                                 DocumentCacheSet& caches, RenderNotifier& notifier,
                                 uint32_t operators, PaintProgressSink* progress,
                                 uint32_t& skipped, const ReflowLinkBoxes* reflow) {
  AnnotationPass pass{.ctx = ctx,
                      .colors = caches.colors,
                      .appearances = caches.appearances,
                      .fonts = &caches.fonts,
                      .small_text_threshold = kPageSmallTextThreshold,
                      .notifier = notifier,
                      .progress = progress,
                      .reflow = reflow,
                      .operators = operators};
  // The count of what was skipped survives a pass that ends in an error.
  struct SkippedTally {
    AnnotationPass& pass;
    uint32_t& total;
    ~SkippedTally() { total += pass.skipped; }
  } tally{pass, skipped};
  DrawPageAnnotations(pass, page, orientation, matrix, painter);
  return pass.operators;
}

void CopyPagePixels(EngineContext& ctx, GroupPainter& painter, const IntRect& area,
                    const BitmapTarget& target, RasterPoint shift, const SpanRegion* region) {
  if (area.x0 >= area.x1 || area.y0 >= area.y1) return;
  const PaintExtent extent = MakePaintExtent(area);
  DrawBufferToTarget(target, ctx, shift, extent, region, shift, *painter.ResultSource(extent), 0);
}

}  // namespace scryva
