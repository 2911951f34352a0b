// Fuzzes page rendering: the input (after its first byte, which chooses the block size the
// content is read in and the view's rotation) is the content of a page whose resources hold
// ExtGStates (alpha, blend modes, a soft mask), forms (with and without transparency groups,
// one turned, one that draws itself), an image and fonts (a standard font and a Type 3 font),
// rendered into a small sRGB page with the document's font cache, so that text in every render
// mode is drawn. What follows the input's first NUL byte is the text of the page's Annots array
// (its annotations may use the forms above, or appearance streams 12 and 13), drawn over the
// content. Every input must render or end with an error record, never crash, hang or leak.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <algorithm>
#include <vector>

#include "content/display_list/display_list.h"
#include "colour/icc/builtin_profiles.h"
#include "content/records/cached_content.h"
#include "document/annotations/annotation_drawing.h"
#include "content/render/render_notifier.h"
#include "content/render/render_page_content.h"
#include "fonts/font_cache.h"
#include "raster/group_painter.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/io/view_provider.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/content_fuzz_page.h"
#include "tests/fuzz/fuzz_context.h"

namespace {

using namespace scryva;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// A one-page file whose page names the resources that content may use, with `annots` as the
// text of the page's Annots array.
std::string ResourceFile(const std::string& annots) {
  const std::string page =
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 64 64] /Annots [" + annots + "] /Resources << "
      "/ExtGState << /G0 << /LW 2 /LC 1 /D [[3 1] 0] /BM [/Foo /Multiply] /ca 0.5 /SMask /None "
      ">> /G1 << /ca 1.5 /CA -1 /BM /Screen >> /G2 << /SMask << /S /Luminosity /G 4 0 R >> >> "
      ">> /XObject << /Fm0 4 0 R /Fm1 6 0 R /Fm2 7 0 R /Im0 5 0 R >> "
      "/Font << /F0 8 0 R /F1 9 0 R >> >> >>";
  const char* const kObjects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      page.c_str(),
      ("<< /Subtype /Form /BBox [0 0 10 10] /Matrix [1 0 0 1 2 2] /Resources << /XObject << "
       "/Fm0 4 0 R >> >> /Length 11 >>\nstream\n0 g /Fm0 Do\nendstream"),
      ("<< /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray "
       "/Length 1 >>\nstream\nx\nendstream"),
      ("<< /Subtype /Form /BBox [0 0 30 30] /Matrix [0.7 0.7 -0.7 0.7 30 0] /Group << /S "
       "/Transparency /I true /CS /DeviceGray >> /Length 20 >>\nstream\n0.5 g 0 0 40 40 re f\n"
       "endstream"),
      ("<< /Subtype /Form /BBox [0 0 64 64] /Group << /S /Transparency >> /Length 23 >>\n"
       "stream\n1 0 0 rg 5 5 50 50 re f\nendstream"),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      ("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 750 750] /FontMatrix [0.001 0 0 0.001 0 "
       "0] /FirstChar 97 /LastChar 98 /Widths [750 750] /Encoding << /Differences [97 /a /b] >> "
       "/CharProcs << /a 10 0 R /b 11 0 R >> /Resources << /Font << /F1 9 0 R >> >> >>"),
      ("<< /Length 59 >>\nstream\n750 0 0 0 750 750 d1 0 0 750 750 re f BT /F1 1 Tf (b) Tj "
       "ET\nendstream"),
      "<< /Length 30 >>\nstream\n1 0 0 rg 750 0 d0 0 0 9 9 re f\nendstream",
      // An appearance that draws itself and text, and a dictionary of appearance states.
      ("<< /BBox [0 0 20 20] /Matrix [1 0.5 0 1 0 0] /Resources << /XObject << /Me 12 0 R >> "
       "/Font << /F0 8 0 R >> >> /Length 50 >>\nstream\n0 0 1 rg 0 0 9 9 re f /Me Do "
       "BT /F0 9 Tf (a) Tj ET\nendstream"),
      "<< /On 12 0 R /Off 6 0 R >>",
  };
  return fuzz::AssemblePdfFile(kObjects);
}

class QuietNotifier final : public RenderNotifier {
 public:
  void Notify(int32_t, int32_t, int32_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  EngineContext& ctx = fuzz::FuzzContext();
  const uint8_t* end = data + size;
  const uint8_t* split = std::find(data + 1, end, uint8_t{0});
  const std::string annots(split == end ? split : split + 1, end);
  const std::string file = ResourceFile(annots);
  size = static_cast<size_t>(split - data);
  const size_t block = 1 + data[0] * 16;
  const int32_t rotation = 90 * (data[0] & 3);
  const auto error = TryRun(ctx, [&] {
    PdfDocument document(ctx, MakeCounted<MemoryDataSource>(
                                  ctx, ctx, reinterpret_cast<const uint8_t*>(file.data()),
                                  file.size()));
    const ContentScopeHandle page =
        MakeCounted<PageContentScope>(ctx, document.GetObject(PdfReference{3, 0}));
    DisplayList list(ctx,
                     MakeCounted<fuzz::FuzzContentScope>(ctx, page, data + 1, size - 1, block));
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    DocumentColorContext colors;
    CountedHandle<ColorSpace> output = GetDefaultSrgbColorSpace(ctx, colors.output);
    GroupPainter* painter =
        CreatePageGroupPainter(ctx, MakePaintExtent({0, 0, 64, 64}), *output);
    QuietNotifier notifier;
    const FixedMatrix base{kFixedOne, 0, 0, -kFixedOne, 0, 64 * kFixedOne};
    // Drawing errors (a stored recording error, malformed operands) are fine: they are
    // records, thrown and caught.
    static_cast<void>(TryRun(ctx, [&] {
      FontCache fonts(ctx, FontResources{});
      RenderPageContent(ctx, *painter, base, list, &fonts, colors, 2, notifier);
      CachedContentCache appearances(ctx);
      AnnotationPass pass{.ctx = ctx,
                          .colors = colors,
                          .appearances = appearances,
                          .fonts = &fonts,
                          .small_text_threshold = 2,
                          .notifier = notifier};
      DrawPageAnnotations(pass, page->SourceObject(), RotateMatrixBefore(rotation, kIdentityMatrix),
                          base, *painter);
    }));
  });
  // Setting up the page must not fail, except where the input's Annots text breaks the page
  // dictionary it is written into (malformed data); memory may run short.
  Check(!error || error->IsRuntime(kOutOfMemory) || error->IsRuntime(kMalformed));
  return 0;
}
