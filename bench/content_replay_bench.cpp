// Replaying recorded display lists, beside recording the same content.
//
// For the first page of every corpus file that opens (read into memory first), and for a
// generated page of 100,000 operators: (a) recorded: a DisplayList made and recorded to its
// end; (b) first render: a fresh list replayed into a counting consumer, the replay driving
// the recording; (c) replayed: the recorded list replayed again into the same consumer, as
// every later render of a cached page does. Figures are recorded operators per second; the
// ratios say how much cheaper a render from the cached list is. Best of several runs each.
//
// Usage: content_replay_bench [CORPUS_DIR]

#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_pdf_file.h"
#include "bench/bench_timer.h"
#include "content/consumer/content_consumer.h"
#include "content/display_list/display_list.h"
#include "content/replay/display_list_replay.h"
#include "document/page_tree.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/security/authenticate_document.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/memory_limits.h"
#include "runtime/try_frame.h"
#include "scryva_build_paths.h"

namespace {

using namespace scryva;

constexpr int kRepeats = 5;

// Counts what it is handed; the state operators run the base class's bookkeeping.
class CountingConsumer final : public ContentConsumer {
 public:
  CountingConsumer(EngineContext& ctx, InitialGraphicsState& start, const ContentScope* scope)
      : ContentConsumer(ctx, start, 0, scope) {}
  bool IsBoxVisible(const FixedRect&, bool) override { return true; }
  void PaintPath(ReplayCursor&, bool, PathPointPosition first, PathPointPosition end, bool,
                 int32_t, int32_t) override {
    for (PathPointPosition at = first; at != end; ++at) ++points;
  }
  void DrawXObject(std::string_view) override { ++objects; }
  void PaintShading(std::string_view) override { ++objects; }
  void ShowText(const uint8_t*, size_t length, TextBoundsRecord&) override { glyphs += length; }
  void ShowTextArray(const PackedTextArray& array, TextBoundsRecord&) override {
    for (const TextArrayElement element : array) glyphs += element.length;
  }
  // Loading fonts is the renderer's cost, not the replay's: Tf only sets the size here.
  void SetFont(Fixed size, std::string_view) override { State().font_size = size; }
  FontCache* GetFontCache() override { return nullptr; }
  Type3FontMaker GetType3FontMaker() override { return nullptr; }
  DocumentColorContext* GetListParameter() override { return State().colors; }

