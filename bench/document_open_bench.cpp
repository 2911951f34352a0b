// Opening a document and resolving its last page object (walking the page tree down its last
// kids), for generated files as written (classic cross-reference table), with a
// cross-reference stream and object streams (qpdf --object-streams=generate), and linearized
// (qpdf --linearize); qpdf leaves the content streams uncompressed.
//
// First, 2,000 pages whose content streams are padded so that the file grows from about
// 0.5 MB to 10 MB and 100 MB: the time must not grow with the file's size, since opening
// reads the header, the end of the file and the sections and objects on the way only.
// Then 2,000, 20,000 and 200,000 pages: with a table the entry of any object is read where
// it lies; a cross-reference stream is Flate data, which can only be read from its start, so
// reaching the last page's entry inflates the stream up to it and grows with the number of
// objects (not with the file's size).
//
// In-process figures use a fresh engine context per run (cold engine caches, warm system
// file cache); growth divides by the first figure of the same kind in the same table.
// Process figures compare `scryva-tool object FILE N` with `qpdf --show-object=N FILE` (qpdf is
// the reference; it reads every cross-reference entry when it opens a file).

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timer.h"
#include "pdf/io/file_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"

namespace {

using namespace scryva;

// A page tree of fan-out 10 down to the pages, each page with a small content stream.
class PageTreeWriter {
 public:
  PageTreeWriter(int pages, size_t padding) : padding_(padding) {
    objects_[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    next_ = 3;
    Build(2, 0, 0, pages);
  }

  void WriteTo(const std::string& path) const {
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<uint64_t> offsets(objects_.size() + 1, 0);
    for (const auto& [number, body] : objects_) {
      offsets[static_cast<size_t>(number)] = out.size();
      out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    const uint64_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size()) + "\n0000000000 65535 f \n";
    char line[32];
    for (size_t n = 1; n < offsets.size(); ++n) {
      std::snprintf(line, sizeof line, "%010llu 00000 n \n",
                    static_cast<unsigned long long>(offsets[n]));
      out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size()) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
  }

 private:
  void Build(int number, int parent, int first, int end) {
    std::string kids;
    if (end - first <= 10) {
      for (int i = first; i < end; ++i) {
        const int page = next_++;
        const int contents = next_++;
        std::string data = "BT /F1 12 Tf 72 720 Td (page " + std::to_string(i + 1) + ") Tj ET";
        if (padding_ > 0) {
          // A comment line of pseudo-random hex digits, which no compression shrinks much.
          data += "\n%";
          for (size_t k = 0; k < padding_; ++k) {
            seed_ = seed_ * 6364136223846793005ull + 1442695040888963407ull;
            data += "0123456789abcdef"[seed_ >> 60];
          }
        }
        objects_[page] = "<< /Type /Page /Parent " + std::to_string(number) +
                         " 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(contents) +
                         " 0 R >>";
        objects_[contents] = "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" +
                             data + "\nendstream";
        kids += std::to_string(page) + " 0 R ";
      }
    } else {
      const int step = (end - first + 9) / 10;
      for (int start = first; start < end; start += step) {
        const int kid = next_++;
        Build(kid, number, start, std::min(end, start + step));
        kids += std::to_string(kid) + " 0 R ";
      }
    }
    objects_[number] = "<< /Type /Pages " +
                       (parent != 0 ? "/Parent " + std::to_string(parent) + " 0 R " : std::string()) +
                       "/Kids [" + kids + "] /Count " + std::to_string(end - first) + " >>";
  }

  std::map<int, std::string> objects_;
  int next_ = 3;
  size_t padding_;
  uint64_t seed_ = 1;
};

// Opens the file, walks the page tree down its last kids to the last page, and answers that
// page's object number (-1 on an error).
int OpenAndResolveLastPage(const std::string& path, bool walk) {
  platform::SystemServices services;
  std::unique_ptr<EngineContext> ctx = EngineContext::Create(nullptr, services.Get());
  int number = -1;
  const auto error = TryRun(*ctx, [&] {
    PdfDocument document(*ctx, MakeCounted<FileDataSource>(
                                   *ctx, *ctx, std::u16string(path.begin(), path.end())));
    if (!walk) {
      number = 0;
      return;
    }
    PdfObject node = document.GetCatalog().GetDictionary("Pages");
    for (;;) {
      const PdfObject kids = node.GetArray("Kids");
      const PdfObject last = kids.AtUnresolved(static_cast<int64_t>(kids.Count()) - 1);
      const PdfReference reference = *last.Value().payload.reference;
      node = document.GetObject(reference);
      if (node.GetName("Type").NameText() == "Page") {
        number = reference.number;
        return;
      }
    }
  });
  return error ? -1 : number;
}

double ProcessSeconds(const std::string& command, int repeats) {
  return bench::BestSeconds(repeats, [&] {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    bench::KeepAlive(status);
  });
}

std::string ToolPath() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (self.parent_path().parent_path() / "tools" / "scryva-tool").string();
}

struct Kind {
  const char* name;
  const char* qpdf_options;  // null: the file as written
};
constexpr Kind kKinds[] = {
    {"table", nullptr},
    {"xref stream + object streams", "--object-streams=generate --compress-streams=n"},
    {"linearized", "--linearize --compress-streams=n"}};

struct Bench {
  std::string dir;
  std::string tool;
  bool have_qpdf = false;
  bool have_tool = false;

