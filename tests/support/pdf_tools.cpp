#include "tests/support/pdf_tools.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace scryva::testing {

std::vector<BilevelStream> ListBilevelStreams(const std::string& source_dir,
                                              const std::string& pdf) {
  std::vector<BilevelStream> streams;
  const auto out = RunCommand("python3 " + source_dir +
                              "/tools/list_bilevel_images.py '" + pdf + "' 2>/dev/null");
  if (!out) return streams;
  std::istringstream lines(*out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    BilevelStream s;
    int eol = 0, align = 0, eob = 1, black = 0;
    if (fields >> s.object >> s.filter >> s.globals_object >> s.width >> s.height >> s.k >>
        s.columns >> s.rows >> eol >> align >> eob >> black >> s.damaged_rows_before_error) {
      s.end_of_line = eol != 0;
      s.encoded_byte_align = align != 0;
      s.end_of_block = eob != 0;
      s.black_is_1 = black != 0;
      streams.push_back(s);
    }
  }
  return streams;
}

std::optional<std::vector<uint8_t>> StreamData(const std::string& pdf, int object, bool raw) {
  const std::string dir = MakeTempDir();
  const std::string path = dir + "/stream.bin";
  const std::string command = "qpdf --show-object=" + std::to_string(object) +
                              (raw ? " --raw-stream-data '" : " --filtered-stream-data '") + pdf +
                              "' > " + path + " 2>/dev/null";
  std::optional<std::vector<uint8_t>> data;
  if (std::system(command.c_str()) == 0) data = ReadFileBytes(path);
  std::system(("rm -rf " + dir).c_str());
  return data;
}

std::optional<BilevelImage> ReadPbm(const std::vector<uint8_t>& bytes) {
  size_t at = 0;
  auto token = [&]() -> std::string {
    while (at < bytes.size() && (std::isspace(bytes[at]) || bytes[at] == '#')) {
      if (bytes[at] == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
      } else {
        ++at;
      }
    }
    std::string t;
    while (at < bytes.size() && !std::isspace(bytes[at])) t += static_cast<char>(bytes[at++]);
    return t;
  };
  if (token() != "P4") return std::nullopt;
  BilevelImage image;
  image.width = std::atoi(token().c_str());
  image.height = std::atoi(token().c_str());
  ++at;  // the single white space after the height
  const size_t size = image.RowBytes() * static_cast<size_t>(image.height);
  if (image.width <= 0 || image.height <= 0 || at + size > bytes.size()) return std::nullopt;
  image.bits.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
  return image;
}

const ExtractedImage* ExtractedImages::Find(int object) const {
  for (const ExtractedImage& image : images) {
    if (image.object == object) return &image;
  }
  return nullptr;
}

namespace {

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

}  // namespace

std::optional<BilevelImage> DecodeWithJbig2dec(const std::vector<uint8_t>& page,
                                               const std::vector<uint8_t>& globals) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/page.jb2", page);
  std::string inputs = dir + "/page.jb2";
  if (!globals.empty()) {
    WriteFile(dir + "/globals.jb2", globals);
    inputs = dir + "/globals.jb2 " + inputs;
  }
  const std::string command = "timeout 60 jbig2dec -q -e -t pbm -o " + dir + "/out.pbm " +
                              inputs + " >/dev/null 2>&1";
  std::optional<BilevelImage> image;
  if (std::system(command.c_str()) == 0) image = ReadPbm(ReadFileBytes(dir + "/out.pbm"));
  std::system(("rm -rf " + dir).c_str());
  return image;
}

ExtractedImages ExtractImagesWithPdfimages(const std::string& pdf) {
  ExtractedImages result;
  const auto list = RunCommand("timeout 30 pdfimages -q -list '" + pdf + "' 2>/dev/null");
  if (!list) return result;
  const std::string dir = MakeTempDir();
  const std::string command = "timeout 60 pdfimages -q '" + pdf + "' " + dir + "/img >/dev/null 2>&1";
  if (std::system(command.c_str()) == 0) {
    std::istringstream lines(*list);
    std::string line;
    int skipped = 0;
    while (std::getline(lines, line)) {
      if (skipped < 2) {  // the heading and the rule
        ++skipped;
        continue;
      }
      std::istringstream fields(line);
      std::string page, num, type, width, height, color, comp, bpc, enc, interp, object;
      if (!(fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >>
            interp >> object)) {
        continue;
      }
      const int number = std::atoi(object.c_str());
      if (result.Find(number) != nullptr) continue;
      const bool stencil = type == "stencil";
      char name[64];
      std::snprintf(name, sizeof name, "/img-%03d.pbm", std::atoi(num.c_str()));
      if (auto image = ReadPbm(ReadFileBytes(dir + name))) {
        result.images.push_back(ExtractedImage{number, stencil, std::move(*image)});
      }
    }
  }
  std::system(("rm -rf " + dir).c_str());
  return result;
}

}  // namespace scryva::testing
