// The page layout of a continuous view (mode 3, fit width, 240 x 320 with bars as needed) over
// generated 10,000-page documents: one where every page is letter size (inherited from the
// tree's root), and one of mixed sizes and rotations (each page its own box).
//
// Figures, in one run on one document (its page geometry read once before the timing, as a
// view that has shown those pages has it):
// - full relayouts at random pages (ComputeLayout with the load flag);
// - quick-path moves: the view scrolled by a few pixels within the laid-out pages;
// - the reference: reading the exact geometry of the pages each of those layouts shows
//   (ReadPageGeometry: the page found by its index, its boxes and rotation read).
// Each is printed as operations per second, then the two ratios: the reference's time for a
// layout's pages over a relayout's time, and over a move's time (above 1: faster than reading
// the pages' geometry).

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_pdf_file.h"
#include "bench/bench_timer.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"
#include "viewer/document/page_table.h"
#include "viewer/layout/compute_layout.h"
#include "viewer/layout/view_layout.h"

namespace {

using namespace scryva;

constexpr int kPages = 10'000;
constexpr int kLayouts = 2'000;
constexpr int kMoves = 20'000;

// A balanced page tree of ten kids per node. With `mixed`, page i has its own box and
// rotation from a short cycle; otherwise the root's letter box is inherited.
std::string WriteDocument(bool mixed) {
  static const char* const kBoxes[] = {"[0 0 612 792]", "[0 0 595 842]", "[0 0 842 595]",
                                       "[0 0 300 500]", "[0 0 1224 792]"};
  std::vector<std::string> objects(3);
  objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  int next_page = 0;
  const std::function<void(int, int, int)> build = [&](int number, int parent, int count) {
    std::string kids;
    if (count <= 10) {
      for (int i = 0; i < count; ++i, ++next_page) {
        const int page = static_cast<int>(objects.size());
        std::string body = "<< /Type /Page /Parent " + std::to_string(number) + " 0 R";
        if (mixed) {
          body += " /MediaBox " + std::string(kBoxes[next_page % 5]);
          if (next_page % 7 == 3) body += " /Rotate 90";
        }
        objects.push_back(body + " >>");
        kids += std::to_string(page) + " 0 R ";
      }
    } else {
      int per_kid = 1;
      while (per_kid * 10 < count) per_kid *= 10;
      for (int start = 0; start < count; start += per_kid) {
        const int kid = static_cast<int>(objects.size());
        objects.emplace_back();
        kids += std::to_string(kid) + " 0 R ";
        build(kid, number, std::min(per_kid, count - start));
      }
    }
    std::string node = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count);
    node += parent != 0 ? " /Parent " + std::to_string(parent) + " 0 R"
                        : " /MediaBox [0 0 612 792]";
    objects[static_cast<size_t>(number)] = node + " >>";
  };
  build(2, 0, kPages);
  return bench::AssemblePdfObjects(objects);
}

ViewParams ContinuousView(int32_t page) {
  ViewPosition position;
  position.page = page;
  position.window_x = 6;
  position.window_y = 6;
  ViewParams params = MakeViewParams(240, 320, kBarAsNeeded, 13, kBarAsNeeded, 13, position);
  params.layout_mode = kLayoutContinuous;
  params.zoom_mode = kZoomFitWidth;
  return params;
}

void Measure(EngineContext& ctx, const char* name, bool mixed) {
  const std::string bytes = WriteDocument(mixed);
  DataSourceHandle source = MakeCounted<MemoryDataSource>(
      ctx, ctx, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  PdfDocument document(ctx, std::move(source));
  PageTable table(ctx, document, nullptr, true);
  std::mt19937 random(59);
  std::vector<int32_t> pages(kLayouts);
  for (int32_t& page : pages) page = static_cast<int32_t>(random() % kPages);

  // Every page the layouts will show, read once: the timing compares warm work.
  std::vector<std::vector<int32_t>> shown(kLayouts);
  for (int i = 0; i < kLayouts; ++i) {
    PageLayout layout(ctx, ContinuousView(pages[i]), table.PageCount());
    ComputeLayout(table, nullptr, ContinuousView(pages[i]), layout, true);
    for (int32_t p = layout.first_visible_page; p <= layout.last_visible_page; ++p) {
      shown[i].push_back(p);
    }
  }
  size_t shown_pages = 0;
  for (const auto& list : shown) shown_pages += list.size();

  const double layouts = bench::BestSeconds(3, [&] {
    for (int32_t page : pages) {
      PageLayout layout(ctx, ContinuousView(page), table.PageCount());
      ComputeLayout(table, nullptr, ContinuousView(page), layout, true);
      bench::KeepAlive(layout.current_page);
    }
  });
  const double reads = bench::BestSeconds(3, [&] {
    for (const auto& list : shown) {
      for (int32_t page : list) bench::KeepAlive(table.ReadPageGeometry(page));
    }
  });
  ViewLayout view(ctx, ContinuousView(kPages / 2), table.PageCount());
  view.UpdateLayout(table, nullptr, true);
  int quick = 0;
  const double moves = bench::BestSeconds(3, [&] {
    quick = 0;
    for (int i = 0; i < kMoves; ++i) {
      view.params.position.y = (i % 40) << 16;
      view.layout_dirty = true;
      view.params_changed = false;
      const PageSlot* before = view.layout.slots.Data();
      view.UpdateLayout(table, nullptr, false);
      quick += view.layout.slots.Data() == before;
    }
  });

  std::printf("\n%s (%d pages, %zu shown pages over %d layouts, %d of %d moves quick)\n", name,
              kPages, shown_pages, kLayouts, quick, kMoves);
  bench::PrintRate("  full relayouts at random pages", kLayouts, layouts);
  bench::PrintRate("  quick-path moves", kMoves, moves);
  bench::PrintRate("  reference: read the shown pages' geometry", kLayouts, reads);
  bench::PrintRatio("  reference time / relayout time", reads / kLayouts, layouts / kLayouts);
  bench::PrintRatio("  reference time / move time", reads / kLayouts, moves / kMoves);
  std::fflush(stdout);
}

}  // namespace

int main() {
  platform::SystemServices services;
  std::unique_ptr<EngineContext> ctx = EngineContext::Create(nullptr, services.Get());
  std::printf("page layout, mode 3, fit width, 240 x 320 (operations/s; ratios of times)\n");
  const auto error = TryRun(*ctx, [&] {
    Measure(*ctx, "one size", false);
    Measure(*ctx, "mixed sizes and rotations", true);
  });
  if (error) {
    std::printf("failed: %s %d\n", error->domain, error->code);
    return 1;
  }
  return 0;
}
