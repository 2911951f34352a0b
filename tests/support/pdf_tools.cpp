#include "tests/support/pdf_tools.h"

#include "tests/support/external_tools.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace scryva::testing {

std::vector<BilevelStream> ListBilevelStreams(const std::string& source_dir,
                                              const std::string& pdf) {
  std::vector<BilevelStream> streams;
  const CommandResult out = RunCommand("python3 " + ShellQuote(source_dir + "/tools/list_bilevel_images.py") +
                                       " " + ShellQuote(pdf));
  if (out.exit_code != 0) return streams;
  std::istringstream lines(out.output);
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
  const CommandResult out =
      RunCommand("qpdf --show-object=" + std::to_string(object) +
                 (raw ? " --raw-stream-data " : " --filtered-stream-data ") + ShellQuote(pdf));
  if (out.exit_code != 0) return std::nullopt;
  return std::vector<uint8_t>(out.output.begin(), out.output.end());
}

std::optional<BilevelImage> ReadPbm(const std::string& bytes) {
  size_t at = 0;
  auto token = [&]() -> std::string {
    while (at < bytes.size() &&
           (std::isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
      if (bytes[at] == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
      } else {
        ++at;
      }
    }
    std::string t;
    while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) {
      t += bytes[at++];
    }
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
  const ScratchDirectory dir;
  WriteFile(dir.File("page.jb2"), page);
  std::string inputs = ShellQuote(dir.File("page.jb2"));
  if (!globals.empty()) {
    WriteFile(dir.File("globals.jb2"), globals);
    inputs = ShellQuote(dir.File("globals.jb2")) + " " + inputs;
  }
  // A stream that carries a JBIG2 file header is decoded as a file; jbig2dec refuses such a
  // stream as embedded data.
  constexpr uint8_t kFileId[8] = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A};
  const bool file = page.size() >= 8 && std::equal(kFileId, kFileId + 8, page.begin());
  const std::string command = std::string("timeout 60 jbig2dec -q ") + (file ? "" : "-e ") +
                              "-t pbm -o " + ShellQuote(dir.File("out.pbm")) + " " + inputs +
                              " >/dev/null 2>&1";
  if (RunCommand(command).exit_code != 0) return std::nullopt;
  return ReadPbm(ReadFileBytes(dir.File("out.pbm")));
}

ExtractedImages ExtractImagesWithPdfimages(const std::string& pdf) {
  ExtractedImages result;
  const CommandResult list = RunCommand("timeout 30 pdfimages -q -list " + ShellQuote(pdf));
  if (list.exit_code != 0) return result;
  const ScratchDirectory dir;
  const std::string command = "timeout 60 pdfimages -q " + ShellQuote(pdf) + " " +
                              ShellQuote(dir.File("img")) + " >/dev/null 2>&1";
  if (RunCommand(command).exit_code == 0) {
    std::istringstream lines(list.output);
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
      std::snprintf(name, sizeof name, "img-%03d.pbm", std::atoi(num.c_str()));
      if (auto image = ReadPbm(ReadFileBytes(dir.File(name)))) {
        result.images.push_back(ExtractedImage{number, stencil, std::move(*image)});
      }
    }
  }
  return result;
}

}  // namespace scryva::testing
