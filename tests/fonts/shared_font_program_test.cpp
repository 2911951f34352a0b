#include "fonts/shared_font_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "fonts/font_cache.h"
#include "fonts/simple_font.h"
#include "fonts/standard_fonts.h"
#include "runtime/cache_registry.h"
#include "tests/fonts/font_test_document.h"
#include "tests/fonts/programs/outline_recorder.h"
#include "tests/support/engine_scope.h"

namespace scryva::testing {
namespace {

constexpr int kFontCount = 50;
constexpr int kFirstFont = 100;

// Widths of codes 97 ("a") to 99 for font `i`: every dictionary its own.
std::string WidthsOf(int i) {
  return "/FirstChar 97 /LastChar 99 /Widths [" + std::to_string(300 + 8 * i) + " 500 500] ";
}

struct SharingCase {
  const char* what;
  // The dictionary of font `i` (besides /Type /Font /Subtype /Type1).
  std::string (*font)(int i);
  bool installed_standard_fonts;
  SimpleFont::ProgramSource source;
};

// The data a font's program was parsed from: one parse, one data source (a substitute bent
// over a shared program reads the shared program's data).
const DataSource* ParsedData(const PdfFont& font) { return font.Program()->FontData().Get(); }

// The x extent of glyph `glyph` of `program` as drawn.
Fixed DrawnWidth(FontProgram& program, uint32_t glyph) {
  OutlineRecorder recorder;
  FixedMatrix residual;
  program.DrawGlyph(recorder, residual, glyph, FixedMatrix{});
  Fixed x0 = kFixedMax;
  Fixed x1 = kFixedMin;
  for (const RecordedPoint& point : recorder.points) {
    x0 = std::min(x0, point.x);
    x1 = std::max(x1, point.x);
  }
  return x1 - x0;
}

// A page of many font dictionaries naming one font that is not embedded parses that font's
// program once: every dictionary draws from the one parsed program, which the engine's named
// cache holds and charges, while each keeps its own encoding, widths and bending.
TEST(SharedFontProgramTest, ManyDictionariesNamingOneFontParseItsProgramOnce) {
  const SharingCase cases[] = {
      {"a standard font, installed",
       [](int) { return std::string("/BaseFont /Helvetica /Encoding /WinAnsiEncoding"); }, true,
       SimpleFont::ProgramSource::kStandard},
      {"a standard font without its installed program",
       [](int) { return std::string("/BaseFont /Times-Bold"); }, false,
       SimpleFont::ProgramSource::kStandard},
      {"fonts of other names, each with its own widths",
       [](int i) {
         return "/BaseFont /Garamond-" + std::to_string(i) + " /FontDescriptor 10 0 R " +
                WidthsOf(i);
       },
       true, SimpleFont::ProgramSource::kSubstitute},
  };
  for (const SharingCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestEngine engine;
    EngineContext& ctx = engine.Context();
    RunInEngine(ctx, [&] {
      FontTestDocument doc(ctx, ManyFontObjects(kFirstFont, kFontCount, c.font));
      FontResources resources;
      if (!c.installed_standard_fonts) resources.standard_font_folder.clear();
      FontCache cache(ctx, resources);
      std::vector<PdfFontHandle> fonts;
      std::set<const DataSource*> parsed;
      for (int i = 0; i < kFontCount; ++i) {
        fonts.push_back(LookupCachedFont(cache, doc.Object(kFirstFont + i)));
        ASSERT_TRUE(fonts.back()->IsUsable());
        parsed.insert(ParsedData(*fonts.back()));
      }
      if (static_cast<const SimpleFont&>(*fonts[0]).Source() != c.source) {
        GTEST_SKIP() << "fonts-urw-base35 is not installed";
      }
      EXPECT_EQ(parsed.size(), 1u);
      // Held by the engine's named cache, which charges it.
      int programs = 0;
      ctx.FontCache().ForEach([&](std::string_view key, const CountedObject& value) {
        const auto* program = dynamic_cast<const FontProgram*>(&value);
        if (program == nullptr) return;
        ++programs;
        EXPECT_EQ(program->FontData().Get(), *parsed.begin());
        const CacheEntry* entry = ctx.FontCache().FindEntry(key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->byte_cost, program->MemorySize());
      });
      EXPECT_EQ(programs, 1);

      if (c.source == SimpleFont::ProgramSource::kSubstitute) {
        // The bending stays each dictionary's own: "a" drawn at 300 and at 692 thousandths.
        const auto& first = static_cast<const SingleByteCodeMap&>(*fonts[0]->CodeMap());
        const uint32_t a = first.glyphs[97];
        EXPECT_LT(DrawnWidth(*fonts[0]->Program(), a),
                  DrawnWidth(*fonts[kFontCount - 1]->Program(), a));
      }
    });
  }
}

// The shared program stays while a font holds it, and the memory accountant may purge it
// once none does.
TEST(SharedFontProgramTest, TheSharedProgramIsPurgeableOnceNoFontHoldsIt) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    FontTestDocument doc(ctx, {{20, "<< /Type /Font /Subtype /Type1 /BaseFont /Optima "
                                    "/FirstChar 97 /LastChar 97 /Widths [500] >>"}});
    auto cache = std::make_unique<FontCache>(ctx, FontResources{});
    PdfFontHandle font = LookupCachedFont(*cache, doc.Object(20));
    ASSERT_TRUE(font->IsUsable());
    ctx.Caches().PurgeCaches(0, true);
    EXPECT_EQ(ctx.FontCache().Count(), 1u);
    EXPECT_TRUE(font->Program());
    font = PdfFontHandle();
    cache.reset();
    ctx.Caches().PurgeCaches(0, true);
    EXPECT_EQ(ctx.FontCache().Count(), 0u);
  });
}

}  // namespace
}  // namespace scryva::testing
