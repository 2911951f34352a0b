// Builds every simple font that the pages of the first 50 corpus files with simple fonts use,
// through LookupCachedFont with a cold cache (a fresh cache per file and run), and has
// FreeType open the embedded programs of the same fonts (FT_New_Memory_Face, then
// FT_Done_Face) in the same run; prints fonts per second of each and their ratio (engine /
// FreeType: above 1 means the engine is faster). The engine's figure includes what FreeType
// does not do: encodings, widths, standard and substitute programs.
// Usage: font_load_bench [CORPUS_DIR] (default: SCRYVA_CORPUS_DIR, else ../shared/corpus).

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timer.h"
#include "document/page_tree.h"
#include "fonts/font_cache.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/optional_object.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/stream_data.h"
#include "platform/services.h"
#include "runtime/accounted_memory.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"
#include "scryva_build_paths.h"

namespace {

using namespace scryva;

constexpr size_t kFiles = 50;
constexpr int kRepeats = 3;

struct CorpusFile {
  std::vector<uint8_t> bytes;
  std::vector<PdfReference> fonts;              // simple font dictionaries the pages use
  std::vector<std::vector<uint8_t>> programs;   // their embedded programs, decoded
};

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsSimple(const PdfObject& font) {
  const PdfObject subtype = font.Get("Subtype");
  if (subtype.Type() != kValueName) return false;
  const std::string_view name = subtype.NameText();
  return name == "Type1" || name == "MMType1" || name == "TrueType";
}

// The simple fonts of every page's own resources, and their embedded program bytes.
void Survey(EngineContext& ctx, CorpusFile& file) {
  PdfDocument document(ctx, MakeCounted<MemoryDataSource>(ctx, ctx, file.bytes.data(),
                                                          file.bytes.size()));
  const int32_t pages = std::min(document.PageCount(), 200);
  for (int32_t index = 0; index < pages; ++index) {
    TryRun(ctx, [&] {
      const PdfObject page = document.GetObject(PageRefByIndex(document, index)).AsDictionary();
      const OptionalObject resources = page.GetOptionalInherited("Resources");
      if (!resources) return;
      const PdfObject fonts = resources->Get("Font");
      if (fonts.Type() != kValueDictionary) return;
      PdfContainer& container = const_cast<PdfContainer&>(*fonts.Value().payload.container);
      for (size_t i = 1; i < container.Count(); i += 2) {
        const PdfValue& value = container.values.At(i);
        if (value.type != kValueReference) continue;
        const PdfReference reference = *value.payload.reference;
        if (std::find_if(file.fonts.begin(), file.fonts.end(), [&](const PdfReference& r) {
              return r.number == reference.number;
            }) != file.fonts.end()) {
          continue;
        }
        TryRun(ctx, [&] {
          const PdfObject font = document.GetObject(reference);
          if (font.Type() != kValueDictionary || !IsSimple(font)) return;
          file.fonts.push_back(reference);
          const PdfObject descriptor = font.Get("FontDescriptor");
          if (descriptor.Type() != kValueDictionary) return;
          for (const char* key : {"FontFile", "FontFile2", "FontFile3"}) {
            const PdfObject stream = descriptor.Get(key);
            if (stream.Type() != kValueDictionary) continue;
            ProviderBytes whole = ReadProviderWhole(ctx, *OpenStreamData(stream));
            const uint8_t* data = whole.buffer.Data();
            file.programs.emplace_back(data, data + whole.length);
            break;
          }
        });
      }
    });
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string corpus = argc > 1 ? argv[1] : "";
  if (corpus.empty() && std::getenv("SCRYVA_CORPUS_DIR") != nullptr) {
    corpus = std::getenv("SCRYVA_CORPUS_DIR");
  }
  if (corpus.empty()) corpus = std::string(SCRYVA_SOURCE_DIR) + "/../shared/corpus";
  platform::SystemServices services;
  auto ctx_owner = EngineContext::Create(nullptr, services.Get());
  EngineContext& ctx = *ctx_owner;

  std::vector<std::string> paths;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus, ec)) {
    if (entry.path().extension() == ".pdf") paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<std::unique_ptr<CorpusFile>> files;
  size_t font_count = 0;
  size_t program_count = 0;
  for (const std::string& path : paths) {
    if (files.size() == kFiles) break;
    auto file = std::make_unique<CorpusFile>();
    file->bytes = ReadFile(path);
    TryRun(ctx, [&] { Survey(ctx, *file); });
    if (file->fonts.empty()) continue;
    font_count += file->fonts.size();
    program_count += file->programs.size();
    files.push_back(std::move(file));
  }
  if (files.empty()) {
    std::printf("no corpus files with simple fonts under %s\n", corpus.c_str());
    return 1;
  }
  std::printf("%zu files, %zu simple fonts, %zu embedded programs\n", files.size(), font_count,
              program_count);

  // The documents stay open, so that the runs after the first find the dictionaries in the
  // object cache (FreeType too gets its programs decoded in memory); the font cache is cold.
  std::vector<AccountedPtr<PdfDocument>> documents;
  for (const auto& file : files) {
    documents.push_back(MakeAccounted<PdfDocument>(
        ctx, ctx, MakeCounted<MemoryDataSource>(ctx, ctx, file->bytes.data(), file->bytes.size())));
  }
  size_t built = 0;
  const double ours = bench::BestSeconds(kRepeats, [&] {
    built = 0;
    for (size_t i = 0; i < files.size(); ++i) {
      FontCache cache(ctx, FontResources{});
      for (const PdfReference& reference : files[i]->fonts) {
        TryRun(ctx, [&] {
          const PdfFontHandle font = LookupCachedFont(cache, documents[i]->GetObject(reference));
          bench::KeepAlive(font.Get());
          ++built;
        });
      }
    }
  });

  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return 1;
  size_t opened = 0;
  const double reference = bench::BestSeconds(kRepeats, [&] {
    opened = 0;
    for (const auto& file : files) {
      for (const auto& program : file->programs) {
        FT_Face face;
        if (FT_New_Memory_Face(library, program.data(), static_cast<FT_Long>(program.size()), 0,
                               &face) == 0) {
          ++opened;
          FT_Done_Face(face);
        }
      }
    }
  });
  FT_Done_FreeType(library);

  std::printf("engine: %zu fonts built\n", built);
  std::printf("FreeType: %zu of %zu embedded programs opened\n", opened, program_count);
  bench::PrintRate("engine fonts built per second", static_cast<double>(built), ours);
  bench::PrintRate("FreeType programs opened per second", static_cast<double>(opened), reference);
  bench::PrintRatio("ratio (engine / FreeType, per font)",
                    static_cast<double>(built) / ours, static_cast<double>(opened) / reference);
  return 0;
}
