// scryva-tool render FILE [PAGE] [--dpi N] [--password P] [--pixels bgr24|bgrx32|rgb565]
// [--budget BYTES] [--no-annotations] [-o OUT]: renders one page (1-based, default 1) at N dots
// per inch (default 96) as the viewer's page slots do: a page painter over the white page in
// sRGB, the page's content replayed into it, its annotations drawn over it (unless
// --no-annotations), and the device output into a bitmap of the chosen pixel layout, written
// as an 8-bit RGB PNG to OUT or to standard output. The picture has the size of the page's
// visible box after its rotation, rounded as the reference renderer rounds it.
//
// What the page could not draw is one "warning:" line per kind with its count on standard
// error; an error while the content or the annotations draw keeps what was drawn so far, with
// a "warning:" line. Only a page that cannot be rendered at all ends with the "error:" line
// and exit 1.

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "colour/icc/builtin_profiles.h"
#include "content/display_list/display_list.h"
#include "content/functions/function_tint_transform.h"
#include "content/render/render_notifier.h"
#include "content/render/render_page_content.h"
#include "content/records/cached_content.h"
#include "document/annotations/annotation_drawing.h"
#include "document/page_boxes.h"
#include "document/page_tree.h"
#include "fonts/font_cache.h"
#include "viewer/document_cache_set.h"
#include "fonts/font_resources.h"
#include "pdf/objects/content_scope.h"
#include "raster/device_output.h"
#include "raster/group_painter.h"
#include "raster/memory_bitmap.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/memory_limits.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tools/png_writer.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {

namespace {

constexpr char kUsage[] =
    "render FILE [PAGE] [--dpi N] [--password P] [--pixels bgr24|bgrx32|rgb565] "
    "[--budget BYTES] [--no-annotations] [-o OUT]";
// The engine's memory budget for one page: a page of 1,200 dpi letter size fits.
constexpr uint64_t kDefaultRenderBudget = 512ull << 20;
// Glyphs under this many device pixels would be drawn as placeholders.
constexpr int32_t kSmallTextThreshold = 2;
// The largest side of a picture: larger pages are refused with runtime code 1.
constexpr double kMaxPictureSide = 30000;

struct RenderOptions {
  std::vector<std::string> rest;
  int32_t dpi = 96;
  int32_t kind = kRasterBgr24;
  uint64_t budget = kDefaultRenderBudget;
  bool annotations = true;
  std::string out = "-";
};

std::optional<RenderOptions> ParseRenderOptions(const Arguments& arguments) {
  RenderOptions options;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= arguments.size()) return std::nullopt;
      return arguments[++i];
    };
    if (a == "--dpi") {
      const auto v = value();
      const auto n = v ? ParseObjectNumber(*v) : std::nullopt;
      if (!n || *n < 1 || *n > 4800) return std::nullopt;
      options.dpi = *n;
    } else if (a == "--pixels") {
      const auto v = value();
      if (!v) return std::nullopt;
      if (*v == "bgr24") {
        options.kind = kRasterBgr24;
      } else if (*v == "bgrx32") {
        options.kind = kRasterBgrx32;
      } else if (*v == "rgb565") {
        options.kind = kRasterRgb565;
      } else {
        return std::nullopt;
      }
    } else if (a == "--budget") {
      const auto v = value();
      if (!v || v->empty() || v->find_first_not_of("0123456789") != std::string::npos ||
          v->size() > 15) {
        return std::nullopt;
      }
      options.budget = std::stoull(*v);
    } else if (a == "--no-annotations") {
      options.annotations = false;
    } else if (a == "-o") {
      const auto v = value();
      if (!v) return std::nullopt;
      options.out = *v;
    } else {
      options.rest.push_back(a);
    }
  }
  return options;
}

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
  // The box's own corner first goes to the origin: the picture's size is rounded from the
  // box's size alone, whatever its position.
  const double x0 = box.x0 / 65536.0, y0 = box.y0 / 65536.0;
  const double x1 = box.x1 / 65536.0, y1 = box.y1 / 65536.0;
  double min_x = 1e300, min_y = 1e300, max_x = -1e300, max_y = -1e300;
  for (const double x : {0.0, x1 - x0}) {
    for (const double y : {0.0, y1 - y0}) {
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
  // The translation takes the box's corner to the origin, then the rounded bounds to (0, 0).
  g.matrix = {fixed(a), fixed(b), fixed(c), fixed(d), fixed(-(a * x0 + c * y0) - left),
              fixed(-(b * x0 + d * y0) - top)};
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
    default:
      return "malformed operators skipped";
  }
}

// Counts the notifications by kind.
class CountingNotifier final : public RenderNotifier {
 public:
  void Notify(int32_t a, int32_t b, int32_t c) override { ++counts_[{a, b, c}]; }

  void PrintWarnings() const {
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

 private:
  std::map<std::tuple<int32_t, int32_t, int32_t>, int> counts_;
};

}  // namespace

