#include "fonts/type0_font.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fonts/cid_font_resources.h"
#include "fonts/font_cache.h"
#include "fonts/glyph_path_sink.h"
#include "fonts/simple_font.h"
#include "tests/fonts/font_test_document.h"
#include "tests/support/cff_writer.h"
#include "tests/support/engine_scope.h"
#include "platform/fonts/device_context.h"
#include "runtime/arena.h"
#include "runtime/cache_map_base.h"
#include "runtime/cache_registry.h"
#include "runtime/engine_context.h"
#include "runtime/named_object_cache.h"
#include "runtime/task.h"
#include "tests/support/external_tools.h"

namespace scryva::testing {
namespace {

// A CID-keyed CFF program with glyphs for CIDs 0, 1, 2 and 843.
std::string CidKeyedCff(uint32_t sfnt_offset = 0) {
  CffFixture fixture;
  const Bytes empty = Cat({CsInt(0), CsOp(14)});
  fixture.cid_keyed = true;
  fixture.fd_privates = {Bytes{}};
  fixture.glyphs = {{"", 0, empty}, {"", 1, empty}, {"", 2, empty}, {"", 843, empty}};
  fixture.sfnt_offset = sfnt_offset;
  const Bytes bytes = WriteCff(fixture);
  return std::string(bytes.begin(), bytes.end());
}

constexpr char kJapan1[] = "<< /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >>";

// Object 20 the Type 0 font over CIDFont 21 with the given entries; 10 the embedded program,
// 11 its descriptor, 12 a descriptor without program (serif), 13 a CIDToGIDMap stream, 14 an
// embedded encoding CMap.
struct Type0Case {
  std::string type0 = "/Encoding /Identity-H";
  std::string cid_font = std::string("/Subtype /CIDFontType0 /FontDescriptor 11 0 R ") +
                         "/CIDSystemInfo " + kJapan1;
};

class Type0Fixture {
 public:
  Type0Fixture(EngineContext& ctx, const Type0Case& c)
      : doc_(ctx,
             {{11, "<< /Type /FontDescriptor /Flags 4 /FontFile3 10 0 R >>"},
              {12, "<< /Type /FontDescriptor /Flags 6 >>"},
              {20, "<< /Type /Font /Subtype /Type0 /BaseFont /Test " + c.type0 +
                       " /DescendantFonts [21 0 R] >>"},
              {21, "<< /Type /Font /BaseFont /Test " + c.cid_font + " >>"}},
             {{10, {"<< /Subtype /CIDFontType0C >>", CidKeyedCff()}},
              {13, {"<< >>", std::string("\x00\x09\x00\x05\x00\x07", 6)}},
              {14, {"<< /Type /CMap >>",
                    "1 begincodespacerange <00> <FF> endcodespacerange "
                    "2 begincidrange <41> <42> 2147483647 <43> <44> 1 endcidrange"}}}) {}

  PdfObject Font() { return doc_.Object(20); }

