// What each further dictionary of a page of many font dictionaries costs once the programs
// they share are parsed: counted in heap requests, which the test heap records.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fonts/font_cache.h"
#include "fonts/simple_font.h"
#include "tests/fonts/font_test_document.h"
#include "tests/support/engine_scope.h"

namespace scryva::testing {
namespace {

constexpr int kFontCount = 40;
constexpr int kFirstFont = 100;

struct DictionaryCase {
  const char* what;
  // The dictionary of font `i` (besides /Type /Font /Subtype /Type1).
  std::string (*font)(int i);
  SimpleFont::ProgramSource source;
  // Heap requests of each dictionary after the first: the font (its code map inside it), and
  // for a substitute its own bending of the shared program.
  int64_t requests_per_font;
};

// A page of many dictionaries costs each dictionary its own font object and, for a font that
// is not embedded, the bending of the substitute to its widths: nothing else is allocated per
// dictionary (the code map was a second block of every font).
TEST(ManyFontDictionariesTest, EachFurtherDictionaryAllocatesOnlyItsFontAndItsBending) {
  const DictionaryCase cases[] = {
      {"fonts that are not embedded, each with its own widths",
       [](int i) {
         return "/BaseFont /Garamond-" + std::to_string(i) +
                " /FontDescriptor 10 0 R /Encoding /WinAnsiEncoding /FirstChar 97 /LastChar 99 "
                "/Widths [" +
                std::to_string(300 + 8 * i) + " 500 500]";
       },
       SimpleFont::ProgramSource::kSubstitute, 2},
      {"a standard font, installed",
       [](int) { return std::string("/BaseFont /Helvetica /Encoding /WinAnsiEncoding"); },
       SimpleFont::ProgramSource::kStandard, 1},
  };
  for (const DictionaryCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestEngine engine;
    EngineContext& ctx = engine.Context();
    RunInEngine(ctx, [&] {
      FontTestDocument doc(ctx, ManyFontObjects(kFirstFont, kFontCount, c.font));
      // Every dictionary parsed and held beforehand: only the fonts are counted.
      const PdfObject descriptor = doc.Object(10);
      std::vector<PdfObject> dictionaries;
      for (int i = 0; i < kFontCount; ++i) dictionaries.push_back(doc.Object(kFirstFont + i));
      const FontResources resources;
      std::vector<PdfFontHandle> fonts;
      // The first parses the shared program and sorts its names.
      fonts.push_back(CreateFontByType(dictionaries[0], resources));
      if (static_cast<const SimpleFont&>(*fonts[0]).Source() != c.source) {
        GTEST_SKIP() << "fonts-urw-base35 is not installed";
      }
      const int64_t before = engine.heap.CallCount();
      for (int i = 1; i < kFontCount; ++i) {
        fonts.push_back(CreateFontByType(dictionaries[i], resources));
        ASSERT_TRUE(fonts.back()->IsUsable());
      }
      EXPECT_EQ(engine.heap.CallCount() - before, c.requests_per_font * (kFontCount - 1));
    });
  }
}

}  // namespace
}  // namespace scryva::testing
