// Fuzzes shadings: the input is the text of a shading dictionary, painted over a small page
// by sh, as a shading pattern filling the page, and again under a turned matrix. Every input
// must paint or end with an error record, never crash, hang or read outside a buffer.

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

class QuietNotifier final : public RenderNotifier {
 public:
  void Notify(int32_t, int32_t, int32_t) override {}
};

constexpr char kContent[] =
    "/Sh sh q /Pattern cs /P0 scn 0 0 64 64 re f Q "
    "q 0.7 0.7 -0.7 0.7 32 0 cm 2 0 0 2 0 0 cm /Sh sh Q";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Dictionaries beyond a few kilobytes add nothing but parse time.
  if (size > 4096) return 0;
  EngineContext& ctx = fuzz::FuzzContext();
  const std::string shading(reinterpret_cast<const char*>(data), size);
  const std::string content_stream = "<< /Length " + std::to_string(sizeof kContent - 1) +
                                     " >>\nstream\n" + kContent + "\nendstream";
  const std::string page =
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 64 64] /Contents 6 0 R /Resources << "
      "/Shading << /Sh 4 0 R >> /Pattern << /P0 5 0 R >> >> >>";
  const char* const objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      page.c_str(),
      shading.c_str(),
      "<< /PatternType 2 /Shading 4 0 R /Matrix [1 0 0 1 3 5] >>",
      content_stream.c_str(),
  };
  const std::string file = fuzz::AssemblePdfFile(objects);
  static_cast<void>(TryRun(ctx, [&] {
    PdfDocument document(ctx, MakeCounted<MemoryDataSource>(
                                  ctx, ctx, reinterpret_cast<const uint8_t*>(file.data()),
                                  file.size()));
    const ContentScopeHandle scope =
        MakeCounted<PageContentScope>(ctx, document.GetObject(PdfReference{3, 0}));
    DisplayList list(ctx, scope);
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    DocumentColorContext colors;
    CountedHandle<ColorSpace> output = GetDefaultSrgbColorSpace(ctx, colors.output);
    GroupPainter* painter = CreatePageGroupPainter(ctx, MakePaintExtent({0, 0, 64, 64}), *output);
    QuietNotifier notifier;
    const FixedMatrix base{kFixedOne, 0, 0, -kFixedOne, 0, 64 * kFixedOne};
    RenderPageContent(ctx, *painter, base, list, nullptr, colors, 2, notifier);
  }));
  return 0;
}