  void Header(const char* title) const {
    std::printf("\n%s\n%-30s %8s %9s %11s %11s %9s %9s", title, "file", "pages", "MB", "open us",
                "+last us", "growth", "objects");
    if (have_qpdf && have_tool) std::printf(" %10s %10s %7s", "tool ms", "qpdf ms", "ratio");
    std::printf("\n");
  }

  // One row per kind of file made from a page tree of `pages` pages padded by `padding`.
  void Rows(int pages, size_t padding, std::map<std::string, double>& base) const {
    const std::string stem = dir + "/p" + std::to_string(pages) + "-" + std::to_string(padding);
    const std::string written = stem + ".pdf";
    PageTreeWriter(pages, padding).WriteTo(written);
    for (const Kind& kind : kKinds) {
      std::string path = written;
      if (kind.qpdf_options != nullptr) {
        if (!have_qpdf) continue;
        path = stem + "-" + std::to_string(&kind - kKinds) + ".pdf";
        if (std::system(("qpdf " + std::string(kind.qpdf_options) + " " + written + " " + path)
                            .c_str()) != 0) {
          continue;
        }
      }
      const int last = OpenAndResolveLastPage(path, true);
      if (last < 0) {
        std::printf("%-30s %8d: failed to open\n", kind.name, pages);
        continue;
      }
      const int repeats = pages >= 200'000 ? 5 : 20;
      const double open = bench::BestSeconds(repeats, [&] { OpenAndResolveLastPage(path, false); });
      const double resolve = bench::BestSeconds(repeats, [&] { OpenAndResolveLastPage(path, true); });
      if (base.count(kind.name) == 0) base[kind.name] = resolve;
      const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
      std::printf("%-30s %8d %9.2f %11.1f %11.1f %8.2fx %9d", kind.name, pages, megabytes,
                  open * 1e6, resolve * 1e6, resolve / base[kind.name], last);
      if (have_qpdf && have_tool) {
        const std::string n = std::to_string(last);
        const double ours = ProcessSeconds(tool + " object " + path + " " + n, 5);
        const double theirs = ProcessSeconds("qpdf --show-object=" + n + " " + path, 5);
        std::printf(" %10.2f %10.2f %7.3f", ours * 1e3, theirs * 1e3, ours / theirs);
      }
      std::printf("\n");
      if (path != written) std::filesystem::remove(path);
    }
    std::filesystem::remove(written);
  }
};

}  // namespace

int main() {
  char pattern[] = "/tmp/scryva-open-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  Bench bench;
  bench.dir = pattern;
  bench.have_qpdf = std::system("qpdf --version >/dev/null 2>&1") == 0;
  bench.tool = ToolPath();
  bench.have_tool = std::filesystem::exists(bench.tool);

  std::map<std::string, double> by_size;
  bench.Header("2,000 pages, content streams padded: the file's size grows");
  for (const size_t padding : {size_t{0}, size_t{5'000}, size_t{50'000}}) {
    bench.Rows(2'000, padding, by_size);
  }
  std::map<std::string, double> by_pages;
  bench.Header("2,000 to 200,000 pages: the number of objects grows");
  for (const int pages : {2'000, 20'000, 200'000}) bench.Rows(pages, 0, by_pages);
  std::printf("\ngrowth: open + last page over the first row of the same kind in the table; "
              "objects: the last page's object number; ratio: scryva-tool / qpdf (process "
              "times)\n");
  std::filesystem::remove_all(bench.dir);
  return 0;
}
