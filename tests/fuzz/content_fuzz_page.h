#pragma once
// What the content fuzz targets share: a small PDF file assembled from its objects, whose page
// lends its resources to content made of the fuzzer's bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "pdf/io/view_provider.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/pdf_object.h"
#include "runtime/engine_context.h"

namespace scryva::fuzz {

// A file of the given objects, numbered from 1 (the first is the catalog), with its
// cross-reference table and trailer.
template <size_t N>
std::string AssemblePdfFile(const char* const (&objects)[N]) {
  std::string file = "%PDF-1.7\n";
  std::string xref = "xref\n0 " + std::to_string(N + 1) + "\n0000000000 65535 f \n";
  for (size_t i = 0; i < N; ++i) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", file.size());
    xref += entry;
    file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref_offset = file.size();
  return file + xref + "trailer\n<< /Size " + std::to_string(N + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref_offset) + "\n%%EOF\n";
}

// A stream object's text: the dictionary's entries and the data, with its Length.
inline std::string StreamObject(const std::string& dictionary, const std::string& data) {
  return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
         data + "\nendstream";
}

// A content stream of the fuzzer's bytes in ASCIIHex, so that NUL bytes and "endstream" stay
// inside the object text.
inline std::string HexContentStream(const std::string& content) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char c : content) {
    hex += kDigits[static_cast<uint8_t>(c) >> 4];
    hex += kDigits[static_cast<uint8_t>(c) & 15];
  }
  return StreamObject("/Filter /ASCIIHexDecode", hex + ">");
}

// The page's resources, with the fuzzer's bytes as its content, delivered in blocks of `block`.
class FuzzContentScope final : public ContentScope {
 public:
  FuzzContentScope(ContentScopeHandle page, const uint8_t* data, size_t size, size_t block)
      : page_(std::move(page)), data_(data), size_(size), block_(block) {}
  ProviderHandle OpenContents() const override {
    EngineContext& ctx = page_->SourceObject().Context();
    return MakeCounted<ViewProvider>(ctx, ctx, data_, size_, block_);
  }
  const PdfObject& SourceObject() const override { return page_->SourceObject(); }
  const OptionalObject& Resources() const override { return page_->Resources(); }
  const OptionalObject& PageResources() const override { return page_->PageResources(); }
  size_t MemorySize() const override { return sizeof(*this); }

 private:
  ContentScopeHandle page_;
  const uint8_t* data_;
  size_t size_;
  size_t block_;
};

}  // namespace scryva::fuzz
