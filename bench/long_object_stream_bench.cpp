// Reading every object of one long Flate-coded object stream (objects of about 200 bytes;
// 16,384, 32,768 and 65,536 of them, 3 to 13 MB decoded), in two orders: as stored, and
// alternating between the two halves of the stream (a walk that keeps going back to objects
// stored apart, as pages and the resources they share). The reference is the same objects
// written plainly with a cross-reference table under the same limits (ratio), and
// `qpdf --check` of the largest object-stream file, run in the same run.
//
// Each on a fresh context and document (best of two), under the engine's default limits,
// a 1 GB budget and the handheld's budget (11,407,360 bytes). Printed: microseconds, the
// ratio over the plain file, the engine's peak heap bytes; then, per order and limits, the
// growth exponent from the smallest to the largest size and, for the handheld, its ratio
// over the 1 GB figure. `long_object_stream_bench handheld` runs only the handheld's reads
// of the largest stream in stored order (to measure the process's peak memory alone).

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_pdf_file.h"
#include "bench/bench_timer.h"
#include "bench/document_work.h"
#include "bench/growth_figures.h"
#include "pdf/objects/pdf_document.h"

namespace {

using namespace scryva;

constexpr uint64_t kHandheldBudget = 11'407'360;
constexpr int kSizes[] = {16'384, 32'768, 65'536};

// Object 1 the catalog, 2 the page tree, 3 its page; 4 .. count + 3 the items.
std::vector<std::string> MakeObjects(int count) {
  std::vector<std::string> objects(4);
  objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
  objects[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>";
  for (int i = 0; i < count; ++i) {
    std::string body = "<< /Item " + std::to_string(i) + " /Data [";
    for (int k = 0; k < 24; ++k) body += std::to_string((i * 31 + k * 977) % 100000) + " ";
    objects.push_back(body + "] >>");
  }
  return objects;
}

std::vector<int> StoredOrder(int count) {
  std::vector<int> order;
  for (int i = 0; i < count; ++i) order.push_back(4 + i);
  return order;
}

std::vector<int> AlternatingHalves(int count) {
  std::vector<int> order;
  const int half = count / 2;
  for (int i = 0; i < half; ++i) {
    order.push_back(4 + i);
    order.push_back(4 + half + i);
  }
  return order;
}

bench::DocumentWorkFigure ReadAll(const std::string& path, uint64_t budget,
                                  const std::vector<int>& order, int repeats) {
  return bench::TimeDocumentWork(path, repeats, budget, [&](PdfDocument& document) {
    for (const int n : order) bench::KeepAlive(document.GetObject(PdfReference{n, 0}).Value());
  });
}

}  // namespace

int main(int argc, char** argv) {
  const bool handheld_only = argc > 1 && std::strcmp(argv[1], "handheld") == 0;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "scryva_long_object_stream_bench";
  std::filesystem::create_directories(dir);
  const auto write = [&](const std::string& name, const std::string& bytes) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  std::vector<std::string> plain;
  std::vector<std::string> packed;
  for (const int count : kSizes) {
    const std::vector<std::string> objects = MakeObjects(count);
    std::vector<int> all;
    for (int n = 1; n < static_cast<int>(objects.size()); ++n) all.push_back(n);
    plain.push_back(write("plain" + std::to_string(count) + ".pdf", bench::AssemblePdfObjects(objects)));
    packed.push_back(write("packed" + std::to_string(count) + ".pdf",
                           bench::AssembleObjectStreamPdf(objects, all)));
  }
  const struct {
    const char* name;
    std::vector<int> (*order)(int);
  } orders[] = {{"stored order", StoredOrder}, {"alternating halves", AlternatingHalves}};
  const struct {
    const char* name;
    uint64_t budget;
  } limits[] = {{"default", 0}, {"1 GB", uint64_t{1} << 30}, {"handheld", kHandheldBudget}};
  if (handheld_only) {
    for (const auto& order : {orders[0]}) {
      const auto figure = ReadAll(packed.back(), kHandheldBudget, order.order(kSizes[2]), 1);
      std::printf("%s, handheld, %d objects: %.3f s, engine peak %llu KB\n", order.name, kSizes[2],
                  figure.seconds, static_cast<unsigned long long>(figure.peak / 1024));
    }
    std::filesystem::remove_all(dir);
    return 0;
  }
  std::printf("microseconds, best of 2; ratio: over the same objects without an object stream; "
              "peak: the engine's heap bytes in use at most (KB)\n");
  std::printf("%-8s %-20s %-9s %14s %8s %10s\n", "objects", "order", "limits", "us", "ratio",
              "peak KB");
  double seconds[2][3][3] = {};
  for (size_t o = 0; o < 2; ++o) {
    for (size_t l = 0; l < 3; ++l) {
      for (size_t s = 0; s < 3; ++s) {
        const std::vector<int> order = orders[o].order(kSizes[s]);
        const auto reference = ReadAll(plain[s], limits[l].budget, order, 2);
        const auto figure = ReadAll(packed[s], limits[l].budget, order, 2);
        seconds[o][l][s] = figure.seconds;
        std::printf("%-8d %-20s %-9s %14.0f %8.2f %10llu\n", kSizes[s], orders[o].name,
                    limits[l].name, figure.seconds * 1e6, figure.seconds / reference.seconds,
                    static_cast<unsigned long long>(figure.peak / 1024));
        std::fflush(stdout);
      }
    }
  }
  std::printf("\ngrowth exponent from %d to %d objects (1 is linear)\n", kSizes[0], kSizes[2]);
  for (size_t o = 0; o < 2; ++o) {
    for (size_t l = 0; l < 3; ++l) {
      std::printf("%-20s %-9s %6.2f\n", orders[o].name, limits[l].name,
                  bench::GrowthExponent(kSizes[0], seconds[o][l][0], kSizes[2], seconds[o][l][2]));
    }
    std::printf("%-20s handheld over 1 GB at %d objects: %.2f\n", orders[o].name, kSizes[2],
                seconds[o][2][2] / seconds[o][1][2]);
  }
  const double qpdf = bench::CommandSeconds("qpdf --check '" + packed.back() + "'");
  std::printf("\nqpdf --check of the %d-object stream: %.0f us; ours (stored order, default) "
              "over it: %.2f\n", kSizes[2], qpdf * 1e6, qpdf > 0 ? seconds[0][0][2] / qpdf : 0.0);
  std::filesystem::remove_all(dir);
  return 0;
}
