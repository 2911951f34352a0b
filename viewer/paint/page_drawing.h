#pragma once
// Drawing a page's content into pixels: the one way the viewer's page slots and the
// command-line pictures draw a page, so that a slot at zoom s shows the same pixels as a
// picture at 72 s dots per inch. A page painter over the white page in sRGB, the content
// replayed into it, and the painter's pixels written into a bitmap of any pixel layout.

#include <cstdint>

#include "raster/device_output.h"
#include "raster/offscreen_bitmap.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class DisplayList;
class EngineContext;
class GroupPainter;
class PaintProgressSink;
class PdfObject;
class ReflowedPage;
class ReflowLinkBoxes;
class RenderNotifier;
class SpanRegion;
struct DocumentCacheSet;

// Glyphs under this many device pixels are drawn as placeholders.
inline constexpr int32_t kPageSmallTextThreshold = 2;
// The largest side a page is measured to: larger pages measure one more than this.
inline constexpr double kMaxPagePixelSide = 30000;

// Default user space to the page's pixels (y down, turned clockwise by the rotation, the
// box's bounds from (0, 0)) as a page slot places the page, and the pixel size of the box
// rounded as the reference renderer rounds it, so that both pictures have one size.
struct PagePixelFrame {
  FixedMatrix matrix;
  int32_t width = 0;
  int32_t height = 0;
};

// `pixels_per_point`: dots per inch / 72; `unit`: the page's user unit in points.
PagePixelFrame MeasurePage(const FixedRect& box, int32_t rotation, double pixels_per_point,
                           double unit);
// The page's UserUnit, kept within 0.01 to 1,000.
double PageUserUnit(const PdfObject& page);

// The page painter over `area` (device pixels): the white page in sRGB, on the current
// task's transient arena.
GroupPainter* CreateSrgbPagePainter(EngineContext& ctx, DocumentCacheSet& caches,
                                    const IntRect& area);
// Replays `list` through `matrix` into `painter` with the document's fonts and colours;
// returns the operators replayed. Errors pass on; what was drawn before them stays.
uint32_t DrawPageContent(EngineContext& ctx, GroupPainter& painter, const FixedMatrix& matrix,
                         DisplayList& list, DocumentCacheSet& caches, RenderNotifier& notifier,
                         PaintProgressSink* progress = nullptr);
// The same for a reflowed page: only its groups' content is drawn, each moved where the
// layout put it; `matrix` maps the column (y up from its top at 0) to the pixels.
uint32_t DrawReflowedPageContent(EngineContext& ctx, GroupPainter& painter,
                                 const FixedMatrix& matrix, DisplayList& list,
                                 DocumentCacheSet& caches, RenderNotifier& notifier,
                                 const ReflowedPage& page, PaintProgressSink* progress = nullptr);
// Draws the page's annotations over what `painter` holds (`orientation`: the view's scale
// turned as the page is, without translation; `matrix`: the page matrix), counting on from
// `operators`; returns the count reached. Annotations skipped as malformed are added to
// `skipped`. On a reflowed page (`reflow`, with `matrix` the column's) links are bordered
// around the boxes their text took in the column. Errors pass on.
uint32_t DrawPageAnnotationLayer(EngineContext& ctx, GroupPainter& painter, const PdfObject& page,
                                 const FixedMatrix& orientation, const FixedMatrix& matrix,
                                 DocumentCacheSet& caches, RenderNotifier& notifier,
                                 uint32_t operators, PaintProgressSink* progress,
                                 uint32_t& skipped, const ReflowLinkBoxes* reflow = nullptr);
// Writes the painter's pixels of `area` (device pixels) into `target`, device pixel (x, y)
// landing at (x + shift.x, y + shift.y).
// Only the pixels of `region` (device pixels; null: all) are written.
void CopyPagePixels(EngineContext& ctx, GroupPainter& painter, const IntRect& area,
                    const BitmapTarget& target, RasterPoint shift,
                    const SpanRegion* region = nullptr);

}  // namespace scryva