int RunRender(EngineContext& ctx, const Arguments& arguments) {
  const auto options = ParseRenderOptions(arguments);
  if (!options) return UsageError(kUsage);
  const auto parsed = ParseDocumentArguments(options->rest);
  if (!parsed) return 2;
  if (parsed->positional.empty() || parsed->positional.size() > 2) return UsageError(kUsage);
  const std::string& path = parsed->positional[0];
  int32_t page_number = 1;
  if (parsed->positional.size() == 2) {
    const auto number = ParseObjectNumber(parsed->positional[1]);
    if (!number || *number < 1) return UsageError(kUsage);
    page_number = *number;
  }
  ctx.Accountant().SetLimits(LimitsForHostBudget(options->budget));
  std::string step = "opening the file";
  std::string refusal;
  std::vector<uint8_t> rgb;
  int32_t width = 0;
  int32_t height = 0;
  CountingNotifier notifier;
  std::optional<ErrorRecord> drawing_error;
  std::optional<ErrorRecord> annotation_error;
  uint32_t annotations_skipped = 0;
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = OpenDocument(ctx, path, parsed->password, refusal);
    const std::string page_text = "page " + std::to_string(page_number);
    step = "finding " + page_text;
    const PdfObject page = GetPageByIndex(*document, page_number - 1);
    FixedRect box;
    int32_t rotation = 0;
    ReadPageBoxes(ctx, page, box, rotation);
    // Pages may declare a larger user unit than 1/72 inch.
    const double unit = std::clamp(page.GetFixedOr("UserUnit", kFixedOne) / 65536.0, 0.01, 1000.0);
    const PageGeometry geometry = MeasurePage(box, rotation, options->dpi, unit);
    if (geometry.width > kMaxPictureSide || geometry.height > kMaxPictureSide) {
      step = "sizing the picture of " + page_text;
      ThrowRuntimeError(ctx, kOutOfRange);
    }
    width = geometry.width;
    height = geometry.height;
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
    CountedHandle<ColorSpace> output = GetDefaultSrgbColorSpace(ctx, colors.output);
    const PaintExtent extent = MakePaintExtent({0, 0, width, height});
    GroupPainter* painter = CreatePageGroupPainter(ctx, extent, *output);
    FontCache& fonts = caches.fonts;
    CachedContentCache& appearances = caches.appearances;
    uint32_t operators = 0;
    drawing_error = TryRun(ctx, [&] {
      operators = RenderPageContent(ctx, *painter, geometry.matrix, list, &fonts, colors,
                                    kSmallTextThreshold, notifier);
    });
    // As in the page slot, annotations draw over content that drew to its end.
    if (options->annotations && !drawing_error) {
      AnnotationPass pass{.ctx = ctx,
                          .colors = colors,
                          .appearances = appearances,
                          .fonts = &fonts,
                          .small_text_threshold = kSmallTextThreshold,
                          .notifier = notifier,
                          .operators = operators};
      // The view's scale is 1.0, turned as the page is; the page matrix is the picture's.
      const FixedMatrix orientation = RotateMatrixBefore(rotation, kIdentityMatrix);
      annotation_error = TryRun(ctx, [&] {
        DrawPageAnnotations(pass, page, orientation, geometry.matrix, *painter);
      });
      annotations_skipped = pass.skipped;
    }
    MemoryBitmap bitmap(options->kind, std::max(width, 1), std::max(height, 1));
    if (width > 0 && height > 0) {
      DrawBufferToTarget(bitmap.Target(), ctx, {}, extent, nullptr, {},
                         *painter->ResultSource(extent), 0);
    }
    rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const RgbColor c = bitmap.ColorAt(x, y);
        uint8_t* out = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) +
                             static_cast<size_t>(x)) * 3];
        out[0] = c.red;
        out[1] = c.green;
        out[2] = c.blue;
      }
    }
  });
  if (error) return Fail(*error, WithRefusal(step + " of " + path, refusal));
  notifier.PrintWarnings();
  if (drawing_error) {
    std::fprintf(stderr, "warning: %s %d: drawing stopped; the page is drawn up to there\n",
                 drawing_error->domain, drawing_error->code);
  }
  if (annotations_skipped != 0) {
    std::fprintf(stderr, "warning: annotations not drawn (malformed): %u\n",
                 annotations_skipped);
  }
  if (annotation_error) {
    std::fprintf(stderr, "warning: %s %d: annotations stopped; the content is drawn\n",
                 annotation_error->domain, annotation_error->code);
  }
  if (width == 0 || height == 0) {
    return Fail(RuntimeError(kOutOfRange), "the visible box of " + path + " is empty");
  }
  if (!WriteRgbPng(options->out, width, height, rgb)) {
    return Fail(RuntimeError(kMalformed), "writing " + options->out);
  }
  if (options->out != "-") std::printf("wrote %s (%d x %d)\n", options->out.c_str(), width, height);
  return 0;
}

}  // namespace scryva::tool
