#include "fonts/simple_font.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fonts/font_cache.h"
#include "fonts/programs/charstring_program.h"
#include "pdf/objects/resource_lookup.h"
#include "tests/fonts/font_test_document.h"
#include "tests/support/cff_writer.h"
#include "tests/support/engine_scope.h"

namespace scryva::testing {
namespace {

Fixed W(int64_t thousandths) { return ThousandthsToFixed(thousandths); }

// Glyphs out of the standard order, so that glyph numbers and standard indexes differ.
std::string EmbeddedCff() {
  CffFixture fixture;
  const Bytes empty = Cat({CsInt(0), CsOp(14)});
  fixture.glyphs = {{".notdef", 0, empty}, {"B", 0, empty}, {"A", 0, empty},
                    {"space", 0, empty}, {"quotesingle", 0, empty}};
  const Bytes bytes = WriteCff(fixture);
  return std::string(bytes.begin(), bytes.end());
}

// 10 the program; 11 its descriptor (MissingWidth 250); 12 a descriptor without program;
// 13 a symbolic one; 14 a stream that is no font; 15 a descriptor with only that; 16 one with
// the refused stream first and the program after it; 17 a symbolic one with only the refused
// stream.
std::map<int, std::string> DescriptorObjects() {
  return {
      {11, "<< /Type /FontDescriptor /Flags 32 /FontFile3 10 0 R /MissingWidth 250 >>"},
      {12, "<< /Type /FontDescriptor /Flags 32 /ItalicAngle 12 /StemV 90 >>"},
      {13, "<< /Type /FontDescriptor /Flags 4 >>"},
      {15, "<< /Type /FontDescriptor /Flags 32 /FontFile3 14 0 R >>"},
      {16, "<< /Type /FontDescriptor /Flags 32 /FontFile 14 0 R /FontFile3 10 0 R >>"},
      {17, "<< /Type /FontDescriptor /Flags 4 /FontFile3 14 0 R >>"},
  };
}

std::map<int, std::pair<std::string, std::string>> FontStreams() {
  return {{10, {"<< /Subtype /Type1C >>", EmbeddedCff()}}, {14, {"<< >>", "not a font at all"}}};
}

FontResources RecordingResources() {
  FontResources resources;
  resources.make_substitute = SubstituteRecorder::Make;
  // ZapfDingbats as without fonts-urw-base35: its cases here are about the substitute.
  resources.dingbats_program_path = u"/nonexistent/D050000L.otf";
  return resources;
}

using Source = SimpleFont::ProgramSource;

struct FontCase {
  const char* what = "";
  std::string font;  // the dictionary's entries besides /Type /Font
  std::optional<int32_t> error;
  bool usable = true;
  Source source = Source::kEmbedded;
  std::vector<std::pair<int, uint32_t>> glyphs;  // code, glyph value
  std::vector<std::pair<int, Fixed>> widths;     // code, advance
};

const std::string kTest = "/Subtype /Type1 /BaseFont /Test /FontDescriptor 11 0 R ";
const std::string kAB = "/FirstChar 65 /LastChar 66 /Widths [500 600] ";
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

FontCase Fails(const char* what, std::string font, int32_t code) {
  FontCase c;
  c.what = what;
  c.font = std::move(font);
  c.error = code;
  return c;
}

FontCase Unusable(const char* what, std::string font, Source source = Source::kEmbedded) {
  FontCase c;
  c.what = what;
  c.font = std::move(font);
  c.usable = false;
  c.source = source;
  return c;
}

std::vector<FontCase> Cases() {
  return {
      {"the program's built-in encoding", kTest + kAB, {}, true, Source::kEmbedded,
       {{65, 2}, {66, 1}, {32, 3}, {67, 0}, {39, 0}},
       {{65, W(500)}, {66, W(600)}, {64, W(250)}, {67, W(250)}}},
      {"Differences over the built-in encoding",
       kTest + kAB + "/Encoding << /Differences [65 /B /A] >>", {}, true, Source::kEmbedded,
       {{65, 1}, {66, 2}, {32, 3}}, {}},
      {"Differences beginning with a name start at code 0",
       kTest + kAB + "/Encoding << /Differences [/space /A] >>", {}, true, Source::kEmbedded,
       {{0, 3}, {1, 2}, {65, 2}}, {}},
      {"Differences codes outside 0-255 place nothing",
       kTest + kAB + "/Encoding << /Differences [254 /A /B /space -2 /B /B /A] >>", {}, true,
       Source::kEmbedded, {{254, 2}, {255, 1}, {0, 2}, {1, 0}}, {}},
      Fails("a Differences element of another type", kTest + kAB + "/Encoding << /Differences [65 (A)] >>", 2),
      {"PDFDocEncoding reads the WinAnsiEncoding names", kTest + kAB + "/Encoding /PDFDocEncoding",
       {}, true, Source::kEmbedded, {{39, 4}, {32, 3}, {160, 3}, {65, 2}}, {}},
      {"an unknown Encoding name keeps the built-in encoding", kTest + kAB + "/Encoding /Custom",
       {}, true, Source::kEmbedded, {{39, 0}, {65, 2}}, {}},
      {"BaseEncoding with Differences",
       kTest + kAB + "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [66 /A] >>", {},
       true, Source::kEmbedded, {{39, 4}, {66, 2}, {65, 2}}, {}},
      Fails("an unknown BaseEncoding", kTest + kAB + "/Encoding << /BaseEncoding /Foo >>", 2),
      Fails("an Encoding of another type", kTest + kAB + "/Encoding 5", 2),
      {"Widths shorter than the range: MissingWidth after them",
       kTest + "/FirstChar 65 /LastChar 70 /Widths [500]", {}, true, Source::kEmbedded, {},
       {{65, W(500)}, {66, W(250)}, {70, W(250)}, {71, W(250)}}},
      {"Widths of 1000 and beyond stay positive, saturated",
       kTest + "/FirstChar 0 /LastChar 2 /Widths [1000 2000000000 500.9]", {}, true,
       Source::kEmbedded, {}, {{0, 65535}, {1, kMax}, {2, W(500)}}},
      Fails("FirstChar 256", kTest + "/FirstChar 256 /LastChar 256 /Widths [1]", 2),
      Fails("FirstChar negative", kTest + "/FirstChar -1 /LastChar 3 /Widths [1 2 3]", 2),
      Fails("LastChar before FirstChar", kTest + "/FirstChar 66 /LastChar 65 /Widths [1]", 2),
      Fails("LastChar beyond 255 with enough Widths",
       kTest + "/FirstChar 255 /LastChar 256 /Widths [1 2]", 2),
      // What a damaged dictionary still says is used.
      {"no Widths and no standard name: the widths of the standard font it looks like",
       kTest, {}, true, Source::kEmbedded, {{65, 2}}, {{65, W(667)}, {32, W(278)}}},
      {"no BaseFont", "/Subtype /Type1 /FontDescriptor 11 0 R " + kAB, {}, true,
       Source::kEmbedded, {{65, 2}}, {{65, W(500)}}},
      {"a BaseFont string", "/Subtype /Type1 /BaseFont (Test) /FontDescriptor 11 0 R " + kAB, {},
       true, Source::kEmbedded, {{65, 2}}, {{65, W(500)}}},
      {"a FontDescriptor without Flags",
       "/Subtype /Type1 /BaseFont /Test /FontDescriptor << /FontFile3 10 0 R >> " + kAB, {},
       true, Source::kEmbedded, {{65, 2}}, {{66, W(600)}}},
      {"no LastChar: the Widths array's end",
       kTest + "/FirstChar 65 /Widths [500 600]", {}, true, Source::kEmbedded, {},
       {{65, W(500)}, {66, W(600)}, {67, W(250)}}},
      {"a FontDescriptor that is no dictionary: the substitute with the Widths",
       "/Subtype /Type1 /BaseFont /Test /FontDescriptor 5 " + kAB, {}, true,
       Source::kSubstitute, {{65, 34}}, {{65, W(500)}, {66, W(600)}}},
      {"no FontDescriptor, not standard: the substitute with the Widths",
       "/Subtype /TrueType /BaseFont /GoNoto " + kAB, {}, true, Source::kSubstitute,
       {{65, 34}}, {{65, W(500)}}},
      {"no FontDescriptor nor Widths: the widths of the look-alike, here Helvetica",
       "/Subtype /TrueType /BaseFont /Tahoma", {}, true, Source::kSubstitute, {{65, 34}},
       {{65, W(667)}}},
      {"a fixed-pitch name looks like Courier", "/Subtype /Type1 /BaseFont /Monaco", {}, true,
       Source::kSubstitute, {{65, 34}}, {{65, W(600)}, {32, W(600)}}},
      {"a bold serif name looks like Times-Bold", "/Subtype /Type1 /BaseFont /Georgia-Bold", {},
       true, Source::kSubstitute, {{65, 34}}, {{65, W(722)}}},
      {"a refused symbolic program with Differences: the substitute by the names",
       "/Subtype /Type1 /BaseFont /Test /FontDescriptor 17 0 R "
       "/Encoding << /Differences [65 /B] >> " + kAB,
       {}, true, Source::kSubstitute, {{65, 35}}, {{65, W(500)}}},
      Fails("no Subtype", "/BaseFont /Test /FontDescriptor 11 0 R " + kAB, 2),
      Fails("a Subtype that is a string", "/Subtype (Type1) /BaseFont /Test " + kAB, 2),
      Fails("a descendant font used directly", "/Subtype /CIDFontType0 /BaseFont /Test", 5),
      {"an embedded program in its own order under a standard name, without Widths",
       "/Subtype /Type1 /BaseFont /Helvetica /FontDescriptor 11 0 R", {}, true,
       Source::kEmbedded, {{65, 2}, {66, 1}},
       {{65, W(667)}, {66, W(667)}, {32, W(278)}, {39, W(278)}}},
      {"a refused program, then an accepted one",
       "/Subtype /Type1 /BaseFont /Test /FontDescriptor 16 0 R " + kAB, {}, true,
       Source::kEmbedded, {{65, 2}}, {{65, W(500)}}},
      {"only a refused program: the substitute",
       "/Subtype /Type1 /BaseFont /Test /FontDescriptor 15 0 R " + kAB, {}, true,
       Source::kSubstitute, {{65, 34}, {66, 35}}, {{65, W(500)}, {67, W(0)}}},
      {"Helvetica with Widths but no FontDescriptor: the standard widths",
       "/Subtype /Type1 /BaseFont /Helvetica /FirstChar 0 /LastChar 0 /Widths [5]", {}, true,
       Source::kStandard, {{65, 34}}, {{34, W(355)}, {65, W(667)}, {0, W(278)}, {64, W(1015)}}},
      {"Times-Roman: a name outside the standard ones takes .notdef's width",
       "/Subtype /Type1 /BaseFont /Times-Roman /Encoding << /Differences [65 /foo] >>", {}, true,
       Source::kStandard, {{65, 0}, {66, 35}}, {{65, W(250)}, {66, W(667)}}},
      {"Arial,Bold is Helvetica-Bold", "/Subtype /TrueType /BaseFont /Arial,Bold", {}, true,
       Source::kStandard, {}, {{65, W(722)}}},
      {"Arial-BoldMT without a program is Helvetica-Bold, drawn with its own Widths",
       "/Subtype /TrueType /BaseFont /Arial-BoldMT /FontDescriptor 12 0 R /Encoding "
       "/WinAnsiEncoding /FirstChar 65 /LastChar 65 /Widths [700]",
       {}, true, Source::kStandard, {}, {{65, W(700)}}},
      Unusable("a symbolic font without Encoding has no substitute",
       "/Subtype /Type1 /BaseFont /Frutiger /FontDescriptor 13 0 R " + kAB),
      Unusable("ZapfDingbats without program or descriptor", "/Subtype /Type1 /BaseFont /ZapfDingbats", Source::kNone),
      Unusable("ZapfDingbats, symbolic, Differences: no substitute",
       "/Subtype /Type1 /BaseFont /ZapfDingbats /FontDescriptor 13 0 R "
       "/Encoding << /Differences [65 /a1] >> " + kAB, Source::kNone),
      {"ZapfDingbats, symbolic, a standard encoding name: the substitute",
       "/Subtype /Type1 /BaseFont /ZapfDingbats /FontDescriptor 13 0 R "
       "/Encoding /WinAnsiEncoding " + kAB,
       {}, true, Source::kSubstitute, {{65, 34}}, {{65, W(500)}}},
  };
}

TEST(SimpleFontTest, DictionaryCases) {
  for (const FontCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    TestEngine engine;
    EngineContext& ctx = engine.Context();
    RunInEngine(ctx, [&] {
      std::map<int, std::string> objects = DescriptorObjects();
      objects[20] = "<< /Type /Font " + c.font + " >>";
      FontTestDocument doc(ctx, objects, FontStreams());
      FontCache cache(ctx, RecordingResources());
      const PdfObject dictionary = doc.Object(20);
      if (c.error) {
        EXPECT_RUNTIME_ERROR(ctx, LookupCachedFont(cache, dictionary), *c.error);
        EXPECT_EQ(cache.Count(), 0u);
        return;
      }
      const PdfFontHandle font = LookupCachedFont(cache, dictionary);
      ASSERT_TRUE(font);
      EXPECT_EQ(font->IsUsable(), c.usable);
      const auto& simple = static_cast<const SimpleFont&>(*font);
      if (c.usable || c.source == Source::kNone) {
        EXPECT_EQ(simple.Source(), c.source);
      }
      if (!c.usable) return;
      const auto* map = dynamic_cast<const SingleByteCodeMap*>(font->CodeMap());
      ASSERT_NE(map, nullptr);
      for (const auto& [code, glyph] : c.glyphs) EXPECT_EQ(map->glyphs[code], glyph) << code;
      for (const auto& [code, width] : c.widths) EXPECT_EQ(map->widths[code], width) << code;
    });
  }
}

TEST(SimpleFontTest, DecodeGivesGlyphWidthAndWordSpace) {
  SingleByteCodeMap map;
  map.glyphs[32] = 7;
  map.widths[32] = 1234;
  map.glyphs[65] = 9;
  const uint8_t text[] = {65, 32};
  const uint8_t* cursor = text;
  DecodedGlyph out;
  map.Decode(cursor, text + 2, out);
  EXPECT_EQ(out.glyph, 9u);
  EXPECT_FALSE(out.word_space);
  map.Decode(cursor, text + 2, out);
  EXPECT_EQ(out.glyph, 7u);
  EXPECT_EQ(out.advance, 1234);
  EXPECT_TRUE(out.word_space);
  EXPECT_EQ(cursor, text + 2);
}

TEST(SimpleFontTest, SubstituteRequestFromTheDescriptor) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    std::map<int, std::string> objects = DescriptorObjects();
    objects[20] = "<< /Type /Font /Subtype /Type1 /BaseFont /Frutiger /FontDescriptor 12 0 R "
                  "/FirstChar 65 /LastChar 68 /Widths [640 3000 100000 -5] /Encoding << /Differences "
                  "[66 /A] >> >>";
    FontTestDocument doc(ctx, objects, FontStreams());
    FontCache cache(ctx, RecordingResources());
    SubstituteRecorder::calls = 0;
    const PdfFontHandle font = LookupCachedFont(cache, doc.Object(20));
    ASSERT_TRUE(font->IsUsable());
    EXPECT_EQ(SubstituteRecorder::calls, 1);
    const SubstitutionRequest& request = SubstituteRecorder::request;
    EXPECT_EQ(request.flags, 32u);
    EXPECT_EQ(request.stem_v, 90);
    EXPECT_EQ(request.cap_height, 680);
    EXPECT_EQ(request.x_height, 0);
    EXPECT_EQ(request.italic_angle, 0);  // a positive angle is upright
    // Both codes name "A" (standard index 34): the larger width wins, in whole thousandths.
    ASSERT_EQ(SubstituteRecorder::widths.size(), 230u);
    EXPECT_EQ(SubstituteRecorder::widths[34], 2999);
    EXPECT_EQ(SubstituteRecorder::widths[35], 0);
    // Whole thousandths are clamped to 0..65535: "C" and "D".
    EXPECT_EQ(SubstituteRecorder::widths[36], 65535);
    EXPECT_EQ(SubstituteRecorder::widths[37], 0);
  });
}

