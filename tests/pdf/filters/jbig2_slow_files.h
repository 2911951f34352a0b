#pragma once
// The seven JBIG2 images of tests/data/jbig2/slow-N.pdf: streams of a few hundred bytes whose
// regions are declared far larger than their page and than their coded data, which once kept
// the decoder busy for seconds. The image is object 5 of each file; the files are damaged
// elsewhere, so its raw bytes are found as the dictionary's Length bytes after "stream".

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace scryva::testing {

inline constexpr int kSlowFileCount = 7;

inline std::string SlowFilePath(const std::string& source_dir, int n) {
  return source_dir + "/tests/data/jbig2/slow-" + std::to_string(n) + ".pdf";
}

// Object 5's raw stream data, or nothing when the file cannot be read or has no such stream.
inline std::vector<uint8_t> SlowFileStream(const std::string& path) {
  std::string pdf;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) pdf.append(buffer, n);
    std::fclose(file);
  }
  const size_t object = pdf.find("5 0 obj");
  if (object == std::string::npos) return {};
  const size_t length_key = pdf.find("/Length ", object);
  const size_t keyword = pdf.find("stream", object);
  if (length_key == std::string::npos || keyword == std::string::npos) return {};
  const size_t length = std::stoul(pdf.substr(length_key + 8, 12));
  size_t start = keyword + 6;
  if (start < pdf.size() && pdf[start] == '\r') ++start;
  if (start < pdf.size() && pdf[start] == '\n') ++start;
  if (start + length > pdf.size()) return {};
  return std::vector<uint8_t>(pdf.begin() + static_cast<std::ptrdiff_t>(start),
                              pdf.begin() + static_cast<std::ptrdiff_t>(start + length));
}

}  // namespace scryva::testing
