// Documents whose objects lie in one large object stream: a page tree of 2,000 pages (ten
// kids a node) with its catalog, nodes and page dictionaries in one Flate-coded object stream,
// the content streams in the file. The stream is padded with filler dictionaries so that it
// decodes to about 12 MB, with the page objects before the filler ("pages first") or after it
// ("pages last"); an unpadded stream (about 0.3 MB decoded) and the same objects written
// plainly with a cross-reference table are the references.
//
// In-process figures, each on a fresh engine context and document (cold caches, warm system
// file cache), best of three: opening and resolving the last page (walking the tree down its
// last kids), and every page by index with its boxes (the viewer's page lookup). Each under
// the engine's default limits and under a handheld's budget (10 MB plus three 240 x 320
// screens of 32-bit pixels); "failed" where the document could not be read. The ratio divides
// by the plain file's figure under the same limits; the peak is the engine accountant's.

#include <algorithm>
#include <cstdint>
#include <cstdio>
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
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/memory_limits.h"
#include "runtime/try_frame.h"

namespace {

using namespace scryva;

constexpr int kPages = 2'000;
constexpr int kFanOut = 10;
constexpr size_t kPaddedBytes = size_t{12} << 20;
constexpr uint64_t kHandheldBudget = 10'485'760 + 3 * 240 * 320 * 4;

struct Layout {
  std::vector<std::string> objects;
  // The catalog, the page tree's nodes and the pages, in tree order.
  std::vector<int> tree;
  std::vector<int> filler;
};

Layout MakeObjects(size_t padding) {
  Layout layout;
  layout.objects.resize(3);
  layout.objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  layout.tree = {1, 2};
  const std::function<void(int, int, int, int)> build = [&](int number, int parent, int first,
                                                           int count) {
    std::string kids;
    if (count <= kFanOut) {
      for (int i = 0; i < count; ++i) {
        const int page = static_cast<int>(layout.objects.size());
        layout.objects.push_back("<< /Type /Page /Parent " + std::to_string(number) +
                                 " 0 R /Contents " + std::to_string(page + 1) + " 0 R >>");
        layout.tree.push_back(page);
        const std::string data = "BT (page " + std::to_string(first + i) + ") Tj ET";
        layout.objects.push_back("<< /Length " + std::to_string(data.size()) + " >>\nstream\n" +
                                 data + "\nendstream");
        kids += std::to_string(page) + " 0 R ";
      }
    } else {
      int per_kid = 1;
      while (per_kid * kFanOut < count) per_kid *= kFanOut;
      for (int start = 0; start < count; start += per_kid) {
        const int kid = static_cast<int>(layout.objects.size());
        layout.objects.emplace_back();
        layout.tree.push_back(kid);
        kids += std::to_string(kid) + " 0 R ";
        build(kid, number, first + start, std::min(per_kid, count - start));
      }
    }
    std::string node = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count);
    node += parent != 0 ? " /Parent " + std::to_string(parent) + " 0 R" : " /MediaBox [0 0 612 792]";
    layout.objects[static_cast<size_t>(number)] = node + " >>";
  };
  build(2, 0, 0, kPages);
  // Filler dictionaries of about 1 KB that nothing refers to.
  for (size_t written = 0; written < padding;) {
    const int number = static_cast<int>(layout.objects.size());
    std::string body = "<< /Filler " + std::to_string(number) + " /Data [";
    for (int i = 0; i < 120; ++i) body += std::to_string((number * 7 + i * 13) % 100000) + " ";
    body += "] >>";
    written += body.size() + 12;
    layout.objects.push_back(body);
    layout.filler.push_back(number);
  }
  return layout;
}

using Figure = bench::DocumentWorkFigure;

void OpenAndResolveLastPage(PdfDocument& document) {
  PdfObject node = document.GetCatalog().GetDictionary("Pages");
  while (node.GetName("Type").NameText() != "Page") {
    const PdfObject kids = node.GetArray("Kids");
    node = kids.DictionaryAt(static_cast<int64_t>(kids.Count()) - 1);
  }
  bench::KeepAlive(node.Value());
}

void EveryPageByIndex(PdfDocument& document) {
  for (int32_t i = 0; i < kPages; ++i) {
    FixedRect box;
    int32_t rotation = 0;
    ReadPageBoxes(document.Context(), GetPageByIndex(document, i), box, rotation);
    bench::KeepAlive(box);
  }
}

void PrintRow(const char* file, const char* what, const char* limits, const Figure& figure,
              double reference) {
  std::printf("%-26s %-22s %-9s", file, what, limits);
  if (figure.seconds < 0) {
    std::printf(" %12s %8s", "failed", "");
  } else if (reference > 0) {
    std::printf(" %12.1f %8.2f", figure.seconds * 1e6, figure.seconds / reference);
  } else {
    std::printf(" %12.1f %8s", figure.seconds * 1e6, "-");
  }
  std::printf(" %10llu\n", static_cast<unsigned long long>(figure.peak / 1024));
  std::fflush(stdout);
}

}  // namespace

int main() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "scryva_object_stream_bench";
  std::filesystem::create_directories(dir);
  const auto write = [&](const std::string& name, const std::string& bytes) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  const Layout small = MakeObjects(0);
  const Layout padded = MakeObjects(kPaddedBytes);
  std::vector<int> pages_last = padded.filler;
  pages_last.insert(pages_last.end(), padded.tree.begin(), padded.tree.end());
  std::vector<int> pages_first = padded.tree;
  pages_first.insert(pages_first.end(), padded.filler.begin(), padded.filler.end());
  const struct {
    const char* name;
    std::string path;
  } files[] = {
      {"plain (reference)", write("plain.pdf", bench::AssemblePdfObjects(small.objects))},
      {"object stream, 0.3 MB", write("small.pdf", bench::AssembleObjectStreamPdf(small.objects, small.tree))},
      {"12 MB, pages first", write("first.pdf", bench::AssembleObjectStreamPdf(padded.objects, pages_first))},
      {"12 MB, pages last", write("last.pdf", bench::AssembleObjectStreamPdf(padded.objects, pages_last))},
  };
  const struct {
    const char* name;
    void (*work)(PdfDocument&);
  } works[] = {{"open + last page", OpenAndResolveLastPage},
               {"every page by index", EveryPageByIndex}};
  const struct {
    const char* name;
    uint64_t budget;
  } limits[] = {{"default", 0}, {"handheld", kHandheldBudget}};
  std::printf("%d pages; microseconds, best of 3; ratio: over the plain file's figure; peak: "
              "the engine's heap bytes in use at most (KB)\n", kPages);
  std::printf("%-26s %-22s %-9s %12s %8s %10s\n", "file", "work", "limits", "us", "ratio", "peak KB");
  for (const auto& work : works) {
    for (const auto& limit : limits) {
      const auto measure = [&](const std::string& path) {
        return bench::TimeDocumentWork(path, 3, limit.budget, work.work);
      };
      const Figure reference = measure(files[0].path);
      for (const auto& file : files) {
        const Figure figure = &file == files ? reference : measure(file.path);
        PrintRow(file.name, work.name, limit.name, figure, reference.seconds);
      }
    }
  }
  std::filesystem::remove_all(dir);
  return 0;
}