TEST(SimpleFontTest, StandardFontsDrawThroughTheBuiltInSubstitutes) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    FontTestDocument doc(ctx, {{20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}});
    FontCache cache(ctx, FontResources{});
    const PdfFontHandle font = LookupCachedFont(cache, doc.Object(20));
    ASSERT_TRUE(font->IsUsable());
    EXPECT_EQ(cache.Count(), 1u);
    const auto& map = static_cast<const SingleByteCodeMap&>(*font->CodeMap());
    // Helvetica's own advances, not the substitute's: space 278, "A" 667.
    EXPECT_EQ(map.widths[32], W(278));
    EXPECT_EQ(map.widths[65], W(667));
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    EXPECT_STREQ(font->Program()->GlyphNames(arena)[map.glyphs[65]], "A");
  });
}

TEST(SimpleFontTest, SymbolIsReadFromTheInstalledProgram) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    FontTestDocument doc(ctx, {{20, "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>"}});
    FontCache cache(ctx, FontResources{});
    const PdfFontHandle font = LookupCachedFont(cache, doc.Object(20));
    if (!font->IsUsable()) GTEST_SKIP() << "fonts-urw-base35 is not installed";
    const auto& map = static_cast<const SingleByteCodeMap&>(*font->CodeMap());
    // Code 34 of the Symbol encoding is "universal", the program's glyph 3.
    EXPECT_EQ(map.glyphs[34], 3u);
    EXPECT_EQ(map.widths[34], W(713));
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    EXPECT_STREQ(font->Program()->GlyphNames(arena)[3], "universal");
  });
}