  uint64_t points = 0;
  uint64_t objects = 0;
  uint64_t glyphs = 0;
};

// Replays `list` into a fresh counting consumer; a stored error ends the replay as it ends
// every render of that page. Returns the operators counted.
size_t Replay(EngineContext& ctx, DisplayList& list) {
  DocumentColorContext colors;
  InitialGraphicsState start(ctx, kIdentityMatrix, IntRect{0, 0, 612, 792}, &colors);
  CountingConsumer consumer(ctx, start, &list.Scope());
  TryRun(ctx, [&] { RunContentStream(list, consumer); });
  bench::KeepAlive(consumer.points + consumer.glyphs + consumer.objects);
  return consumer.Position().operator_count;
}

// 100,000 operators as a text-heavy page mixes them, with the repeats such pages have.
std::string GeneratedContent() {
  std::string content;
  for (int i = 0, operators = 0; operators < 100000; ++i, operators += 15) {
    const std::string n = std::to_string(i % 97);
    content += "q 1 0 0 1 " + n + " " + std::to_string(i % 500) + " cm 0." + std::to_string(i % 9) +
               " g 0 0 m 10 " + n + " l 20 5 30 " + n + " 40 0 c h S Q\n";
    content += "BT 1 0 0 1 72 " + std::to_string(700 - i % 600) +
               " Tm [(Line )-250(number )" + n + "] TJ (more text) Tj ET\n";
  }
  return content;
}

std::vector<std::string> CorpusFiles(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".pdf") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

struct Page {
  std::string bytes;
  AccountedPtr<PdfDocument> document;
  ContentScopeHandle scope;
  std::unique_ptr<DisplayList> recorded;
};

void Measure(EngineContext& ctx, const char* what, std::vector<Page>& pages) {
  size_t records = 0;
  const double record = bench::BestSeconds(kRepeats, [&] {
    records = 0;
    for (Page& page : pages) {
      TryRun(ctx, [&] {
        DisplayList list(ctx, page.scope);
        list.RecordAll();
        records += list.Opcodes().Count();
      });
    }
  });
  size_t first_operators = 0;
  const double first = bench::BestSeconds(kRepeats, [&] {
    first_operators = 0;
    for (Page& page : pages) {
      TryRun(ctx, [&] {
        DisplayList list(ctx, page.scope);
        first_operators += Replay(ctx, list);
      });
    }
  });
  for (Page& page : pages) {
    TryRun(ctx, [&] {
      page.recorded = std::make_unique<DisplayList>(ctx, page.scope);
      page.recorded->RecordAll();
    });
  }
  size_t operators = 0;
  const double replay = bench::BestSeconds(kRepeats, [&] {
    operators = 0;
    for (Page& page : pages) {
      if (page.recorded) operators += Replay(ctx, *page.recorded);
    }
  });
  std::printf("%s: %zu records, %zu operators replayed\n", what, records, operators);
  std::printf("  %-44s %14.0f operators/s\n", "recorded (no consumer)", records / record);
  std::printf("  %-44s %14.0f operators/s\n", "first render (replay drives recording)",
              first_operators / first);
  std::printf("  %-44s %14.0f operators/s\n", "replayed from the recorded list", operators / replay);
  bench::PrintRatio("  replay time / recording time", replay, record);
  bench::PrintRatio("  replay time / first-render time", replay, first);
}

}  // namespace

int main(int argc, char** argv) {
  platform::SystemServices services;
  auto ctx_holder = EngineContext::Create(nullptr, services.Get());
  EngineContext& ctx = *ctx_holder;
  // Every corpus document stays open for the whole run: a budget that holds them all keeps
  // cache purging out of the figures.
  ctx.Accountant().SetLimits(LimitsForHostBudget(uint64_t{8} << 30));
  const std::string corpus = argc > 1 ? argv[1] : SCRYVA_SOURCE_DIR "/../shared/corpus/pdfjs";

  std::vector<Page> generated(1);
  generated[0].bytes = bench::FlatePageFile(GeneratedContent());
  TryRun(ctx, [&] {
    generated[0].document = MakeAccounted<PdfDocument>(
        ctx, ctx,
        MakeCounted<MemoryDataSource>(ctx, ctx,
                                      reinterpret_cast<const uint8_t*>(generated[0].bytes.data()),
                                      generated[0].bytes.size()));
    generated[0].scope =
        MakeCounted<PageContentScope>(ctx, GetPageByIndex(*generated[0].document, 0));
  });
  Measure(ctx, "generated page", generated);

  std::vector<Page> pages;
  for (const std::string& name : CorpusFiles(corpus)) {
    Page page;
    std::ifstream file(corpus + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    page.bytes = bytes.str();
    const auto error = TryRun(ctx, [&] {
      page.document = MakeAccounted<PdfDocument>(
          ctx, ctx,
          MakeCounted<MemoryDataSource>(ctx, ctx,
                                        reinterpret_cast<const uint8_t*>(page.bytes.data()),
                                        page.bytes.size()));
      if (!AuthenticateDocument(*page.document, kStandardHandlerName, {})) {
        ThrowRuntimeError(ctx, kUnsupported);
      }
      page.scope = MakeCounted<PageContentScope>(ctx, GetPageByIndex(*page.document, 0));
    });
    if (!error) pages.push_back(std::move(page));
  }
  const std::string what = "corpus first pages (" + std::to_string(pages.size()) + " files)";
  Measure(ctx, what.c_str(), pages);
  return 0;
}
