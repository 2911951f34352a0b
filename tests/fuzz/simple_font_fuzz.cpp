// Fuzzes the simple fonts: a generated document whose font dictionary and one font program
// stream come from the input, the font built through the font cache, and all 256 codes
// decoded. The input is the dictionary's body (up to the first NUL byte; it may refer to the
// descriptor, object 4, and the program, object 5) followed by the program's bytes. Failures
// must be the engine's own errors: malformed (code 2), unsupported (code 5), a short stack
// (code 4) or memory (code 0).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fonts/font_cache.h"
#include "fonts/font_code_map.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/fuzz_context.h"

namespace {

using namespace scryva;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool Acceptable(const ErrorRecord& error) {
  return error.IsRuntime(kMalformed) || error.IsRuntime(kUnsupported) ||
         error.IsRuntime(kStackExhausted) || error.IsRuntime(kOutOfMemory);
}

// Objects 1-3 a catalog, page tree and page; 4 a descriptor of the program; 5 the program;
// 6 the font dictionary.
std::string WriteDocument(std::string_view dictionary, std::string_view program) {
  std::string out = "%PDF-1.7\n";
  std::string offsets[7];
  const auto add = [&](int number, const std::string& body) {
    char entry[24];
    std::snprintf(entry, sizeof(entry), "%010zu 00000 n \n", out.size());
    offsets[number] = entry;
    out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  };
  add(1, "<< /Type /Catalog /Pages 2 0 R >>");
  add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 6 0 R >> >> >>");
  add(4, "<< /Type /FontDescriptor /Flags 32 /FontFile3 5 0 R /FontFile2 5 0 R /FontFile 5 0 R >>");
  add(5, "<< /Length " + std::to_string(program.size()) + " >>\nstream\n" + std::string(program) +
             "\nendstream");
  add(6, std::string(dictionary));
  const size_t xref = out.size();
  out += "xref\n0 7\n0000000000 65535 f \n";
  for (int i = 1; i <= 6; ++i) out += offsets[i];
  out += "trailer\n<< /Size 7 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EngineContext& ctx = fuzz::FuzzContext();
  const auto* text = reinterpret_cast<const char*>(data);
  const void* nul = std::memchr(data, 0, size);
  const size_t split = nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : size;
  const std::string bytes = WriteDocument(std::string_view(text, split),
                                          std::string_view(text + split, size - split));
  const auto error = TryRun(ctx, [&] {
    PdfDocument document(ctx, MakeCounted<MemoryDataSource>(
                                  ctx, ctx, reinterpret_cast<const uint8_t*>(bytes.data()),
                                  bytes.size()));
    FontCache cache(ctx, FontResources{});
    const PdfObject dictionary = document.GetObject(PdfReference{6, 0});
    const PdfFontHandle font = LookupCachedFont(cache, dictionary);
    Check(font && cache.Count() == 1);
    // A second lookup finds the cached font, usable or not, without building it again.
    Check(LookupCachedFont(cache, dictionary).Get() == font.Get());
    if (const FontCodeMap* map = font->CodeMap()) {
      // Glyph-name indexes lie inside the program's list; TrueType glyph indexes come from
      // its character map as they stand.
      const FontProgramHandle program = font->Program();
      const uint32_t glyph_limit =
          program && program->GlyphSelector() == kGlyphsByName ? program->GlyphCount() : 0;
      for (int code = 0; code < 256; ++code) {
        const uint8_t byte = static_cast<uint8_t>(code);
        const uint8_t* cursor = &byte;
        DecodedGlyph out;
        map->Decode(cursor, &byte + 1, out);
        Check(cursor == &byte + 1);
        Check(glyph_limit == 0 || out.glyph < glyph_limit);
      }
    }
  });
  if (error) Check(Acceptable(*error));
  return 0;
}