TEST(SimpleFontTest, ZapfDingbatsIsReadFromTheInstalledProgram) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    FontTestDocument doc(ctx, {{20, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>"}});
    FontCache cache(ctx, FontResources{});
    const PdfFontHandle font = LookupCachedFont(cache, doc.Object(20));
    if (!font->IsUsable()) GTEST_SKIP() << "fonts-urw-base35 is not installed";
    EXPECT_EQ(static_cast<const SimpleFont&>(*font).Source(), SimpleFont::ProgramSource::kStandard);
    const auto& map = static_cast<const SingleByteCodeMap&>(*font->CodeMap());
    // Code 33 of the font's own encoding is "a1", 974 wide.
    EXPECT_EQ(map.widths[33], W(974));
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    EXPECT_STREQ(font->Program()->GlyphNames(arena)[map.glyphs[33]], "a1");
  });
}

TEST(SimpleFontTest, InstalledStandardProgramsDrawPageTextWithoutStemHints) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    FontTestDocument doc(ctx, {{20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}});
    FontCache cache(ctx, FontResources{});
    const PdfFontHandle font = LookupCachedFont(cache, doc.Object(20));
    if (static_cast<const SimpleFont&>(*font).Source() != SimpleFont::ProgramSource::kStandard) {
      GTEST_SKIP() << "fonts-urw-base35 is not installed";
    }
    const auto* program = dynamic_cast<const CharstringProgram*>(font->Program().Get());
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->StemHintsEnabled());
  });
}

