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
#include "viewer/document/document_cache_set.h"
#include "viewer/paint/page_drawing.h"

namespace scryva::tool {

namespace {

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

// Row `y` of `bitmap`, `width` pixels, as red, green, blue bytes.
void BitmapRowRgb(MemoryBitmap& bitmap, int32_t y, int32_t width, uint8_t* out) {
  const int32_t format = bitmap.Pixels()->format;
  if (format == kRasterBgr24 || format == kRasterBgrx32) {
    // Every row of every picture passes here: the common layouts are read in place rather
    // than a call per pixel.
    const int32_t step = bitmap.BytesPerPixel();
    const uint8_t* in = bitmap.PixelAt(0, y);
    for (int32_t x = 0; x < width; ++x, in += step, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
    return;
  }
  for (int32_t x = 0; x < width; ++x, out += 3) {
    const RgbColor c = bitmap.ColorAt(x, y);
    out[0] = c.red;
    out[1] = c.green;
    out[2] = c.blue;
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
    if (b == 3) what = c == 4 ? "patterns missing (painted in their underlying colour)"
                              : "shadings or patterns not drawn";
    if (b == 4) what = "soft masks not applied";
    if (b == 5) what = MalformedOperatorsText(c);
    if (b == 6) what = c == 2 ? "forms not drawn (memory ran out under them)"
                              : "forms not drawn where they draw themselves again";
    std::fprintf(stderr, "warning: %s (%d %d %d): %d\n", what, a, b, c, count);
  }
}

PagePicture RenderPagePicture(EngineContext& ctx, PdfDocument& document, int32_t page_number,
                              int32_t dpi, int32_t kind, bool annotations,
                              RenderNotifier& notifier, std::string& step,
                              const PictureRowSink* rows) {
  const std::string page_text = "page " + std::to_string(page_number);
  step = "finding " + page_text;
  const PdfObject page = PageByNumber(ctx, document, page_number);
  FixedRect box;
  int32_t rotation = 0;
  ReadPageBoxes(ctx, page, box, rotation);
  // Pages may declare a larger user unit than 1/72 inch.
  const PagePixelFrame geometry = MeasurePage(box, rotation, dpi / 72.0, PageUserUnit(page));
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
  DocumentCacheSet caches(ctx);
  GroupPainter* painter = CreateSrgbPagePainter(ctx, caches, {0, 0, width, height});
  uint32_t operators = 0;
  picture.drawing_error = TryRun(ctx, [&] {
    operators = DrawPageContent(ctx, *painter, geometry.matrix, list, caches, notifier);
  });
  // As in the page slot, annotations draw over content that drew to its end.
  if (annotations && !picture.drawing_error) {
    // The view's scale is 1.0, turned as the page is; the page matrix is the picture's.
    const FixedMatrix orientation = RotateMatrixBefore(rotation, kIdentityMatrix);
    picture.annotation_error = TryRun(ctx, [&] {
      DrawPageAnnotationLayer(ctx, *painter, page, orientation, geometry.matrix, caches, notifier,
                              operators, nullptr, picture.annotations_skipped);
    });
  }
  if (rows == nullptr) {
    picture.bitmap =
        std::make_unique<MemoryBitmap>(kind, std::max(width, 1), std::max(height, 1));
    CopyPagePixels(ctx, *painter, {0, 0, width, height}, picture.bitmap->Target(), {});
    return picture;
  }
  if (width <= 0) return picture;
  // A band of 32 rows at a time: the output's 2 x 2 dither follows the page's own rows and
  // columns, so the band's height changes no pixel.
  constexpr int32_t kBandRows = 32;
  MemoryBitmap band(kind, std::max(width, 1), kBandRows);
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3);
  for (int32_t y0 = 0; y0 < height; y0 += kBandRows) {
    const int32_t y1 = std::min(height, y0 + kBandRows);
    CopyPagePixels(ctx, *painter, {0, y0, width, y1}, band.Target(), {0, -y0});
    for (int32_t y = y0; y < y1; ++y) {
      BitmapRowRgb(band, y - y0, width, rgb.data());
      (*rows)(width, height, rgb.data());
    }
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
    BitmapRowRgb(*picture.bitmap, y, width,
                 &rgb[static_cast<size_t>(y) * static_cast<size_t>(width) * 3]);
  }
  return rgb;
}

}  // namespace scryva::tool
