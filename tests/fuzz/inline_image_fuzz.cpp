// Fuzzes recording and drawing an inline image: the input's first byte is the length of the
// image's dictionary text, which follows; the rest is the image's data. The page content is
// "q 40 0 0 40 12 12 cm BI <dictionary> ID <data> EI Q 0 g 0 0 8 8 re f", recorded and drawn
// twice into a small sRGB page (the second replay reads the recorded samples again). Every
// input must draw or end with an error record, never crash, hang, leak or read outside.

#include <cstddef>
#include <cstdint>
#include <string>

#include "colour/icc/builtin_profiles.h"
#include "content/display_list/display_list.h"
#include "content/render/render_notifier.h"
#include "content/render/render_page_content.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/pdf_document.h"
#include "raster/group_painter.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/content_fuzz_page.h"
#include "tests/fuzz/fuzz_context.h"

namespace {

using namespace scryva;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// A page whose resources name an Indexed space and a gray ICC-less space for /CS to use.
std::string ResourceFile() {
  const char* const kObjects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 64 64] /Resources << /ColorSpace << "
       "/P0 [/Indexed /DeviceRGB 1 <FF000000FF00>] /G0 /DeviceGray >> >> >>"),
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
  static const std::string file = ResourceFile();
  const size_t dictionary_length = std::min<size_t>(data[0], size - 1);
  std::string content = "q 40 0 0 40 12 12 cm BI ";
  content.append(reinterpret_cast<const char*>(data + 1), dictionary_length);
  content += " ID ";
  content.append(reinterpret_cast<const char*>(data + 1 + dictionary_length),
                 size - 1 - dictionary_length);
  content += " EI Q 0 g 0 0 8 8 re f";
  const auto* bytes = reinterpret_cast<const uint8_t*>(content.data());
  const auto error = TryRun(ctx, [&] {
    PdfDocument document(ctx, MakeCounted<MemoryDataSource>(
                                  ctx, ctx, reinterpret_cast<const uint8_t*>(file.data()),
                                  file.size()));
    const ContentScopeHandle page =
        MakeCounted<PageContentScope>(ctx, document.GetObject(PdfReference{3, 0}));
    DisplayList list(ctx, MakeCounted<fuzz::FuzzContentScope>(ctx, page, bytes, content.size(),
                                                               size_t{64}));
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    DocumentColorContext colors;
    CountedHandle<ColorSpace> output = GetDefaultSrgbColorSpace(ctx, colors.output);
    GroupPainter* painter =
        CreatePageGroupPainter(ctx, MakePaintExtent({0, 0, 64, 64}), *output);
    QuietNotifier notifier;
    const FixedMatrix base{kFixedOne, 0, 0, -kFixedOne, 0, 64 * kFixedOne};
    for (int pass = 0; pass < 2; ++pass) {
      static_cast<void>(TryRun(ctx, [&] {
        RenderPageContent(ctx, *painter, base, list, nullptr, colors, 2, notifier);
      }));
    }
  });
  // Setting up the page must not fail; only memory may run short.
  Check(!error || error->IsRuntime(kOutOfMemory));
  return 0;
}