TEST(SimpleFontTest, SymbolWithoutItsProgramIsHandledAsZapfDingbats) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    FontTestDocument doc(ctx, {{20, "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>"}});
    FontResources resources;
    resources.symbol_program_path = u"/nonexistent/StandardSymbolsPS.otf";
    resources.dingbats_program_path = u"/nonexistent/D050000L.otf";
    FontCache cache(ctx, resources);
    EXPECT_FALSE(LookupCachedFont(cache, doc.Object(20))->IsUsable());
  });
}

TEST(FontCacheTest, TwoNamesForOneDictionaryShareOneFont) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    std::map<int, std::string> objects = DescriptorObjects();
    objects[20] = "<< /Type /Font " + kTest + kAB + " >>";
    objects[21] = "<< /Type /Font " + kTest + kAB + " >>";
    objects[30] = "<< /Font << /F1 20 0 R /F2 20 0 R /F3 21 0 R >> >>";
    FontTestDocument doc(ctx, objects, FontStreams());
    FontCache cache(ctx, RecordingResources());
    const OptionalObject resources(doc.Object(30));
    const PdfFontHandle f1 = LookupCachedFont(cache, LookupResource(ctx, resources, "Font", "F1"));
    const PdfFontHandle f2 = LookupCachedFont(cache, LookupResource(ctx, resources, "Font", "F2"));
    const PdfFontHandle f3 = LookupCachedFont(cache, LookupResource(ctx, resources, "Font", "F3"));
    EXPECT_EQ(f1.Get(), f2.Get());
    EXPECT_NE(f1.Get(), f3.Get());
    EXPECT_EQ(cache.Count(), 2u);
    // The cache's reference and the three handles'.
    EXPECT_EQ(f1->ReferenceCount(), 3);
  });
}