 private:
  FontTestDocument doc_;
};

struct Decoded {
  uint32_t glyph;
  Fixed advance;
  size_t consumed;
};

Decoded DecodeOne(const PdfFont& font, const std::string& bytes) {
  const uint8_t* begin = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint8_t* cursor = begin;
  DecodedGlyph out;
  font.CodeMap()->Decode(cursor, begin + bytes.size(), out);
  return Decoded{out.glyph, out.advance, static_cast<size_t>(cursor - begin)};
}

Fixed W(int64_t thousandths) { return ThousandthsToFixed(thousandths); }

struct DecodeCase {
  const char* what;
  Type0Case font;
  std::string code;
  Decoded expected;
};

Type0Case WithCidFont(const std::string& extra, const char* subtype = "/CIDFontType0") {
  Type0Case c;
  c.cid_font = std::string("/Subtype ") + subtype + " /FontDescriptor 11 0 R /CIDSystemInfo " +
               kJapan1 + " " + extra;
  return c;
}

Type0Case WithEncoding(const std::string& encoding, const std::string& extra = "",
                       const char* subtype = "/CIDFontType0") {
  Type0Case c = WithCidFont(extra, subtype);
  c.type0 = "/Encoding " + encoding;
  return c;
}

TEST(Type0FontTest, DecodeCases) {
  const std::string w = "/W [1 [500 600] 10 20 1000]";
  const std::vector<DecodeCase> cases = {
      {"Identity-H: two bytes are the CID", WithCidFont(w), std::string("\x00\x01", 2),
       {1, W(500), 2}},
      {"an array of widths runs on", WithCidFont(w), std::string("\x00\x02", 2), {2, W(600), 2}},
      {"a width range", WithCidFont(w), std::string("\x00\x14", 2), {20, kFixedOne - 1, 2}},
      {"outside W: DW", WithCidFont(w + " /DW 2000"), std::string("\x00\x15", 2),
       {21, 131071, 2}},
      {"an odd last byte is CID 0, drawn as Japan1's notdef substitute", WithCidFont(w),
       std::string("\x05", 1), {633, kFixedOne - 1, 1}},
      {"a later W entry wins", WithCidFont("/W [5 10 300 7 [700]]"), std::string("\x00\x07", 2),
       {7, W(700), 2}},
      {"it hides the rest of the range it starts in", WithCidFont("/W [5 10 300 7 [700]]"),
       std::string("\x00\x08", 2), {8, kFixedOne - 1, 2}},
      {"a range before an entry inside it keeps its start",
       WithCidFont("/W [32 [719] 0 180 719]"), std::string("\x00\x1F", 2), {31, W(719), 2}},
      {"but not what follows the entry", WithCidFont("/W [32 [719] 0 180 719]"),
       std::string("\x00\x21", 2), {33, kFixedOne - 1, 2}},
      {"of equal starts the later entry", WithCidFont("/W [5 10 300 5 [700]]"),
       std::string("\x00\x05", 2), {5, W(700), 2}},
      {"a range of 2^31 CIDs is one entry", WithCidFont("/W [0 2147483647 500]"),
       std::string("\xFF\xFF", 2), {65535, W(500), 2}},
      {"widths above 500 do not wrap", WithCidFont("/W [3 3 40000]"), std::string("\x00\x03", 2),
       {3, static_cast<Fixed>((int64_t{40000} * 4294967) >> 16), 2}},
      {"a predefined CMap", WithEncoding("/90ms-RKSJ-H"), "\x82\xA0", {843, kFixedOne - 1, 2}},
      {"an embedded CMap", WithEncoding("14 0 R"), "C", {1, kFixedOne - 1, 1}},
      {"CIDToGIDMap gives the glyph", WithEncoding("/Identity-H", "/CIDToGIDMap 13 0 R",
                                                   "/CIDFontType2"),
       std::string("\x00\x02", 2), {7, kFixedOne - 1, 2}},
      {"a CID beyond the map is its own glyph number",
       WithEncoding("/Identity-H", "/CIDToGIDMap 13 0 R", "/CIDFontType2"),
       std::string("\x00\x03", 2), {3, kFixedOne - 1, 2}},
      {"so is 2^31, whose 2 x CID + 1 wraps to 1 in 32 bits (the map's first entry, 9)",
       WithEncoding("14 0 R", "/CIDToGIDMap 13 0 R", "/CIDFontType2"), "B",
       {0x80000000u, kFixedOne - 1, 1}},
  };
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunInEngine(ctx, [&] {
      Type0Fixture fixture(ctx, c.font);
      FontCache cache(ctx, FontResources{});
      const PdfFontHandle font = LookupCachedFont(cache, fixture.Font());
      ASSERT_TRUE(font->IsUsable());
      const Decoded got = DecodeOne(*font, c.code);
      EXPECT_EQ(got.glyph, c.expected.glyph);
      EXPECT_EQ(got.advance, c.expected.advance);
      EXPECT_EQ(got.consumed, c.expected.consumed);
    });
  }
}

TEST(Type0FontTest, VerticalMetrics) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    Type0Fixture fixture(ctx, WithEncoding("/Identity-V", "/W2 [1 [-500 250 880]]"));
    FontCache cache(ctx, FontResources{});
    const PdfFontHandle font = LookupCachedFont(cache, fixture.Font());
    ASSERT_TRUE(font->CodeMap()->IsVertical());
    const std::string codes("\x00\x02\x00\x01", 4);
    const uint8_t* cursor = reinterpret_cast<const uint8_t*>(codes.data());
    const uint8_t* end = cursor + codes.size();
    DecodedGlyph out;
    font->CodeMap()->Decode(cursor, end, out);
    // No DW2: advance -1.0, origin 0.88 up and half the width across.
    EXPECT_EQ(out.w1y, -65536);
    EXPECT_EQ(out.vy, 57671);
    EXPECT_EQ(out.vx, (kFixedOne - 1) / 2);
    font->CodeMap()->Decode(cursor, end, out);
    EXPECT_EQ(out.w1y, ThousandthsFractionToFixed(-500 * kFixedOne));
    EXPECT_EQ(out.vx, ThousandthsFractionToFixed(250 * kFixedOne));
    EXPECT_EQ(out.vy, ThousandthsFractionToFixed(880 * kFixedOne));
  });
}

