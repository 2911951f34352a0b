#pragma once
// A document written in memory whose objects are font dictionaries, descriptors and font
// programs, and a stand-in for the built-in standard programs.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fonts/programs/font_program.h"
#include "fonts/scaled_font.h"
#include "fonts/standard_fonts.h"
#include "fonts/programs/substitution_request.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/accounted_memory.h"
#include "tests/support/test_pdf_writer.h"

namespace scryva::testing {

class FontTestDocument {
 public:
  FontTestDocument(EngineContext& ctx, const std::map<int, std::string>& objects,
                   const std::map<int, std::pair<std::string, std::string>>& streams = {}) {
    TestPdfWriter writer;
    writer.AddSimpleDocument(1);
    for (const auto& [number, body] : objects) writer.AddObject(number, body);
    for (const auto& [number, stream] : streams) writer.AddStream(number, stream.first, stream.second);
    bytes_ = writer.Finish();
    document_ = MakeAccounted<PdfDocument>(
        ctx, ctx,
        MakeCounted<MemoryDataSource>(ctx, ctx, reinterpret_cast<const uint8_t*>(bytes_.data()),
                                      bytes_.size()));
  }

  PdfDocument& Document() { return *document_; }
  PdfObject Object(int number) { return document_->GetObject(PdfReference{number, 0}); }

 private:
  std::string bytes_;
  AccountedPtr<PdfDocument> document_;
};

// The objects of `count` Type 1 font dictionaries numbered from `first`, each holding
// `entries(i)` besides its type, and a descriptor as object 10 that they may name.
template <class Entries>
std::map<int, std::string> ManyFontObjects(int first, int count, Entries&& entries) {
  std::map<int, std::string> objects = {
      {10, "<< /Type /FontDescriptor /Flags 34 /ItalicAngle 0 /StemV 80 >>"}};
  for (int i = 0; i < count; ++i) {
    objects[first + i] = "<< /Type /Font /Subtype /Type1 " + entries(i) + " >>";
  }
  return objects;
}

// What the built-in substitutes would be, as far as the font objects can tell: a program
// whose glyphs are the 230 standard names and whose built-in encoding is StandardEncoding.
class StandardOrderProgram final : public FontProgram {
 public:
  explicit StandardOrderProgram(EngineContext& ctx) : FontProgram(ctx, DataSourceHandle()) {}

  bool HasOutlines() const override { return true; }
  FixedRect BoundingBox() const override { return FixedRect{0, 0, kFixedOne, kFixedOne}; }
  uint32_t GlyphCount() const override { return kStandardGlyphCount; }
  FixedMatrix FontMatrix() const override { return FixedMatrix{65, 0, 0, 65, 0, 0}; }
  GlyphSelectorKind GlyphSelector() const override { return kGlyphsByName; }
  const char* const* GlyphNames(Arena&) override { return StandardGlyphNames().data(); }
  const char* const* BuiltInEncoding(Arena&) override { return StandardEncodingNames().data(); }
  const uint16_t* CharToGlyph(Arena&, int32_t, bool) override { return nullptr; }
  CountedHandle<ScaledFont> CreateScaledFont(const FixedMatrix&) override { return {}; }
};

// Records the last request; every request gets a StandardOrderProgram.
struct SubstituteRecorder {
  static inline int calls = 0;
  static inline SubstitutionRequest request;
  static inline std::vector<uint16_t> widths;

  static FontProgramHandle Make(EngineContext& ctx, const SubstitutionRequest& r,
                                std::span<const uint16_t, kSubstituteGlyphCount> w) {
    ++calls;
    request = r;
    widths.assign(w.begin(), w.end());
    return MakeCounted<StandardOrderProgram>(ctx, ctx);
  }
};

}  // namespace scryva::testing
