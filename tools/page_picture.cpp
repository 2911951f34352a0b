#include "tools/page_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "colour/icc/builtin_profiles.h"
#include "content/display_list/display_list.h"
#include "content/records/cached_content.h"
#include "content/render/render_page_content.h"
#include "document/annotations/annotation_drawing.h"
#include "document/page_boxes.h"
#include "document/page_tree.h"
#include "fonts/font_cache.h"
#include "fonts/font_resources.h"
#include "pdf/objects/content_scope.h"
#include "raster/device_output.h"
#include "raster/group_painter.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tools/tool_support.h"
#include "viewer/document_cache_set.h"

namespace scryva::tool {

namespace {

// Glyphs under this many device pixels would be drawn as placeholders.
constexpr int32_t kSmallTextThreshold = 2;

// The matrix from default user space to the picture, and the picture's size: the visible box
// scaled, flipped (y down) and turned clockwise by the rotation, then moved so that its
// rounded bounds start at pixel (0, 0).
struct PageGeometry {
  FixedMatrix matrix;
  int32_t width = 0;
  int32_t height = 0;
};

PageGeometry MeasurePage(const FixedRect& box, int32_t rotation, int32_t dpi, double unit) {
  const double s = dpi / 72.0 * unit;
  const double cosine = rotation == 0 ? 1 : rotation == 180 ? -1 : 0;
  const double sine = rotation == 90 ? 1 : rotation == 270 ? -1 : 0;
  // x' = a x + c y + e, y' = b x + d y + f.
  const double a = s * cosine, b = s * sine, c = s * sine, d = -s * cosine;
  // The box's top left corner first goes to the origin, as the reference renderers place a
  // page: the picture's size is rounded from the box's size alone, whatever its position, and
  // an unrotated page's top edge lies on the picture's first row even when its height is not
  // a whole number of pixels.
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
  // Rounded as the reference renderer rounds the page's bounds, so that both pictures have
  // one size.
  const double left = std::floor(min_x + 0.001), top = std::floor(min_y + 0.001);
  const double right = std::ceil(max_x - 0.001), bottom = std::ceil(max_y - 0.001);
  PageGeometry g;
  g.width = static_cast<int32_t>(std::clamp(right - left, 0.0, kMaxPictureSide + 1));
  g.height = static_cast<int32_t>(std::clamp(bottom - top, 0.0, kMaxPictureSide + 1));
  auto fixed = [](double v) {
    return static_cast<Fixed>(std::llround(std::clamp(v, -32767.0, 32767.0) * 65536.0));
  };
  // The translation takes the box's top left corner to the origin, then the rounded bounds
  // to (0, 0).
  g.matrix = {fixed(a), fixed(b), fixed(c), fixed(d), fixed(-(a * x0 + c * y1) - left),
              fixed(-(b * x0 + d * y1) - top)};
  return g;
}

// What the notices of malformed operators say, by kind.
const char* MalformedOperatorsText(int32_t kind) {
  switch (kind) {
    case 1:
      return "malformed operators skipped (operands missing, of the wrong type or out of range)";
    case 2:
      return "malformed operators skipped or repaired (out of place)";
    case 4:
      return "malformed operators skipped (resource missing or unusable)";
    case 8:
      return "malformed operators skipped (not an operator)";
    case 16:
      return "numbers beyond +-32767 clamped (what they place may be misplaced or missing)";
    default:
      return "malformed operators skipped";
  }
}

}  // namespace

void CountingNotifier::PrintWarnings() const {
  for (const auto& [key, count] : counts_) {
    const auto [a, b, c] = key;
    const char* what = "something was not drawn";
    if (b == 1) what = c == 3 ? "images drawn in part (their data failed part-way)"
                              : "images not drawn";
    if (b == 2) what = "text not drawn (no usable font)";
    if (b == 3) what = "shadings or patterns not drawn";
    if (b == 4) what = "soft masks not applied";
    if (b == 5) what = MalformedOperatorsText(c);
    std::fprintf(stderr, "warning: %s (%d %d %d): %d\n", what, a, b, c, count);
  }
}

PagePicture RenderPagePicture(EngineContext& ctx, PdfDocument& document, int32_t page_number,
                              int32_t dpi, int32_t kind, bool annotations,
                              RenderNotifier& notifier, std::string& step) {
  const std::string page_text = "page " + std::to_string(page_number);
  step = "finding " + page_text;
  const PdfObject page = GetPageByIndex(document, page_number - 1);
  FixedRect box;
  int32_t rotation = 0;
  ReadPageBoxes(ctx, page, box, rotation);
  // Pages may declare a larger user unit than 1/72 inch.
  const double unit = std::clamp(page.GetFixedOr("UserUnit", kFixedOne) / 65536.0, 0.01, 1000.0);
  const PageGeometry geometry = MeasurePage(box, rotation, dpi, unit);
  if (geometry.width > kMaxPictureSide || geometry.height > kMaxPictureSide) {
    step = "sizing the picture of " + page_text;
    ThrowRuntimeError(ctx, kOutOfRange);
  }
  PagePicture picture;
  picture.width = geometry.width;
  picture.height = geometry.height;
  picture.matrix = geometry.matrix;
  const int32_t width = picture.width;
  const int32_t height = picture.height;
  step = "opening the content of " + page_text;
  const ContentScopeHandle scope = MakeCounted<PageContentScope>(ctx, page);
  DisplayList list(ctx, scope);
  step = "rendering " + page_text;
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  // The document's caches, as the viewer keeps them: colour spaces (with the function loader
  // of Separation and DeviceN tints), fonts, and the appearances recorded once per document.
  FontResources font_resources;
  font_resources.cid_font_folder = CidFontFolderBesideTool();
  DocumentCacheSet caches(ctx, std::move(font_resources));
  DocumentColorContext& colors = caches.colors;
  FontCache& fonts = caches.fonts;
  CachedContentCache& appearances = caches.appearances;
  CountedHandle<ColorSpace> output = GetDefaultSrgbColorSpace(ctx, colors.output);
  const PaintExtent extent = MakePaintExtent({0, 0, width, height});
  GroupPainter* painter = CreatePageGroupPainter(ctx, extent, *output);
  uint32_t operators = 0;
  picture.drawing_error = TryRun(ctx, [&] {
    operators = RenderPageContent(ctx, *painter, geometry.matrix, list, &fonts, colors,
                                  kSmallTextThreshold, notifier);
  });
  // As in the page slot, annotations draw over content that drew to its end.
  if (annotations && !picture.drawing_error) {
    AnnotationPass pass{.ctx = ctx,
                        .colors = colors,
                        .appearances = appearances,
                        .fonts = &fonts,
                        .small_text_threshold = kSmallTextThreshold,
                        .notifier = notifier,
                        .operators = operators};
    // The view's scale is 1.0, turned as the page is; the page matrix is the picture's.
    const FixedMatrix orientation = RotateMatrixBefore(rotation, kIdentityMatrix);
    picture.annotation_error = TryRun(ctx, [&] {
      DrawPageAnnotations(pass, page, orientation, geometry.matrix, *painter);
    });
    picture.annotations_skipped = pass.skipped;
  }
  picture.bitmap = std::make_unique<MemoryBitmap>(kind, std::max(width, 1), std::max(height, 1));
  if (width > 0 && height > 0) {
    DrawBufferToTarget(picture.bitmap->Target(), ctx, {}, extent, nullptr, {},
                       *painter->ResultSource(extent), 0);
  }
  return picture;
}

void PrintPictureWarnings(const PagePicture& picture, const CountingNotifier& notifier) {
  notifier.PrintWarnings();
  if (picture.drawing_error) {
    std::fprintf(stderr, "warning: %s %d: drawing stopped; the page is drawn up to there\n",
                 picture.drawing_error->domain, picture.drawing_error->code);
  }
  if (picture.annotations_skipped != 0) {
    std::fprintf(stderr, "warning: annotations not drawn (malformed): %u\n",
                 picture.annotations_skipped);
  }
  if (picture.annotation_error) {
    std::fprintf(stderr, "warning: %s %d: annotations stopped; the content is drawn\n",
                 picture.annotation_error->domain, picture.annotation_error->code);
  }
}

std::vector<uint8_t> PictureRgb(const PagePicture& picture) {
  const int32_t width = picture.width;
  const int32_t height = picture.height;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const RgbColor c = picture.bitmap->ColorAt(x, y);
      uint8_t* out = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) +
                           static_cast<size_t>(x)) * 3];
      out[0] = c.red;
      out[1] = c.green;
      out[2] = c.blue;
    }
  }
  return rgb;
}

}  // namespace scryva::tool