TEST(Type0FontTest, MalformedDictionariesAreCodeTwo) {
  const std::vector<std::pair<const char*, Type0Case>> cases = {
      {"an encoding that is a number", WithEncoding("5")},
      {"a W entry that is a name", WithCidFont("/W [1 /x]")},
      {"a W start that is not an integer", WithCidFont("/W [(a) 1 2]")},
      {"a W2 entry that is a name", WithCidFont("/W2 [1 /x]")},
      {"a CIDToGIDMap that is a number", WithEncoding("/Identity-H", "/CIDToGIDMap 5",
                                                      "/CIDFontType2")},
      {"no CIDSystemInfo", [] {
         Type0Case c;
         c.cid_font = "/Subtype /CIDFontType0 /FontDescriptor 11 0 R";
         return c;
       }()},
      {"a Supplement that is a string", [] {
         Type0Case c;
         c.cid_font = "/Subtype /CIDFontType0 /FontDescriptor 11 0 R /CIDSystemInfo << "
                      "/Registry (Adobe) /Ordering (Japan1) /Supplement (6) >>";
         return c;
       }()},
  };
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  for (const auto& [what, type0_case] : cases) {
    SCOPED_TRACE(what);
    const Type0Case& c = type0_case;  // a lambda may not capture a structured binding (clang 14)
    RunInEngine(ctx, [&] {
      Type0Fixture fixture(ctx, c);
      FontCache cache(ctx, FontResources{});
      EXPECT_RUNTIME_ERROR(ctx, LookupCachedFont(cache, fixture.Font()), kMalformed);
    });
  }
}

// A CIDFont resource folder in a scratch directory.
class ResourceFolder {
 public:
  void Add(const std::string& file) {
    std::ofstream(scratch_.File(file), std::ios::binary) << CidKeyedCff(32);
  }
  FontResources Resources(FontProgramHandle (*platform)(EngineContext&, int32_t, int32_t, bool,
                                                        bool) = CreatePlatformFont) const {
    FontResources resources;
    const std::string& path = scratch_.Path();
    resources.cid_font_folder.assign(path.begin(), path.end());
    resources.make_platform_font = platform;
    return resources;
  }

 private:
  ScratchDirectory scratch_;
};

FontProgramHandle RecordingPlatformFont(EngineContext& ctx, int32_t, int32_t, bool, bool) {
  return MakeCounted<StandardOrderProgram>(ctx, ctx);
}