TEST(FontCacheTest, AnUnusableFontIsBuiltOnce) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    FontTestDocument doc(ctx, {{20, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}});
    static int attempts = 0;
    attempts = 0;
    FontResources resources;
    resources.make_substitute = [](EngineContext&, const SubstitutionRequest&,
                                   std::span<const uint16_t, kSubstituteGlyphCount>) {
      ++attempts;
      return FontProgramHandle();
    };
    resources.standard_font_folder.clear();
    FontCache cache(ctx, resources);
    const PdfFontHandle first = LookupCachedFont(cache, doc.Object(20));
    const PdfFontHandle again = LookupCachedFont(cache, doc.Object(20));
    EXPECT_FALSE(first->IsUsable());
    EXPECT_EQ(first.Get(), again.Get());
    EXPECT_EQ(attempts, 1);
  });
}

TEST(FontCacheTest, AFailedFontIsTriedAgainAndNeverCached) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    FontTestDocument doc(ctx, {{20, "<< /Type /Font /Subtype /Type0 /BaseFont /X >>"}});
    FontCache cache(ctx, FontResources{});
    EXPECT_RUNTIME_ERROR(ctx, LookupCachedFont(cache, doc.Object(20)), 2);
    EXPECT_RUNTIME_ERROR(ctx, LookupCachedFont(cache, doc.Object(20)), 2);
    EXPECT_EQ(cache.Count(), 0u);
  });
}

