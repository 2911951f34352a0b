// Fuzzes rendering whole documents: the input is a PDF file, opened (and authenticated with the
// empty password), whose first two pages are rendered small into an sRGB page painter with the
// document's font cache and small-image cache, under a small memory budget. Unlike the page
// target, real resource trees reach the renderer: Type 3 fonts with their own resources,
// embedded font programs, images with masks, forms, patterns and shadings as the file has
// them. Soft-edged clips are drawn in place whatever their size (where nothing reads the
// backdrop), as on large pages. Every input must render or end with an error record, never
// crash, hang or leak.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "colour/icc/builtin_profiles.h"
#include "raster/in_place_clip.h"
#include "content/display_list/display_list.h"
#include "content/functions/function_tint_transform.h"
#include "content/render/image_sample_cache.h"
#include "content/render/render_notifier.h"
#include "content/render/render_page_content.h"
#include "document/page_boxes.h"
#include "document/page_tree.h"
#include "fonts/font_cache.h"
#include "fonts/font_resources.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/security/authenticate_document.h"
#include "platform/services.h"
#include "raster/group_painter.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/memory_limits.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

namespace {

using namespace scryva;

constexpr int32_t kRenderedPages = 2;
// The longer side of a rendered page, in pixels: small enough for thousands of inputs a
// minute, large enough that glyphs, images and patterns are drawn rather than skipped.
constexpr double kPageSide = 120;
// A page under a tenth of the tool's default budget: inputs that ask for more must fail
// with an error, not exhaust the machine.
constexpr uint64_t kBudget = uint64_t{48} << 20;

class QuietNotifier final : public RenderNotifier {
 public:
  void Notify(int32_t, int32_t, int32_t) override {}
};

// Default user space to a picture of at most kPageSide pixels a side, y down, the box's
// corner at the origin. Empty when the box is empty.
bool FitPage(const FixedRect& box, int32_t rotation, FixedMatrix& matrix, IntRect& picture) {
  const double w = (int64_t{box.x1} - box.x0) / 65536.0;
  const double h = (int64_t{box.y1} - box.y0) / 65536.0;
  if (!(w > 0) || !(h > 0)) return false;
  const bool turned = rotation == 90 || rotation == 270;
  const double s = kPageSide / std::max(w, h);
  const int32_t width = std::max(1, static_cast<int32_t>(std::ceil((turned ? h : w) * s)));
  const int32_t height = std::max(1, static_cast<int32_t>(std::ceil((turned ? w : h) * s)));
  const double x0 = box.x0 / 65536.0, y0 = box.y0 / 65536.0;
  // x' = a x + c y + e, y' = b x + d y + f, the box's corner first moved to the origin.
  double a = s, b = 0, c = 0, d = -s, e = -s * x0, f = s * (y0 + h);
  if (rotation == 90) {
    a = 0, b = s, c = s, d = 0, e = -s * y0, f = -s * x0;
  } else if (rotation == 180) {
    a = -s, b = 0, c = 0, d = s, e = s * (x0 + w), f = -s * y0;
  } else if (rotation == 270) {
    a = 0, b = -s, c = -s, d = 0, e = s * (y0 + h), f = s * (x0 + w);
  }
  const auto fixed = [](double v) {
    return static_cast<Fixed>(std::llround(std::clamp(v, -32767.0, 32767.0) * 65536.0));
  };
  matrix = {fixed(a), fixed(b), fixed(c), fixed(d), fixed(e), fixed(f)};
  picture = {0, 0, width, height};
  return true;
}

void RenderPage(PdfDocument& document, int32_t index, FontCache& fonts, SmallImageCache& images) {
  EngineContext& ctx = document.Context();
  const PdfObject page = GetPageByIndex(document, index);
  FixedRect box;
  int32_t rotation = 0;
  ReadPageBoxes(ctx, page, box, rotation);
  FixedMatrix matrix;
  IntRect picture;
  if (!FitPage(box, rotation, matrix, picture)) return;
  const ContentScopeHandle scope = MakeCounted<PageContentScope>(ctx, page);
  DisplayList list(ctx, scope);
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  DocumentColorContext colors;
  FunctionTintTransformLoader tint_loader(ctx);
  colors.tint_loader = &tint_loader;
  CountedHandle<ColorSpace> output = GetDefaultSrgbColorSpace(ctx, colors.output);
  GroupPainter* painter = CreatePageGroupPainter(ctx, MakePaintExtent(picture), *output);
  QuietNotifier notifier;
  RenderPageContent(ctx, *painter, matrix, list, &fonts, colors, 2, notifier, &images);
}

void Exercise(EngineContext& ctx, const uint8_t* data, size_t size) {
  static_cast<void>(TryRun(ctx, [&] {
    PdfDocument document(ctx, MakeCounted<MemoryDataSource>(ctx, ctx, data, size));
    if (!AuthenticateDocument(document, kStandardHandlerName, {})) return;
    const int32_t pages = std::min(document.PageCount(), kRenderedPages);
    // The caches live as long as the document, as in the viewer: the second page reuses the
    // fonts and images of the first.
    FontCache fonts(ctx, FontResources{});
    SmallImageCache images(ctx);
    for (int32_t index = 0; index < pages; ++index) {
      static_cast<void>(TryRun(ctx, [&] { RenderPage(document, index, fonts, images); }));
    }
  }));
}

}  // namespace

// Undefined behaviour ends the run like a memory error: a report that scrolls past in the log
// of a short fuzzing step is a finding nobody sees.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::SystemServices services;
  std::unique_ptr<EngineContext> ctx = EngineContext::Create(nullptr, services.Get());
  if (!ctx) return 0;
  ctx->Accountant().SetLimits(LimitsForHostBudget(kBudget));
  SetInPlaceClipMinimumPixels(0);
  Exercise(*ctx, data, size);
  return 0;
}