struct SourceCase {
  const char* what;
  std::vector<std::string> files;
  const char* ordering;
  bool serif;
  bool platform;
  std::optional<Type0Font::ProgramSource> source;  // none: not usable
  std::optional<int32_t> error = std::nullopt;
};

TEST(Type0FontTest, ProgramsOfFontsWithoutEmbeddedOnes) {
  using Source = Type0Font::ProgramSource;
  const std::vector<SourceCase> cases = {
      {"the resource named by BaseFont", {"Test.otf"}, "Japan1", false, true, Source::kResource},
      {"then the platform font", {}, "Japan1", false, true, Source::kPlatform},
      {"then the substitute", {"TamirGoPro-Medium.otf"}, "Japan1", false, false,
       Source::kSubstitute},
      {"a Japanese serif font takes the gothic when the mincho is missing",
       {"TamirGoPro-Medium.otf"}, "Japan1", true, false, Source::kSubstitute},
      {"a GB1 sans font without its substitute draws its Latin characters",
       {"TamirGoPro-Medium.otf"}, "GB1", false, false, Source::kSubstituteByCharacter},
      {"Korea1 tries its substitute", {"OrvexMyungjoStd-Medium.otf"}, "Korea1", false, false,
       Source::kSubstitute},
      {"an unknown collection has none", {"TamirGoPro-Medium.otf"}, "Identity", false, false,
       std::nullopt},
      {"a compressed resource is refused", {"Test.otf.zz"}, "Japan1", false, false, std::nullopt,
       kUnsupported},
  };
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Resource programs are cached engine-wide by name: a fresh engine per case.
    TestEngine engine;
    EngineContext& ctx = engine.Context();
    RunInEngine(ctx, [&] {
      ResourceFolder folder;
      for (const std::string& file : c.files) folder.Add(file);
      Type0Case font;
      font.cid_font = std::string("/Subtype /CIDFontType0 /FontDescriptor ") +
                      (c.serif ? "12" : "13") + " 0 R /CIDSystemInfo << /Registry (Adobe) " +
                      "/Ordering (" + c.ordering + ") /Supplement 2 >>";
      FontTestDocument doc(ctx,
                           {{12, "<< /Type /FontDescriptor /Flags 6 >>"},
                            {13, "<< /Type /FontDescriptor /Flags 4 >>"},
                            {20, "<< /Type /Font /Subtype /Type0 /BaseFont /Test " + font.type0 +
                                     " /DescendantFonts [21 0 R] >>"},
                            {21, "<< /Type /Font /BaseFont /Test " + font.cid_font + " >>"}});
      FontCache cache(ctx, folder.Resources(c.platform ? RecordingPlatformFont
                                                       : CreatePlatformFont));
      if (c.error) {
        EXPECT_RUNTIME_ERROR(ctx, LookupCachedFont(cache, doc.Object(20)), *c.error);
        return;
      }
      const PdfFontHandle handle = LookupCachedFont(cache, doc.Object(20));
      const auto& type0 = dynamic_cast<const Type0Font&>(*handle);
      EXPECT_EQ(type0.IsUsable(), c.source.has_value());
      if (c.source) {
        EXPECT_EQ(type0.Source(), *c.source);
      }
      if (c.source == Source::kPlatform) {
        // Platform fonts draw Unicode characters: CID 843 is U+3042.
        EXPECT_EQ(DecodeOne(type0, std::string("\x03\x4B", 2)).glyph, 0x3042u);
        // A character beyond 16 bits comes as a surrogate pair and is one code point.
        EXPECT_EQ(DecodeOne(type0, std::string("\x1D\xD9", 2)).glyph, 0x28CDDu);
      }
    });
  }
}