TEST(FontCacheTest, TheKeyIsTheDictionarysPositionAndContainer) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    FontTestDocument doc(ctx, {{20, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}});
    const PdfObject dictionary = doc.Object(20);
    const RefKey key = FontDictionaryKey(dictionary);
    EXPECT_GT(key.value, 0);
    EXPECT_EQ(key.second, 0);
    // Loaded again after the object cache let it go: the same key.
    doc.Document().Objects().Clear();
    EXPECT_EQ(FontDictionaryKey(doc.Object(20)), key);
    EXPECT_RUNTIME_ERROR(ctx, FontDictionaryKey(doc.Object(1).Get("Type")), 2);
  });
}

TEST(PdfFontTest, GlyphBoxOffsetsUseAscentAndDescent) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    FontTestDocument doc(ctx, {{20, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}});
    FontCache cache(ctx, RecordingResources());
    const PdfFontHandle font = LookupCachedFont(cache, doc.Object(20));
    FixedPoint top;
    FixedPoint bottom;
    font->GlyphBoxOffsets(FixedMatrix{2 * kFixedOne, 0, 0, 2 * kFixedOne, 100, 100}, top, bottom);
    EXPECT_EQ(top, (FixedPoint{0, 2 * kFontAscent}));
    EXPECT_EQ(bottom, (FixedPoint{0, 2 * kFontDescent}));
  });
}

}  // namespace
}  // namespace scryva::testing

namespace scryva::testing {
namespace {

// A program that chooses glyphs by index through its own character map, as TrueType programs
// do: code c maps to glyph 1000 + c; its names are ".notdef", "A", "B".
class IndexProgram final : public FontProgram {
 public:
  explicit IndexProgram(EngineContext& ctx) : FontProgram(ctx, DataSourceHandle()) {}

