// Shadings and tiling patterns painted over a 2,000 x 2,000 page, beside cairo drawing the
// same linear and radial gradients and a repeating surface pattern into an RGB24 surface in
// the same run. Figures are megapixels per second (best of several runs); the ratios are
// ours over cairo's.

#include <cairo.h>

#include <cstdio>
#include <string>

#include "bench/bench_pdf_file.h"
#include "bench/bench_timer.h"
#include "colour/icc/builtin_profiles.h"
#include "content/display_list/display_list.h"
#include "content/render/render_notifier.h"
#include "content/render/render_page_content.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/pdf_document.h"
#include "platform/services.h"
#include "raster/group_painter.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

namespace {

using namespace scryva;

constexpr int kSide = 2000;
constexpr int kRepeats = 3;

class QuietNotifier final : public RenderNotifier {
 public:
  void Notify(int32_t, int32_t, int32_t) override {}
};

std::string Stream(const std::string& dictionary, const std::string& data) {
  return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
         data + "\nendstream";
}

// A one-page file of the page's content, with its shadings and a 40 x 40 checker pattern.
// The function-based shading runs a calculator program at every pixel.
std::string PageFile(const std::string& content) {
  return bench::AssemblePdfObjects({
      "",
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 2000 2000] /Contents 4 0 R /Resources << "
      "/Shading << /Ax 5 0 R /Ra 6 0 R /Fn 8 0 R >> /Pattern << /Ch 7 0 R >> >> >>",
      Stream("", content),
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 2000 2000] /Function << "
      "/FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>",
      "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [1000 1000 0 1000 1000 1000] "
      "/Extend [true true] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] "
      "/N 1 >> >>",
      Stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 40 40] /XStep 40 /YStep 40",
             "1 0 0 rg 0 0 20 20 re 20 20 20 20 re f 0 0 1 rg 20 0 20 20 re 0 20 20 20 re f"),
      "<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [2000 0 0 2000 0 0] "
      "/Function 9 0 R >>",
      Stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]",
             "{ 2 copy mul 3 1 roll 0.5 sub dup mul exch 0.5 sub dup mul add sqrt "
             "dup 1 gt { pop 1 } if dup 1 exch sub }"),
  });
}

double OursSeconds(EngineContext& ctx, const std::string& content) {
  const std::string file = PageFile(content);
  double seconds = 0;
  static_cast<void>(TryRun(ctx, [&] {
    PdfDocument document(ctx, MakeCounted<MemoryDataSource>(
                                  ctx, ctx, reinterpret_cast<const uint8_t*>(file.data()),
                                  file.size()));
    const ContentScopeHandle scope =
        MakeCounted<PageContentScope>(ctx, document.GetObject(PdfReference{3, 0}));
    DocumentColorContext colors;
    CountedHandle<ColorSpace> output = GetDefaultSrgbColorSpace(ctx, colors.output);
    QuietNotifier notifier;
    const FixedMatrix base{kFixedOne, 0, 0, -kFixedOne, 0, kSide * kFixedOne};
    seconds = bench::BestSeconds(kRepeats, [&] {
      Arena& arena = ctx.CurrentTask().TransientArena();
      ArenaCheckpoint checkpoint(arena);
      GroupPainter* painter =
          CreatePageGroupPainter(ctx, MakePaintExtent({0, 0, kSide, kSide}), *output);
      DisplayList list(ctx, scope);
      RenderPageContent(ctx, *painter, base, list, nullptr, colors, 2, notifier);
      bench::KeepAlive(painter);
    });
  }));
  return seconds;
}

template <class Paint>
double CairoSeconds(Paint&& paint) {
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
  const double seconds = bench::BestSeconds(kRepeats, [&] {
    cairo_t* cr = cairo_create(target);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    paint(cr);
    cairo_destroy(cr);
  });
  cairo_surface_destroy(target);
  return seconds;
}

void Report(const char* what, double ours, double cairo) {
  const double megapixels = static_cast<double>(kSide) * kSide / 1e6;
  std::printf("%-28s ours %8.1f MP/s   cairo %8.1f MP/s   ratio %5.2f\n", what,
              megapixels / ours, megapixels / cairo, cairo / ours);
}

}  // namespace

int main() {
  platform::SystemServices services;
  auto ctx_holder = EngineContext::Create(nullptr, services.Get());
  EngineContext& ctx = *ctx_holder;

  const double axial = OursSeconds(ctx, "/Ax sh");
  const double axial_cairo = CairoSeconds([](cairo_t* cr) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, kSide, kSide, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 0, 0);
    cairo_pattern_add_color_stop_rgb(p, 1, 0, 0, 1);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
  });
  Report("axial (sh)", axial, axial_cairo);

  const double radial = OursSeconds(ctx, "/Ra sh");
  const double radial_cairo = CairoSeconds([](cairo_t* cr) {
    cairo_pattern_t* p = cairo_pattern_create_radial(1000, 1000, 0, 1000, 1000, 1000);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 0, 0);
    cairo_pattern_add_color_stop_rgb(p, 1, 0, 0, 1);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
  });
  Report("radial (sh)", radial, radial_cairo);

  const double tiling = OursSeconds(ctx, "/Pattern cs /Ch scn 0 0 2000 2000 re f");
  const double tiling_cairo = CairoSeconds([](cairo_t* cr) {
    cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 40);
    cairo_t* c = cairo_create(cell);
    cairo_set_source_rgb(c, 1, 0, 0);
    cairo_rectangle(c, 0, 0, 20, 20);
    cairo_rectangle(c, 20, 20, 20, 20);
    cairo_fill(c);
    cairo_set_source_rgb(c, 0, 0, 1);
    cairo_rectangle(c, 20, 0, 20, 20);
    cairo_rectangle(c, 0, 20, 20, 20);
    cairo_fill(c);
    cairo_destroy(c);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(cell);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, kSide, kSide);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_surface_destroy(cell);
  });
  Report("tiling pattern (fill)", tiling, tiling_cairo);

  // cairo has no function-based gradient: our rate alone.
  const double function_based = OursSeconds(ctx, "/Fn sh");
  std::printf("%-28s ours %8.1f MP/s\n", "function-based, calculator", kSide * kSide / 1e6 / function_based);
  return 0;
}