// A resource program is shared through the engine's named cache, whose entry it is the whole
// value of: drawing its glyphs re-measures it there, whatever the entry was charged before.
TEST(Type0FontTest, AResourceProgramRechargesItsSharedEntryAsItGrows) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    ResourceFolder folder;
    folder.Add("Test.otf");
    const FontProgramHandle program = LookupCachedCidFontProgram(ctx, folder.Resources(), "Test");
    ASSERT_TRUE(program);
    CacheEntry* entry = ctx.FontCache().FindEntry("Test");
    ASSERT_NE(entry, nullptr);
    ChargeCacheEntryCost(*entry, 0, 1);
    const uint64_t cached_before = ctx.Caches().CachedBytes();
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    GlyphPathSink sink(arena);
    FixedMatrix residual;
    program->DrawGlyph(sink, residual, 1, FixedMatrix{12 * kFixedOne, 0, 0, 12 * kFixedOne, 0, 0});
    EXPECT_EQ(entry->byte_cost, program->MemorySize());
    EXPECT_EQ(ctx.Caches().CachedBytes(), cached_before - 1 + program->MemorySize());
    // The same program again: the entry is not charged twice.
    EXPECT_EQ(LookupCachedCidFontProgram(ctx, folder.Resources(), "Test").Get(), program.Get());
  });
}

TEST(Type0FontTest, KoreanTextReachesItsPlatformFont) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    FontTestDocument doc(
        ctx, {{13, "<< /Type /FontDescriptor /Flags 4 >>"},
              {20, "<< /Type /Font /Subtype /Type0 /BaseFont /K /Encoding /Identity-H "
                   "/DescendantFonts [21 0 R] >>"},
              {21, "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /K /FontDescriptor 13 0 R "
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (Korea1) /Supplement 2 >> >>"}});
    ResourceFolder folder;
    FontCache cache(ctx, folder.Resources(RecordingPlatformFont));
    const PdfFontHandle font = LookupCachedFont(cache, doc.Object(20));
    ASSERT_TRUE(font->IsUsable());
    EXPECT_EQ(DecodeOne(*font, std::string("\x04\x3E", 2)).glyph, 0xAC00u);
  });
}

TEST(Type0FontTest, UnknownPredefinedCMapLeavesTheFontUnusable) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    Type0Fixture fixture(ctx, WithEncoding("/NoSuchCMap-H"));
    FontCache cache(ctx, FontResources{});
    const PdfFontHandle font = LookupCachedFont(cache, fixture.Font());
    EXPECT_FALSE(font->IsUsable());
    EXPECT_EQ(font->CodeMap(), nullptr);
  });
}

uint8_t& RecordedScript() {
  static uint8_t script = 0;
  return script;
}

bool& RecordedBold() {
  static bool bold = false;
  return bold;
}

// The fallback chain of CID fonts whose own program is missing or refused: fonts of no
// platform collection are drawn by the characters their codes stand for.
FontProgramHandle RecordingScriptFont(EngineContext& ctx, uint8_t char_set, bool, bool bold) {
  RecordedScript() = char_set;
  RecordedBold() = bold;
  return MakeCounted<StandardOrderProgram>(ctx, ctx);
}

FontProgramHandle NoScriptFont(EngineContext&, uint8_t, bool, bool) { return FontProgramHandle(); }

constexpr char kIdentity[] = "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";

struct FallbackCase {
  const char* what;
  std::string type0;     // entries of the Type 0 dictionary besides Subtype and DescendantFonts
  std::string cid_font;  // entries of the CIDFont besides Type
  bool script_faces;     // the platform has faces for every script
  std::optional<Type0Font::ProgramSource> source;  // none: not usable
  std::vector<std::pair<std::string, Decoded>> codes;
  bool bold_face = false;  // a platform face was asked for in its bold weight
};

