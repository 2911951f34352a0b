#include "fonts/programs/font_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/programs/font_program_loader.h"
#include "pdf/objects/object_parser.h"
#include "pdf/objects/pdf_object.h"
#include "tests/fonts/programs/font_fixture.h"
#include "tests/support/cff_writer.h"
#include "tests/support/engine_scope.h"

namespace scryva::testing {
namespace {

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// An sfnt header with the given tags in its table directory.
Bytes Sfnt(const std::string& magic, const std::vector<std::string>& tags) {
  Bytes b = Text(magic);
  b.push_back(0);
  b.push_back(static_cast<uint8_t>(tags.size()));
  b.resize(12, 0);
  for (const std::string& tag : tags) {
    const Bytes t = Text(tag);
    b.insert(b.end(), t.begin(), t.end());
    b.resize(b.size() + 12, 0);
  }
  return b;
}

TEST(FontFormatTest, FirstBytesTellTheFormat) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  struct Case {
    const char* what;
    Bytes data;
    FontFormat format;
  };
  Bytes version1 = Sfnt("xxxx", {"CFF "});
  version1[0] = 0;
  version1[1] = 1;
  version1[2] = 0;
  version1[3] = 0;
  Bytes cut_directory = Sfnt("OTTO", {"head", "CFF "});
  cut_directory.resize(20);
  const std::vector<Case> cases = {
      {"OTTO with a CFF table", Sfnt("OTTO", {"head", "CFF "}), kFontFormatCff},
      {"OTTO without one", Sfnt("OTTO", {"head", "glyf"}), kFontFormatTrueType},
      {"0x00010000 with a CFF table", version1, kFontFormatCff},
      {"no tables", Sfnt("typ1", {}), kFontFormatTrueType},
      {"true even with a CFF table", Sfnt("true", {"CFF "}), kFontFormatTrueType},
      {"bare CFF", Bytes{1, 0, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kFontFormatCff},
      {"FontType1", Text("%!FontType1-1.0: Test 001.000\n"), kFontFormatType1},
      {"FontType 1", Text("%!FontType 1.0 Test 001.000\n"), kFontFormatType1},
      {"the engine's own header", Text("%!PS-OrvexFont and anything"), kFontFormatType1},
      {"the header of real files", Text("%!PS-AdobeFont-1.0: NimbusSans-Regular 1.00\n"), kFontFormatType1},
      {"13 bytes of FontType1", Text("%!FontType1-1"), kFontFormatUnknown},
      {"PostScript that is no font", Text("%!PS-Adobe-3.0\n%%Pages: 1\n"), kFontFormatUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FontBytes bytes(ctx, c.data);
    RunInEngine(ctx, [&] { EXPECT_EQ(DetectFontFormat(ctx, bytes.Source()), c.format); });
  }
  for (const Bytes& short_data : {Bytes{'O', 'T'}, cut_directory}) {
    const FontBytes bytes(ctx, short_data);
    EXPECT_RUNTIME_ERROR(ctx, DetectFontFormat(ctx, bytes.Source()), kMalformed);
  }
}

TEST(FontFormatTest, RealType1FilesAreRecognised) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  const auto data = ReadFontFile(std::string(kUrwType1Dir) + "/NimbusSans-Regular.t1");
  if (!data) GTEST_SKIP() << "fonts-urw-base35 is not installed";
  const FontBytes bytes(ctx, *data);
  RunInEngine(ctx, [&] { EXPECT_EQ(DetectFontFormat(ctx, bytes.Source()), kFontFormatType1); });
}

TEST(FontProgramLoaderTest, MalformedDataGivesNoProgram) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  CffFixture fixture;
  fixture.glyphs = {{".notdef", 0, Bytes{14}}, {"a", 0, Bytes{14}}};
  const FontBytes good(ctx, WriteCff(fixture));
  fixture.font_names = {"A", "B"};
  const FontBytes bad(ctx, WriteCff(fixture));
  RunInEngine(ctx, [&] {
    FontProgramHandle program;
    CreateFontProgram(program, kFontFormatCff, ctx, good.Source(), true);
    ASSERT_TRUE(program);
    EXPECT_TRUE(program->IsUsable());
    EXPECT_EQ(program->GlyphCount(), 2u);
    CreateFontProgram(program, kFontFormatCff, ctx, bad.Source(), false);
    EXPECT_FALSE(program);
    CreateFontProgram(program, kFontFormatUnknown, ctx, good.Source(), false);
    EXPECT_FALSE(program);
  });
}

TEST(FontProgramLoaderTest, FilteredStreamsAreDecodedBeforeParsing) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  const std::pair<const char*, bool> cases[] = {
      {"<< /Length 10 /Filter /FlateDecode >>", true},
      {"<< /Length 10 /F /AHx >>", true},
      {"<< /Length 10 /Subtype /Type1C >>", false},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    RunInEngine(ctx, [&, text = text, expected = expected] {
      const std::string source = text;
      const PdfObject stream = PdfObject::FromLoaded(
          ctx, ParseObjectFromBytes(ctx, reinterpret_cast<const uint8_t*>(source.data()), source.size()),
          nullptr);
      EXPECT_EQ(FontStreamNeedsDecoding(stream), expected);
    });
  }
}

}  // namespace
}  // namespace scryva::testing
