// Decode time of the largest JBIG2 and CCITT images of the shared corpus, beside pdfimages
// (poppler-utils) extracting the same image from the same file.
//
// Usage: bilevel_decode_bench [CORPUS_DIR]   (default: ../shared/corpus beside the project)
// Needs qpdf (to take the raw stream out of the file), pdfimages and python3.

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_timer.h"
#include "pdf/filters/ccitt_fax_decoder.h"
#include "pdf/filters/jbig2/jbig2_decoder.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"
#include "scryva_build_paths.h"

namespace {

using scryva::EngineContext;

std::string Run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

std::vector<uint8_t> RawStream(const std::string& pdf, const std::string& object) {
  const std::string data =
      Run("qpdf --show-object=" + object + " --raw-stream-data '" + pdf + "' 2>/dev/null");
  return std::vector<uint8_t>(data.begin(), data.end());
}

struct Candidate {
  std::string file;
  std::vector<std::string> fields;  // the listing script's columns
  std::vector<uint8_t> data;
};

class VectorInput final : public scryva::CcittFaxInput {
 public:
  explicit VectorInput(const std::vector<uint8_t>& data) : data_(data) {}
  std::span<const uint8_t> NextCodedBytes() override {
    const size_t n = std::min<size_t>(4096, data_.size() - at_);
    std::span<const uint8_t> out(data_.data() + at_, n);
    at_ += n;
    return out;
  }