TEST(Type0FontTest, FallbackByCharacters) {
  using Source = Type0Font::ProgramSource;
  // 30: "A" at code 0x0005, "B" at 0x0006, U+1D434 (italic A) at 0x0007, code 0x0008 unmapped.
  // 31: Arabic alef, beh, teh at 0x0010-0x0012 and "A" at 0x0005.
  const std::string latin = "/Encoding /Identity-H /ToUnicode 30 0 R";
  const std::string arabic = "/Encoding /Identity-H /ToUnicode 31 0 R";
  const std::string truetype = std::string("/Subtype /CIDFontType2 /BaseFont /Arial,Bold "
                                           "/CIDSystemInfo ") + kIdentity;
  const std::vector<FallbackCase> cases = {
      {"no program, ToUnicode: the substitute by the characters, widths from W", latin,
       truetype + " /FontDescriptor 12 0 R /W [5 [610 620]] /DW 400",
       false, Source::kSubstituteByCharacter,
       {{std::string("\x00\x05", 2), {34, W(610), 2}},
        {std::string("\x00\x06", 2), {35, W(620), 2}},
        {std::string("\x00\x07", 2), {34, W(400), 2}},
        {std::string("\x00\x08", 2), {0, W(400), 2}}}},
      {"a refused embedded program falls back the same way", latin,
       truetype + " /FontDescriptor 15 0 R /W [5 [610]]", false,
       Source::kSubstituteByCharacter, {{std::string("\x00\x05", 2), {34, W(610), 2}}}},
      {"no FontDescriptor at all", latin, truetype, false, Source::kSubstituteByCharacter,
       {{std::string("\x00\x06", 2), {35, W(1000), 2}}}},
      {"no Unicode map: a TrueType font's CIDs in the Macintosh glyph order", "/Encoding /Identity-H",
       truetype, false, Source::kSubstituteByCharacter,
       {{std::string("\x00\x24", 2), {34, W(1000), 2}}, {std::string("\x00\x03", 2), {1, W(1000), 2}}}},
      {"a ToUnicode named Identity-H: the codes are UTF-16 units, not glyphs in that order",
       "/Encoding /Identity-H /ToUnicode /Identity-H", truetype, false,
       Source::kSubstituteByCharacter,
       {{std::string("\x00\x41", 2), {34, W(1000), 2}}, {std::string("\x01\x59", 2), {0, W(1000), 2}}}},
      {"no Unicode map, a face that numbers its glyphs its own way: nothing to draw by",
       "/Encoding /Identity-H",
       std::string("/Subtype /CIDFontType2 /BaseFont /Calibri /CIDSystemInfo ") + kIdentity, false,
       std::nullopt, {}},
      {"no Unicode map and CIDFontType0: nothing to draw by", "/Encoding /Identity-H",
       std::string("/Subtype /CIDFontType0 /BaseFont /X /CIDSystemInfo ") + kIdentity, false,
       std::nullopt, {}},
      {"Arabic characters: a platform face of the script, bold as the name says", arabic,
       truetype, true, Source::kPlatformByCharacter,
       {{std::string("\x00\x10", 2), {0x0627, W(1000), 2}}, {std::string("\x00\x05", 2), {0x41, W(1000), 2}}},
       true},
      {"bold by the name over a descriptor's Flags", arabic,
       truetype + " /FontDescriptor 16 0 R", true, Source::kPlatformByCharacter, {}, true},
      {"a regular name asks for the regular face", arabic,
       std::string("/Subtype /CIDFontType2 /BaseFont /Arial /CIDSystemInfo ") + kIdentity +
           " /FontDescriptor 16 0 R",
       true, Source::kPlatformByCharacter, {}, false},
      {"Arabic characters without a face: the substitute draws the Latin ones", arabic, truetype,
       false, Source::kSubstituteByCharacter, {{std::string("\x00\x10", 2), {0, W(1000), 2}}}},
      {"Latin characters stay with the substitute where faces exist", latin, truetype, true,
       Source::kSubstituteByCharacter, {}},
      {"a Japanese CIDFont without FontDescriptor under a predefined CMap",
       "/Encoding /90ms-RKSJ-H", std::string("/Subtype /CIDFontType0 /BaseFont /HeiseiMin-W3 "
                                             "/CIDSystemInfo ") + kJapan1,
       false, Source::kSubstituteByCharacter, {{"A", {34, W(1000), 1}}}},
  };
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestEngine engine;
    EngineContext& ctx = engine.Context();
    RunInEngine(ctx, [&] {
      FontTestDocument doc(
          ctx,
          {{12, "<< /Type /FontDescriptor /Flags 32 /StemV 140 >>"},
           {16, "<< /Type /FontDescriptor /Flags 32 /StemV 78 >>"},
           {15, "<< /Type /FontDescriptor /Flags 32 /FontFile2 14 0 R >>"},
           {20, "<< /Type /Font /Subtype /Type0 /BaseFont /Test " + c.type0 +
                    " /DescendantFonts [21 0 R] >>"},
           {21, "<< /Type /Font " + c.cid_font + " >>"}},
          {{14, {"<< >>", "true damaged sfnt data"}},
           {30, {"<< >>", "1 begincodespacerange <0000> <FFFF> endcodespacerange "
                          "2 beginbfchar <0005> <0041> <0007> <D835DC34> endbfchar "
                          "1 beginbfrange <0006> <0006> <0042> endbfrange"}},
           {31, {"<< >>", "1 begincodespacerange <0000> <FFFF> endcodespacerange "
                          "1 beginbfchar <0005> <0041> endbfchar "
                          "1 beginbfrange <0010> <0012> <0627> endbfrange"}}});
      FontResources resources;
      resources.make_substitute = SubstituteRecorder::Make;
      resources.make_script_font = c.script_faces ? RecordingScriptFont : NoScriptFont;
      RecordedScript() = 0;
      FontCache cache(ctx, resources);
      const PdfFontHandle handle = LookupCachedFont(cache, doc.Object(20));
      const auto& font = dynamic_cast<const Type0Font&>(*handle);
      EXPECT_EQ(font.IsUsable(), c.source.has_value());
      if (!c.source) return;
      EXPECT_EQ(font.Source(), *c.source);
      if (*c.source == Source::kPlatformByCharacter) {
        EXPECT_EQ(RecordedScript(), platform::kArabicCharset);
        EXPECT_EQ(RecordedBold(), c.bold_face);
      }
      for (const auto& [code, expected] : c.codes) {
        const Decoded got = DecodeOne(font, code);
        EXPECT_EQ(got.glyph, expected.glyph);
        EXPECT_EQ(got.advance, expected.advance);
        EXPECT_EQ(got.consumed, expected.consumed);
      }
    });
  }
}

