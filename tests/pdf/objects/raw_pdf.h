#pragma once
// Hand-assembled PDF files for tests of document opening: every byte where the test puts
// it, cross-reference streams and object streams included, damage included. (The project's
// TestPdfWriter makes well-formed files with classic tables; this makes the rest.)

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pdf/io/memory_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/accounted_memory.h"

namespace scryva::testing {

class RawPdf {
 public:
  explicit RawPdf(const std::string& prefix = "")
      : bytes_(prefix + "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"), base_(prefix.size()) {}

  // Offsets are relative to the header, as files state them.
  uint64_t Here() const { return bytes_.size() - base_; }
  uint64_t Raw(const std::string& text) {
    const uint64_t at = Here();
    bytes_ += text;
    return at;
  }
  uint64_t Object(int number, const std::string& body, int generation = 0) {
    return Raw(std::to_string(number) + " " + std::to_string(generation) + " obj\n" + body +
               "\nendobj\n");
  }
  // A stream object; `entries` are the dictionary's entries besides /Length.
  uint64_t Stream(int number, const std::string& entries, const std::string& data) {
    return Object(number, "<< " + entries + " /Length " + std::to_string(data.size()) +
                              " >>\nstream\n" + data + "\nendstream");
  }
  void StartXRef(uint64_t offset) { Raw("startxref\n" + std::to_string(offset) + "\n%%EOF\n"); }
  // A classic table with one subsection from 0; offset 0 marks a free entry.
  uint64_t Table(const std::vector<uint64_t>& offsets, const std::string& trailer) {
    std::string text = "xref\n0 " + std::to_string(offsets.size()) + "\n";
    for (size_t i = 0; i < offsets.size(); ++i) {
      char line[32];
      std::snprintf(line, sizeof line, "%010llu %05d %c \n",
                    static_cast<unsigned long long>(offsets[i]), i == 0 ? 65535 : 0,
                    i == 0 || offsets[i] == 0 ? 'f' : 'n');
      text += line;
    }
    return Raw(text + "trailer\n<< " + trailer + " >>\n");
  }

  const std::string& Bytes() const { return bytes_; }
  std::string& MutableBytes() { return bytes_; }

 private:
  std::string bytes_;
  size_t base_;
};

// One entry of a cross-reference stream: type, field 2, field 3.
struct StreamEntry {
  uint64_t type;
  uint64_t field2;
  uint64_t field3;
};

// The binary entries, each field big-endian in its width (widths of 0 write nothing).
inline std::string XRefStreamData(const std::array<int, 3>& widths,
                                  const std::vector<StreamEntry>& entries) {
  std::string data;
  for (const StreamEntry& entry : entries) {
    const uint64_t fields[3] = {entry.type, entry.field2, entry.field3};
    for (int f = 0; f < 3; ++f) {
      for (int byte = widths[f] - 1; byte >= 0; --byte) {
        data += static_cast<char>(byte >= 8 ? 0 : (fields[f] >> (8 * byte)) & 0xFF);
      }
    }
  }
  return data;
}

// The decoded data of an object stream holding `objects` (number, body) in order, and its
// First: the pair list, then the bodies.
inline std::pair<std::string, size_t> ObjectStreamData(
    const std::vector<std::pair<int, std::string>>& objects) {
  std::string pairs;
  std::string bodies;
  for (const auto& [number, body] : objects) {
    pairs += std::to_string(number) + " " + std::to_string(bodies.size()) + " ";
    bodies += body + "\n";
  }
  return {pairs + bodies, pairs.size()};
}

// A document over bytes in memory; the bytes must outlive it.
inline AccountedPtr<PdfDocument> OpenBytes(EngineContext& ctx, const std::string& bytes) {
  DataSourceHandle source = MakeCounted<MemoryDataSource>(
      ctx, ctx, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return MakeAccounted<PdfDocument>(ctx, ctx, std::move(source));
}

}  // namespace scryva::testing
