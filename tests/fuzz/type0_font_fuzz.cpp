// Fuzzes Type 0 fonts: a generated document whose Type 0 dictionary, CIDFont dictionary,
// embedded CMap stream and CIDToGIDMap stream come from the input, four parts separated by
// NUL bytes (the dictionaries may refer to the CIDFont, object 7, the CMap, 8, the map, 9,
// and a descriptor without program, 4). The font is built through the font cache, every
// one-byte code and a spread of two-byte codes are decoded, and the Unicode map is built and
// read. Failures must be the engine's own errors: malformed (code 2), unsupported (code 5),
// a short stack (code 4), out of range (code 1: a resource file) or memory (code 0).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/font_cache.h"
#include "fonts/font_code_map.h"
#include "fonts/unicode/unicode_map.h"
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
         error.IsRuntime(kStackExhausted) || error.IsRuntime(kOutOfMemory) ||
         error.IsRuntime(kOutOfRange);
}

std::string Stream(std::string_view dictionary, std::string_view data) {
  return "<< " + std::string(dictionary) + " /Length " + std::to_string(data.size()) +
         " >>\nstream\n" + std::string(data) + "\nendstream";
}

// Objects 1-3 a catalog, page tree and page; 4 a descriptor; 6 the Type 0 font; 7 the
// CIDFont; 8 the CMap; 9 the CIDToGIDMap.
std::string WriteDocument(const std::vector<std::string_view>& parts) {
  std::string out = "%PDF-1.7\n";
  std::string offsets[10];
  const auto add = [&](int number, const std::string& body) {
    char entry[24];
    std::snprintf(entry, sizeof(entry), "%010zu 00000 n \n", out.size());
    offsets[number] = entry;
    out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  };
  add(1, "<< /Type /Catalog /Pages 2 0 R >>");
  add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  add(4, "<< /Type /FontDescriptor /Flags 4 >>");
  add(5, "null");
  add(6, std::string(parts[0]));
  add(7, std::string(parts[1]));
  add(8, Stream("/Type /CMap", parts[2]));
  add(9, Stream("", parts[3]));
  const size_t xref = out.size();
  out += "xref\n0 10\n0000000000 65535 f \n";
  for (int i = 1; i <= 9; ++i) out += offsets[i];
  out += "trailer\n<< /Size 10 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EngineContext& ctx = fuzz::FuzzContext();
  std::vector<std::string_view> parts;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (int i = 0; i < 3; ++i) {
    const size_t nul = rest.find('\0');
    parts.push_back(rest.substr(0, nul));
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  }
  parts.push_back(rest);
  const std::string bytes = WriteDocument(parts);
  const auto error = TryRun(ctx, [&] {
    PdfDocument document(ctx, MakeCounted<MemoryDataSource>(
                                  ctx, ctx, reinterpret_cast<const uint8_t*>(bytes.data()),
                                  bytes.size()));
    FontCache cache(ctx, FontResources{});
    const PdfObject dictionary = document.GetObject(PdfReference{6, 0});
    const auto font_error = TryRun(ctx, [&] {
      const PdfFontHandle font = LookupCachedFont(cache, dictionary);
      Check(font && cache.Count() == 1);
      if (const FontCodeMap* map = font->CodeMap()) {
        uint8_t codes[2];
        for (uint32_t code = 0; code < 0x10000; code += 257) {
          codes[0] = static_cast<uint8_t>(code >> 8);
          codes[1] = static_cast<uint8_t>(code);
          for (size_t length = 1; length <= 2; ++length) {
            const uint8_t* cursor = codes + 2 - length;
            DecodedGlyph out;
            const auto decode_error = TryRun(ctx, [&] { map->Decode(cursor, codes + 2, out); });
            if (decode_error) Check(decode_error->IsRuntime(kMalformed));
            if (!decode_error) Check(cursor > codes + 2 - length && cursor <= codes + 2);
          }
        }
      }
    });
    if (font_error) Check(Acceptable(*font_error));
    UnicodeMapCache maps(ctx);
    const CodeMappingHandle unicode = LookupCachedUnicodeMap(maps, dictionary, cache);
    const uint8_t text[] = {0x00, 0x41, 0x82, 0xA0, 0x20, 0xFF, 0xFF};
    const uint8_t* cursor = text;
    while (cursor < text + sizeof text) unicode->Lookup(cursor, text + sizeof text, nullptr);
  });
  if (error) Check(Acceptable(*error));
  return 0;
}
