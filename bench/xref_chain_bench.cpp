// Cross-reference lookups where a file has many sections or many subsections: every object of
// the file is looked up and loaded (as `check` does).
//
// "updates": a one-page file followed by 1,000, 3,000 and 10,000 incremental updates, each
// adding one object in a section of its own; the reference is the same objects listed in one
// section. "descending": one table of 25,000, 50,000 and 100,000 one-entry subsections
// written from the highest number down; the reference is the same table in ascending order.
// `qpdf --check` of the largest file of each kind runs in the same run.
//
// Each on a fresh context and document (best of two), under the engine's default limits, a
// 1 GB budget and the handheld's budget (11,407,360 bytes). Printed: microseconds, the ratio
// over the reference file and that ratio per byte of the files, the engine's peak heap bytes; then the growth exponent from the
// smallest to the largest size and the handheld's ratio over the 1 GB figure.
// `xref_chain_bench handheld` runs only the handheld's lookups of the largest files (to
// measure the process's peak memory alone).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_timer.h"
#include "bench/document_work.h"
#include "bench/growth_figures.h"
#include "pdf/objects/pdf_document.h"

namespace {

using namespace scryva;

constexpr uint64_t kHandheldBudget = 11'407'360;

std::string Entry(size_t offset, const char* kind = "n") {
  char line[24];
  std::snprintf(line, sizeof line, "%010zu %05d %s \n", offset, kind[0] == 'f' ? 65535 : 0, kind);
  return line;
}

const char* const kBase[] = {"<< /Type /Catalog /Pages 2 0 R >>",
                             "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"};

// A file's header and its objects, numbered from 1 in the order put, with their offsets.
struct ObjectsWriter {
  std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets = {0};

