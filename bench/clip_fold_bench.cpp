// A page of 100,000 clip-only paths (W n) in a row beside the same page with one clip.
//
// Both pages clip to the same rectangle and then fill 400 overlapping circles over a
// 1,224 x 1,584 picture (144 dpi). The clip paths that follow a clip path join its clip level,
// so the long page draws in one level, as the short one does: its extra cost is reading the
// paths. Figures: milliseconds per page, first render (the replay drives the recording) and
// replay of the recorded list, best of several runs; the clip levels each page opened. The
// split below them: the 100,000 clip paths alone (with one small fill), drawn and replayed,
// and their recording alone, which is the parse of the 2 MB of content they take.
//
// Usage: clip_fold_bench

#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_pdf_file.h"
#include "bench/bench_timer.h"
#include "colour/document_color_context.h"
#include "content/display_list/display_list.h"
#include "content/render/page_renderer.h"
#include "content/render/render_context.h"
#include "content/replay/display_list_replay.h"
#include "document/page_tree.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/pdf_document.h"
#include "platform/services.h"
#include "raster/clip_region.h"
#include "raster/group_painter.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/memory_limits.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

namespace {

using namespace scryva;

constexpr int kRepeats = 5;
constexpr int32_t kWidth = 1224;
constexpr int32_t kHeight = 1584;

class QuietNotifier final : public RenderNotifier {
 public:
  void Notify(int32_t, int32_t, int32_t) override {}
};

// 400 overlapping circles in several colours.
std::string Circles() {
  std::string content;
  for (int i = 0; i < 400; ++i) {
    const double x = 60 + (i * 37) % 500;
    const double y = 60 + (i * 53) % 680;
    const double r = 40 + i % 60;
    const double k = 0.5523 * r;
    char circle[400];
    std::snprintf(circle, sizeof circle,
                  "%.2f %.2f %.2f rg %.1f %.1f m %.1f %.1f %.1f %.1f %.1f %.1f c "
                  "%.1f %.1f %.1f %.1f %.1f %.1f c %.1f %.1f %.1f %.1f %.1f %.1f c "
                  "%.1f %.1f %.1f %.1f %.1f %.1f c f\n",
                  (i % 7) / 7.0, (i % 5) / 5.0, (i % 3) / 3.0, x + r, y, x + r, y + k, x + k,
                  y + r, x, y + r, x - k, y + r, x - r, y + k, x - r, y, x - r, y - k, x - k,
                  y - r, x, y - r, x + k, y - r, x + r, y - k, x + r, y);
    content += circle;
  }
  return content;
}

struct Page {
  std::string bytes;
  AccountedPtr<PdfDocument> document;
  ContentScopeHandle scope;
  std::unique_ptr<DisplayList> recorded;
};

void OpenPage(EngineContext& ctx, Page& page, const std::string& content) {
  page.bytes = bench::AssemblePdfObjects(
      {"", "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
       "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
           "\nendstream"});
  TryRun(ctx, [&] {
    page.document = MakeAccounted<PdfDocument>(
        ctx, ctx,
        MakeCounted<MemoryDataSource>(ctx, ctx, reinterpret_cast<const uint8_t*>(page.bytes.data()),
                                      page.bytes.size()));
    page.scope = MakeCounted<PageContentScope>(ctx, GetPageByIndex(*page.document, 0));
  });
}

// Draws `list` at 144 dpi; returns the clip levels the run opened.
uint32_t Draw(EngineContext& ctx, DisplayList& list) {
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  DocumentColorContext colors;
  CountedHandle<ColorSpace> output = GetDefaultSrgbColorSpace(ctx, colors.output);
  const IntRect rect{0, 0, kWidth, kHeight};
  GroupPainter* painter = CreatePageGroupPainter(ctx, MakePaintExtent(rect), *output);
  ClipRegion* clip = arena.New<ClipRegion>(ctx, arena, rect);
  const FixedMatrix base{2 * kFixedOne, 0, 0, -2 * kFixedOne, 0, kHeight * kFixedOne};
  RenderContext render(ctx, *painter, *clip, base, nullptr, colors, 2);
  QuietNotifier notifier;
  PageRenderer renderer(render, 0, &list.Scope(), notifier);
  const auto error = TryRun(ctx, [&] { RunContentStream(list, renderer); });
  if (error) std::printf("  drawing failed: %s %d\n", error->domain, error->code);
  bench::KeepAlive(*PlanePixelAddress(*painter->Buffer().StoredColor(), 600, 800));
  return renderer.ClipLevelCount();
}

struct Figures {
  double first;
  double replay;
  uint32_t levels;
};

Figures Measure(EngineContext& ctx, Page& page) {
  Figures f{};
  f.first = bench::BestSeconds(kRepeats, [&] {
    DisplayList list(ctx, page.scope);
    f.levels = Draw(ctx, list);
  });
  page.recorded = std::make_unique<DisplayList>(ctx, page.scope);
  TryRun(ctx, [&] { page.recorded->RecordAll(); });
  f.replay = bench::BestSeconds(kRepeats, [&] { Draw(ctx, *page.recorded); });
  return f;
}

}  // namespace

int main() {
  platform::SystemServices services;
  auto ctx_holder = EngineContext::Create(nullptr, services.Get());
  EngineContext& ctx = *ctx_holder;
  ctx.Accountant().SetLimits(LimitsForHostBudget(uint64_t{2} << 30));
  const std::string clip = "36 36 540 720 re W n\n";
  std::string many;
  many.reserve(clip.size() * 100'000);
  for (int i = 0; i < 100'000; ++i) many += clip;
  Page one, folded, alone;
  OpenPage(ctx, one, clip + Circles());
  OpenPage(ctx, folded, many + Circles());
  OpenPage(ctx, alone, many + "0 0 1 rg 40 40 20 20 re f\n");
  const Figures a = Measure(ctx, one);
  const Figures b = Measure(ctx, folded);
  const Figures c = Measure(ctx, alone);
  const double recording = bench::BestSeconds(kRepeats, [&] {
    DisplayList list(ctx, alone.scope);
    TryRun(ctx, [&] { list.RecordAll(); });
  });
  std::printf("page of 400 circles at 144 dpi, clipped to one rectangle\n");
  std::printf("  %-36s %10s %10s %8s\n", "", "first ms", "replay ms", "levels");
  std::printf("  %-36s %10.2f %10.2f %8u\n", "one clip path", a.first * 1e3, a.replay * 1e3,
              a.levels);
  std::printf("  %-36s %10.2f %10.2f %8u\n", "100,000 clip paths in a row", b.first * 1e3,
              b.replay * 1e3, b.levels);
  bench::PrintRatio("  first render: 100,000 clips / one clip", b.first, a.first);
  bench::PrintRatio("  replay: 100,000 clips / one clip", b.replay, a.replay);
  std::printf("the split: the 100,000 clip paths without the circles\n");
  std::printf("  %-36s %10.2f %10.2f %8u\n", "drawn (one small fill)", c.first * 1e3, c.replay * 1e3,
              c.levels);
  std::printf("  %-36s %10.2f\n", "recorded only (parsing the content)", recording * 1e3);
  std::printf("  %-36s %10.2f\n", "folding, per clip path (ns)", (c.replay * 1e9) / 100'000);
  return 0;
}
