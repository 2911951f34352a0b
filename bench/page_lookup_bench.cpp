// Finding every page of a 10,000-page document by its index, as the viewer does: the page
// tree is walked from the root for every page. Two generated files: one Pages node whose Kids
// hold all 10,000 pages (flat), and a balanced tree of ten kids per node (four levels).
//
// Process figures: `scryva-tool pages FILE` (each page by index, its boxes and rotation)
// beside `mutool pages FILE` (the reference; it lists the same pages with their boxes), best
// of three runs each; pages per second and the time ratio scryva-tool / mutool.
//
// In-process figures, each on a fresh document (cold object cache): every page by index with
// its boxes, under the engine's default cache budget and under a budget of 1 GB (which holds
// every object of the file: the difference is the cost of loading the kids again once the
// cache has let them go); every page's index from its reference; and, for comparison, one walk
// of the whole tree that collects every page reference in order (what a page table filled
// once would cost).
//
// The flat tree's walks are quadratic (page n resolves the n kids before it), so its figures
// are single runs; the others are the best of three.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_pdf_file.h"
#include "bench/bench_timer.h"
#include "bench/document_work.h"
#include "document/page_boxes.h"
#include "document/page_tree.h"
#include "pdf/io/file_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/value_checks.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/memory_limits.h"
#include "runtime/try_frame.h"

namespace {

using namespace scryva;

constexpr int kPages = 10'000;

// A catalog, a page tree with at most `fan_out` kids per node, and the pages (each with a
// small content stream); the MediaBox sits on the root and is inherited.
std::string WriteDocument(int fan_out) {
  std::vector<std::string> objects(3);
  objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  const std::function<void(int, int, int, int)> build = [&](int number, int parent, int first,
                                                           int count) {
    std::string kids;
    if (count <= fan_out) {
      for (int i = 0; i < count; ++i) {
        const int page = static_cast<int>(objects.size());
        objects.push_back("<< /Type /Page /Parent " + std::to_string(number) + " 0 R /Contents " +
                          std::to_string(page + 1) + " 0 R >>");
        const std::string data = "BT (page " + std::to_string(first + i) + ") Tj ET";
        objects.push_back("<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
                          "\nendstream");
        kids += std::to_string(page) + " 0 R ";
      }
    } else {
      int per_kid = 1;
      while (per_kid * fan_out < count) per_kid *= fan_out;
      for (int start = 0; start < count; start += per_kid) {
        const int kid = static_cast<int>(objects.size());
        objects.emplace_back();
        kids += std::to_string(kid) + " 0 R ";
        build(kid, number, first + start, std::min(per_kid, count - start));
      }
    }
    std::string node = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count);
    if (parent != 0) node += " /Parent " + std::to_string(parent) + " 0 R";
    if (parent == 0) node += " /MediaBox [0 0 612 792]";
    objects[static_cast<size_t>(number)] = node + " >>";
  };
  build(2, 0, 0, kPages);
  return bench::AssemblePdfObjects(objects);
}

std::string ToolPath() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (self.parent_path().parent_path() / "tools" / "scryva-tool").string();
}

double ProcessSeconds(const std::string& command, int repeats) {
  return bench::BestSeconds(repeats, [&] {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    bench::KeepAlive(status);
  });
}

// Best of `repeats` runs of `work` on a fresh document, with the default limits or a cache
// budget of `cache_budget` bytes; -1 when it raised an error.
double InProcessSeconds(const std::string& path, int repeats, uint64_t cache_budget,
                        const std::function<void(PdfDocument&)>& work) {
  return bench::TimeDocumentWork(path, repeats, cache_budget, work).seconds;
}

void CollectPages(const PdfObject& node, std::vector<ObjectRef>& pages) {
  const PdfObject kids = node.Get("Kids").AsArray();
  for (size_t i = 0; i < kids.Count(); ++i) {
    const PdfObject unresolved = kids.AtUnresolved(static_cast<int64_t>(i));
    const PdfObject kid = ResolveReference(unresolved).AsDictionary();
    switch (ClassifyPageNode(kid)) {
      case PageNodeKind::kIntermediate:
        CollectPages(kid, pages);
        break;
      case PageNodeKind::kLeaf:
        pages.push_back(ValueAsReference(node.Context(), unresolved.Value()));
        break;
      case PageNodeKind::kOther:
        break;
    }
  }
}

void PrintRate(const char* what, double seconds) {
  if (seconds < 0) {
    std::printf("%-44s %14s\n", what, "failed");
  } else {
    bench::PrintRate(what, kPages, seconds);
  }
  std::fflush(stdout);
}

void EveryPageByIndex(PdfDocument& document) {
  for (int32_t i = 0; i < kPages; ++i) {
    FixedRect box;
    int32_t rotation = 0;
    ReadPageBoxes(document.Context(), GetPageByIndex(document, i), box, rotation);
    bench::KeepAlive(box);
  }
}

}  // namespace

int main() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "scryva_page_lookup";
  std::filesystem::create_directories(dir);
  const std::string tool = ToolPath();
  const bool have_tool = std::filesystem::exists(tool);
  const bool have_mutool = std::system("mutool -v >/dev/null 2>&1") == 0;
  std::printf("page lookup of %d pages (pages/s; ratio: time of scryva-tool / time of mutool)\n",
              kPages);
  const struct {
    const char* name;
    int fan_out;
  } trees[] = {{"balanced (10 kids)", 10}, {"flat", kPages}};
  for (const auto& tree : trees) {
    const std::string path = (dir / (std::string("tree_") + std::to_string(tree.fan_out) + ".pdf")).string();
    {
      std::ofstream file(path, std::ios::binary);
      file << WriteDocument(tree.fan_out);
    }
    std::printf("\n%s tree\n", tree.name);
    std::fflush(stdout);
    const int repeats = tree.fan_out == kPages ? 1 : 3;
    PrintRate("  in process: page by index + boxes", InProcessSeconds(path, repeats, 0, EveryPageByIndex));
    PrintRate("  the same, cache budget 1 GB",
              InProcessSeconds(path, repeats, uint64_t{1} << 30, EveryPageByIndex));
    PrintRate("  in process: index from reference",
              InProcessSeconds(path, repeats, 0, [](PdfDocument& d) {
                std::vector<ObjectRef> pages;
                CollectPages(d.GetCatalog().GetDictionary("Pages"), pages);
                for (const ObjectRef& page : pages) bench::KeepAlive(PageIndexFromRef(d, page));
              }));
    PrintRate("  in process: one walk collecting all pages",
              InProcessSeconds(path, 3, 0, [](PdfDocument& d) {
                std::vector<ObjectRef> pages;
                CollectPages(d.GetCatalog().GetDictionary("Pages"), pages);
                bench::KeepAlive(pages.size());
              }));
    if (!have_tool) continue;
    const double ours = ProcessSeconds("'" + tool + "' pages '" + path + "'", repeats);
    bench::PrintRate("  scryva-tool pages", kPages, ours);
    if (!have_mutool) continue;
    const double reference = ProcessSeconds("mutool pages '" + path + "'", 3);
    bench::PrintRate("  mutool pages", kPages, reference);
    bench::PrintRatio("  ratio scryva-tool / mutool", ours, reference);
    std::fflush(stdout);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