 private:
  const std::vector<uint8_t>& data_;
  size_t at_ = 0;
};

// One full decode; false when the engine refuses the stream.
bool Decode(EngineContext& ctx, const Candidate& c, size_t* bytes_out) {
  bool ok = false;
  scryva::TryRun(ctx, [&] {
    if (c.fields[1] == "JBIG2Decode") {
      scryva::Jbig2Decoder decoder(ctx, {}, c.data);
      decoder.DecodePage();
      *bytes_out = decoder.Page().ByteSize();
    } else {
      scryva::CcittFaxParameters p;
      p.k = std::atoi(c.fields[5].c_str());
      p.columns = std::atoi(c.fields[6].c_str());
      p.rows = std::atoi(c.fields[7].c_str());
      p.end_of_line = c.fields[8] == "1";
      p.encoded_byte_align = c.fields[9] == "1";
      p.end_of_block = c.fields[10] == "1";
      p.black_is_1 = c.fields[11] == "1";
      p.damaged_rows_before_error = std::atoi(c.fields[12].c_str());
      VectorInput input(c.data);
      scryva::CcittFaxDecoder decoder(ctx, p, input);
      std::vector<uint8_t> block(4096);
      size_t total = 0;
      while (size_t n = decoder.Decode(block)) total += n;
      *bytes_out = total;
    }
    ok = true;
  });
  return ok;
}

// The page pdfimages lists the object on.
std::string PageOf(const std::string& pdf, const std::string& object) {
  std::istringstream lines(Run("pdfimages -q -list '" + pdf + "' 2>/dev/null"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream f(line);
    std::string page, num, type, w, h, color, comp, bpc, enc, interp, obj;
    if (f >> page >> num >> type >> w >> h >> color >> comp >> bpc >> enc >> interp >> obj &&
        obj == object) {
      return page;
    }
  }
  return "";
}

double PdfimagesSeconds(const std::string& pdf, const std::string& page, int repeats) {
  char pattern[] = "/tmp/scryva-bench-XXXXXX";
  const std::string out = mkdtemp(pattern);
  const std::string command = "pdfimages -q -f " + page + " -l " + page + " '" + pdf + "' " +
                              out + "/img >/dev/null 2>&1";
  const double seconds = scryva::bench::BestSeconds(repeats, [&] { std::system(command.c_str()); });
  std::system(("rm -rf " + out).c_str());
  return seconds;
}

// jbig2dec decoding the same raw stream: a decoder-only reference for JBIG2.
double Jbig2decSeconds(const std::vector<uint8_t>& data, int repeats) {
  char pattern[] = "/tmp/scryva-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string input = dir + "/page.jb2";
  if (FILE* file = std::fopen(input.c_str(), "wb")) {
    std::fwrite(data.data(), 1, data.size(), file);
    std::fclose(file);
  }
  const std::string command =
      "jbig2dec -q -e -t pbm -o " + dir + "/out.pbm " + input + " >/dev/null 2>&1";
  const double seconds = scryva::bench::BestSeconds(repeats, [&] { std::system(command.c_str()); });
  std::system(("rm -rf " + dir).c_str());
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  std::string corpus = argc > 1 ? argv[1] : std::string(SCRYVA_SOURCE_DIR) + "/../shared/corpus";
  if (!std::ifstream(corpus + "/pdfjs/MANIFEST.tsv")) corpus = "/work/shared/corpus";
  std::ifstream manifest(corpus + "/pdfjs/MANIFEST.tsv");
  if (!manifest) {
    std::printf("no corpus at %s\n", corpus.c_str());
    return 1;
  }
  scryva::platform::SystemServices services;
  auto ctx = EngineContext::Create(nullptr, services.Get());

  // The largest stream of each kind that the engine decodes.
  Candidate best[2];
  std::string line;
  while (std::getline(manifest, line)) {
    std::vector<std::string> f;
    std::stringstream split(line);
    std::string field;
    while (std::getline(split, field, '\t')) f.push_back(field);
    if (f.size() < 4 || !f[2].empty()) continue;
    if (f[3].find("jbig2") == std::string::npos && f[3].find("ccitt") == std::string::npos) {
      continue;
    }
    const std::string pdf = corpus + "/pdfjs/" + f[0];
    std::istringstream listing(Run("python3 " + std::string(SCRYVA_SOURCE_DIR) +
                                   "/tools/list_bilevel_images.py '" + pdf + "' 2>/dev/null"));
    std::string row;
    while (std::getline(listing, row)) {
      Candidate c{pdf, {}, {}};
      std::stringstream columns(row);
      while (std::getline(columns, field, '\t')) c.fields.push_back(field);
      if (c.fields.size() < 13 || c.fields[2] != "0") continue;
      const int kind = c.fields[1] == "JBIG2Decode" ? 0 : 1;
      c.data = RawStream(pdf, c.fields[0]);
      if (c.data.size() <= best[kind].data.size()) continue;
      size_t bytes = 0;
      if (Decode(*ctx, c, &bytes) && !PageOf(pdf, c.fields[0]).empty()) best[kind] = c;
    }
  }

  std::printf("%-8s %-34s %9s %11s %12s %14s %7s\n", "kind", "image", "coded", "decoded",
              "engine ms", "pdfimages ms", "ratio");
  for (const Candidate& c : best) {
    if (c.data.empty()) continue;
    size_t bytes = 0;
    const double ours = scryva::bench::BestSeconds(10, [&] { Decode(*ctx, c, &bytes); });
    const std::string page = PageOf(c.file, c.fields[0]);
    const double theirs = PdfimagesSeconds(c.file, page, 5);
    const std::string name = c.file.substr(c.file.rfind('/') + 1) + " obj " + c.fields[0];
    const bool jbig2 = c.fields[1] == "JBIG2Decode";
    std::printf("%-8s %-34s %9zu %11zu %12.2f %14.2f %7.2f\n", jbig2 ? "jbig2" : "ccitt",
                name.c_str(), c.data.size(), bytes, ours * 1e3, theirs * 1e3, ours / theirs);
    if (jbig2 && std::system("command -v jbig2dec >/dev/null 2>&1") == 0) {
      const double jbig2dec = Jbig2decSeconds(c.data, 5);
      std::printf("%-8s %-34s %9s %11s %12.2f %14.2f %7.2f   (beside jbig2dec on the raw stream)\n",
                  "", "", "", "", ours * 1e3, jbig2dec * 1e3, ours / jbig2dec);
    }
  }
  std::printf("ratio = engine decode time / pdfimages time for the image's page (pdfimages also\n"
              "parses the file and writes the image; the engine decodes the raw stream only)\n");
  return 0;
}
