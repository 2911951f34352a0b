// Fuzzes tiling patterns: after a first byte that chooses how the cell is drawn (pre-rendered
// when even, tile by tile when odd), the input is the text of the pattern dictionary's
// entries. The pattern fills a small page as a coloured and as an uncoloured pattern, upright
// and under a turned matrix. Every input must paint or end with an error record, never crash,
// hang or read outside a buffer.

#include <cstddef>
#include <cstdint>
#include <string>

#include "colour/icc/builtin_profiles.h"
#include "content/display_list/display_list.h"
#include "content/render/render_notifier.h"
#include "content/render/render_page_content.h"
#include "content/render/tiling_cell_plan.h"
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
    "q /Pattern cs /P0 scn 0 0 64 64 re f Q "
    "q /PS cs 0.2 0.4 0.6 /P0 scn 0.7 0.7 -0.7 0.7 32 0 cm 4 4 40 40 re f Q "
    "q /PS CS 1 0 0 /P0 SCN 6 w 2 60 m 60 2 l S Q";
constexpr char kCell[] = "1 0 0 rg 0 0 5 5 re f 0 0 1 RG 1 w 0 0 m 9 3 l S /Sh sh";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  EngineContext& ctx = fuzz::FuzzContext();
  const bool tile_by_tile = (data[0] & 1) != 0;
  const std::string entries(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string content_stream = "<< /Length " + std::to_string(sizeof kContent - 1) +
                                     " >>\nstream\n" + kContent + "\nendstream";
  const std::string pattern = "<< " + entries + " /Length " +
                              std::to_string(sizeof kCell - 1) + " >>\nstream\n" + kCell +
                              "\nendstream";
  const std::string page =
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 64 64] /Contents 6 0 R /Resources << "
      "/Shading << /Sh 4 0 R >> /Pattern << /P0 5 0 R >> "
      "/ColorSpace << /PS [/Pattern /DeviceRGB] >> >> >>";
  const char* const objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      page.c_str(),
      "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 10 0] /Function << "
      "/FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> /BBox [0 0 3 3] >>",
      pattern.c_str(),
      content_stream.c_str(),
  };
  const std::string file = fuzz::AssemblePdfFile(objects);
  const int64_t saved = SetPatternCellChannelLimit(tile_by_tile ? 0 : kPatternCellChannelLimit);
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
  SetPatternCellChannelLimit(saved);
  return 0;
}