TEST(Type0FontTest, TheSubstituteIsBentToTheWidthsOfTheCharacters) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    FontTestDocument doc(
        ctx,
        {{12, "<< /Type /FontDescriptor /Flags 34 /StemV 140 /ItalicAngle -11 >>"},
         {20, "<< /Type /Font /Subtype /Type0 /BaseFont /T /Encoding /Identity-H "
              "/ToUnicode 30 0 R /DescendantFonts [21 0 R] >>"},
         {21, std::string("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /TimesNewRoman "
                          "/FontDescriptor 12 0 R /W [5 [610 620]] /CIDSystemInfo ") +
                  kIdentity + " >>"}},
        {{30, {"<< >>", "1 begincodespacerange <0000> <FFFF> endcodespacerange "
                        "1 beginbfrange <0005> <0006> <0041> endbfrange"}}});
    FontResources resources;
    resources.make_substitute = SubstituteRecorder::Make;
    FontCache cache(ctx, resources);
    ASSERT_TRUE(LookupCachedFont(cache, doc.Object(20))->IsUsable());
    EXPECT_EQ(SubstituteRecorder::request.flags, 34u);
    EXPECT_EQ(SubstituteRecorder::request.stem_v, 140);
    EXPECT_EQ(SubstituteRecorder::request.italic_angle, -11);
    EXPECT_EQ(SubstituteRecorder::widths[34], 610);
    EXPECT_EQ(SubstituteRecorder::widths[35], 620);
    EXPECT_EQ(SubstituteRecorder::widths[36], 0);
  });
}

}  // namespace
}  // namespace scryva::testing
