// What the reading anchor pays at every zoom: the text range of a full-width band (the middle
// third of each page's crop box) located and its outline captured, beside the plain capture
// of the page's text (every character walked, nothing kept), in the same run over the same
// recorded pages. The pages are the corpus text pages (tracemonkey.pdf and others, from the
// folder given as the first argument, default the shared corpus); each page is recorded once
// up front, as the viewer's page content cache holds it. Best of five runs of each; prints
// pages per second of both and the ratio of the times (band / plain capture).

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_timer.h"
#include "content/display_list/display_list.h"
#include "document/page_boxes.h"
#include "document/page_tree.h"
#include "document/selection/geometry_consumer.h"
#include "document/selection/selection_capture.h"
#include "document/text/recorded_text_page_source.h"
#include "pdf/io/file_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "platform/services.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

namespace {

using namespace scryva;

constexpr int kRepeats = 5;
constexpr const char* kFiles[] = {"tracemonkey.pdf", "pdfjs_wikipedia.pdf", "franz.pdf",
                                  "mixedfonts.pdf", "doc_1_3_pages.pdf"};

// Walks every character and keeps nothing: the plain capture's own cost.
class CountingCapture final : public TextGeometryConsumer {
 public:
  CountingCapture(TextPageContext& page, const ContentScope* resources, int32_t index)
      : TextGeometryConsumer(page, resources, index, nullptr) {}
  bool BeginShow(bool duplicate, bool, bool on_page) override { return !duplicate && on_page; }
  void EndShow() override {}
  bool BeginGlyph(bool, bool) override { return true; }
  void AddCharacter(uint32_t, bool, bool) override { ++characters; }
  uint64_t characters = 0;
};

struct BenchPage {
  int32_t index;
  FixedRect band;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string corpus = argc > 1 ? argv[1] : "/work/shared/corpus/pdfjs";
  platform::SystemServices services;
  std::unique_ptr<EngineContext> created = EngineContext::Create(nullptr, services.Get());
  if (!created) return 1;
  EngineContext& ctx = *created;
  double plain_total = 0;
  double band_total = 0;
  int pages_total = 0;
  for (const char* name : kFiles) {
    const std::string path = corpus + "/" + name;
    const auto error = TryRun(ctx, [&] {
      PdfDocument document(ctx, MakeCounted<FileDataSource>(
                                    ctx, ctx, std::u16string(path.begin(), path.end())));
      RecordedTextPageSource source(ctx, document, FontResources{}, true);
      Arena& arena = ctx.CurrentTask().TransientArena();
      TextPageContext page(ctx, document, arena, source);
      const int32_t count = document.PageCount();
      std::vector<BenchPage> pages;
      uint64_t characters = 0;
      for (int32_t i = 0; i < count; ++i) {
        FixedRect box;
        int32_t rotation = 0;
        ReadPageBoxes(ctx, GetPageByIndex(document, i), box, rotation);
        const Fixed third = static_cast<Fixed>((int64_t{box.y1} - box.y0) / 3);
        pages.push_back({i, {box.x0, box.y0 + third, box.x1, box.y1 - third}});
        source.LookupPageCache(i);
      }
      const double plain = bench::BestSeconds(kRepeats, [&] {
        characters = 0;
        for (const BenchPage& p : pages) {
          ArenaCheckpoint checkpoint(arena);
          DisplayList& content = source.LookupPageCache(p.index);
          CountingCapture capture(page, &content.Scope(), p.index);
          RunContentForTextExtract(capture, content);
          characters += capture.characters;
        }
      });
      size_t outlined = 0;
      const double band = bench::BestSeconds(kRepeats, [&] {
        outlined = 0;
        for (const BenchPage& p : pages) {
          SelectionRequest request;
          request.first_page = request.last_page = p.index;
          request.first_rect = p.band;
          const std::optional<TextRange> range = LocateSelectionRange(page, count, request, 0);
          if (!range) continue;
          AccountedPtr<SelectionPath> outline;
          CaptureSelectionOnPage(page, count, outline, p.index, *range, nullptr);
          outlined += outline->points.Count();
        }
      });
      std::printf("%-24s %3d pages %7llu chars %6zu outline points  plain %8.1f pages/s  "
                  "band %8.1f pages/s  ratio %.2f\n",
                  name, count, static_cast<unsigned long long>(characters), outlined,
                  count / plain, count / band, band / plain);
      plain_total += plain;
      band_total += band;
      pages_total += count;
    });
    if (error) std::printf("%-24s skipped: %s %d\n", name, error->domain, error->code);
  }
  if (pages_total > 0) {
    bench::PrintRatio("band range and outline / plain capture", band_total, plain_total);
  }
  return 0;
}