  void Put(const std::string& body) {
    offsets.push_back(out.size());
    out += std::to_string(offsets.size() - 1) + " 0 obj\n" + body + "\nendobj\n";
  }
};

// The one-page file and `updates` objects after it: each in an update of its own, or all
// in the first section.
std::string UpdatesFile(int updates, bool one_section) {
  ObjectsWriter file;
  std::string& out = file.out;
  std::vector<size_t>& offsets = file.offsets;
  const auto put = [&](const std::string& body) { file.Put(body); };
  for (const char* body : kBase) put(body);
  if (one_section) {
    for (int i = 0; i < updates; ++i) put("(update " + std::to_string(i) + ")");
  }
  size_t xref = out.size();
  out += "xref\n0 " + std::to_string(offsets.size()) + "\n" + Entry(0, "f");
  for (size_t n = 1; n < offsets.size(); ++n) out += Entry(offsets[n]);
  out += "trailer\n<< /Size " + std::to_string(offsets.size()) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  if (one_section) return out;
  for (int i = 0; i < updates; ++i) {
    put("(update " + std::to_string(i) + ")");
    const size_t n = offsets.size() - 1;
    const size_t prev = xref;
    xref = out.size();
    out += "xref\n" + std::to_string(n) + " 1\n" + Entry(offsets[n]) + "trailer\n<< /Size " +
           std::to_string(n + 1) + " /Root 1 0 R /Prev " + std::to_string(prev) +
           " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  }
  return out;
}

// The one-page file and `count` more objects, in one table of one-entry subsections.
std::string SubsectionsFile(int count, bool descending) {
  ObjectsWriter file;
  std::string& out = file.out;
  std::vector<size_t>& offsets = file.offsets;
  const auto put = [&](const std::string& body) { file.Put(body); };
  for (const char* body : kBase) put(body);
  for (int i = 0; i < count; ++i) put("(object " + std::to_string(i) + ")");
  const size_t xref = out.size();
  out += "xref\n";
  for (size_t k = 0; k < offsets.size(); ++k) {
    const size_t n = descending ? offsets.size() - 1 - k : k;
    out += std::to_string(n) + " 1\n" + (n == 0 ? Entry(0, "f") : Entry(offsets[n]));
  }
  out += "trailer\n<< /Size " + std::to_string(offsets.size()) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

bench::DocumentWorkFigure CheckAll(const std::string& path, uint64_t budget, int objects) {
  return bench::TimeDocumentWork(path, 2, budget, [&](PdfDocument& document) {
    document.LoadWholeChain();
    for (int n = 1; n <= objects; ++n) {
      if (document.FindXRefEntry(n).kind != XRefEntryKind::kInUse) continue;
      bench::KeepAlive(document.GetObject(PdfReference{n, 0}).Value());
    }
  });
}

struct Kind {
  const char* name;
  int sizes[3];
  std::string (*file)(int, bool);
};

}  // namespace

int main(int argc, char** argv) {
  const bool handheld_only = argc > 1 && std::strcmp(argv[1], "handheld") == 0;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "scryva_xref_chain_bench";
  std::filesystem::create_directories(dir);
  const auto write = [&](const std::string& name, const std::string& bytes) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  const Kind kinds[] = {{"updates", {1'000, 3'000, 10'000}, UpdatesFile},
                        {"descending", {25'000, 50'000, 100'000}, SubsectionsFile}};
  const struct {
    const char* name;
    uint64_t budget;
  } limits[] = {{"default", 0}, {"1 GB", uint64_t{1} << 30}, {"handheld", kHandheldBudget}};
  // `xref_chain_bench once KIND SIZE BUDGET [reference]`: one pass over one file, to profile.
  if (argc >= 5 && std::strcmp(argv[1], "once") == 0) {
    const bool reference = argc > 5;
    for (const Kind& kind : kinds) {
      if (std::strcmp(kind.name, argv[2]) != 0) continue;
      const int size = std::atoi(argv[3]);
      const std::string path = write("once.pdf", kind.file(size, reference));
      const auto figure = CheckAll(path, std::strtoull(argv[4], nullptr, 10), size + 3);
      std::printf("%s %d: %.0f us\n", kind.name, size, figure.seconds * 1e6);
    }
    std::filesystem::remove_all(dir);
    return 0;
  }
  if (handheld_only) {
    for (const Kind& kind : kinds) {
      const int size = kind.sizes[2];
      const std::string path = write("measured.pdf", kind.file(size, false));
      const auto figure = CheckAll(path, kHandheldBudget, size + 3);
      std::printf("%s, handheld, %d: %.3f s, engine peak %llu KB\n", kind.name, size,
                  figure.seconds, static_cast<unsigned long long>(figure.peak / 1024));
    }
    std::filesystem::remove_all(dir);
    return 0;
  }
  std::printf("microseconds, best of 2; ratio: over the same objects in one section (updates) "
              "or in ascending subsections (descending); per byte: that ratio over the ratio of "
              "the files' sizes (a chain of updates also holds a trailer and a section header "
              "for each, which one section does not); peak: the engine's heap bytes in use at "
              "most (KB)\n");
  std::printf("%-11s %8s %-9s %14s %8s %8s %10s\n", "file", "size", "limits", "us", "ratio",
              "per byte", "peak KB");
  for (const Kind& kind : kinds) {
    double seconds[3][3] = {};
    double reference_seconds[3][3] = {};
    std::string largest;
    for (size_t s = 0; s < 3; ++s) {
      const int size = kind.sizes[s];
      const std::string measured_bytes = kind.file(size, false);
      const std::string reference_bytes = kind.file(size, true);
      const std::string measured = write(kind.name + std::to_string(size) + ".pdf", measured_bytes);
      const std::string reference = write("reference.pdf", reference_bytes);
      const double bytes_ratio = static_cast<double>(measured_bytes.size()) / reference_bytes.size();
      largest = measured;
      for (size_t l = 0; l < 3; ++l) {
        const auto base = CheckAll(reference, limits[l].budget, size + 3);
        const auto figure = CheckAll(measured, limits[l].budget, size + 3);
        seconds[l][s] = figure.seconds;
        reference_seconds[l][s] = base.seconds;
        const double ratio = figure.seconds / base.seconds;
        std::printf("%-11s %8d %-9s %14.0f %8.2f %8.2f %10llu\n", kind.name, size, limits[l].name,
                    figure.seconds * 1e6, ratio, ratio / bytes_ratio,
                    static_cast<unsigned long long>(figure.peak / 1024));
        std::fflush(stdout);
      }
    }
    for (size_t l = 0; l < 3; ++l) {
      // The reference's own exponent shows what the machine adds as the data outgrow its
      // caches: a chain that costs the same per object grows alike.
      std::printf("%-11s growth exponent %d to %d, %-9s %6.2f (reference %.2f)\n", kind.name,
                  kind.sizes[0], kind.sizes[2], limits[l].name,
                  bench::GrowthExponent(kind.sizes[0], seconds[l][0], kind.sizes[2], seconds[l][2]),
                  bench::GrowthExponent(kind.sizes[0], reference_seconds[l][0], kind.sizes[2],
                                        reference_seconds[l][2]));
    }
    std::printf("%-11s handheld over 1 GB at %d: %.2f\n", kind.name, kind.sizes[2],
                seconds[2][2] / seconds[1][2]);
    const double qpdf = bench::CommandSeconds("qpdf --check '" + largest + "'");
    std::printf("%-11s qpdf --check at %d: %.0f us; ours (default) over it: %.2f\n\n", kind.name,
                kind.sizes[2], qpdf * 1e6, qpdf > 0 ? seconds[0][2] / qpdf : 0.0);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