  bool HasOutlines() const override { return true; }
  FixedRect BoundingBox() const override { return FixedRect{}; }
  uint32_t GlyphCount() const override { return 3; }
  FixedMatrix FontMatrix() const override { return FixedMatrix{}; }
  GlyphSelectorKind GlyphSelector() const override { return kGlyphsByIndex; }
  const char* const* GlyphNames(Arena&) override { return kNames; }
  const char* const* BuiltInEncoding(Arena&) override { return nullptr; }
  const uint16_t* CharToGlyph(Arena& arena, int32_t encoding, bool symbolic) override {
    last_kind = encoding;
    last_symbolic = symbolic;
    auto* glyphs = static_cast<uint16_t*>(arena.Allocate(256 * sizeof(uint16_t)));
    for (int c = 0; c < 256; ++c) glyphs[c] = static_cast<uint16_t>(1000 + c);
    return glyphs;
  }
  CountedHandle<ScaledFont> CreateScaledFont(const FixedMatrix&) override { return {}; }

  static inline int32_t last_kind = -1;
  static inline bool last_symbolic = false;

 private:
  static constexpr const char* kNames[3] = {".notdef", "A", "B"};
};

FontProgramHandle MakeIndexProgram(EngineContext& ctx, const SubstitutionRequest&,
                                   std::span<const uint16_t, kSubstituteGlyphCount>) {
  return MakeCounted<IndexProgram>(ctx, ctx);
}

TEST(SimpleFontTest, GlyphIndexProgramsMapCodesThroughTheirCharacterMap) {
  struct Case {
    const char* font;
    std::optional<int32_t> error;
    int32_t kind;
    bool symbolic;
    std::vector<std::pair<int, uint32_t>> glyphs;
  };
  const std::string helvetica = "/Subtype /TrueType /BaseFont /Helvetica ";
  const Case cases[] = {
      {"/Encoding /WinAnsiEncoding", {}, 3, false, {{65, 1065}}},
      {"/Encoding /MacRomanEncoding", {}, 1, false, {{0, 1000}}},
      {"/Encoding /MacExpertEncoding", {}, 2, false, {}},
      {"", {}, 0, false, {}},
      {"/FontDescriptor << /Flags 4 >> /Encoding /StandardEncoding", {}, 0, true, {}},
      // Names land only at codes 0 to 255, by the program's glyph names.
      {"/Encoding << /Differences [-1 /A /B 255 /A /B 66 /nosuchglyph] >>", {}, 0, false,
       {{0, 2}, {255, 1}, {1, 1001}, {66, 1066}}},
      {"/Encoding << /Differences [/A] >>", 2, 0, false, {}},
      {"/Encoding << /Differences [] >>", 2, 0, false, {}},
      {"/Encoding << /Differences [3 3.5] >>", 2, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    TestEngine engine;
    EngineContext& ctx = engine.Context();
    RunInEngine(ctx, [&] {
      FontTestDocument doc(ctx, {{20, "<< /Type /Font " + helvetica + c.font + " >>"}});
      FontResources resources;
      resources.make_substitute = MakeIndexProgram;
      // Helvetica as without fonts-urw-base35: the substitute draws it.
      resources.standard_font_folder.clear();
      FontCache cache(ctx, resources);
      if (c.error) {
        EXPECT_RUNTIME_ERROR(ctx, LookupCachedFont(cache, doc.Object(20)), *c.error);
        return;
      }
      IndexProgram::last_kind = -1;
      const PdfFontHandle font = LookupCachedFont(cache, doc.Object(20));
      ASSERT_TRUE(font->IsUsable());
      EXPECT_EQ(IndexProgram::last_kind, c.kind);
      EXPECT_EQ(IndexProgram::last_symbolic, c.symbolic);
      const auto& map = static_cast<const SingleByteCodeMap&>(*font->CodeMap());
      for (const auto& [code, glyph] : c.glyphs) EXPECT_EQ(map.glyphs[code], glyph) << code;
    });
  }
}

}  // namespace
}  // namespace scryva::testing
