#include "fonts/programs/truetype_font_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/programs/font_format.h"
#include "fonts/programs/font_program_loader.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/fonts/programs/truetype_fixture.h"
#include "tests/support/engine_scope.h"
#include "tests/support/sfnt_writer.h"

namespace scryva::testing {
namespace {

// Glyph 1: a square from (100, 0) to (500, 400).
SfntBytes SquareGlyph() {
  return SimpleGlyph({{{100, 0}, {500, 0}, {500, 400}, {100, 400}}});
}

TrueTypeSpec ThreeGlyphFont() {
  TrueTypeSpec spec;
  spec.glyphs = {SquareGlyph(), SquareGlyph(), PackedSimpleGlyph({{{0, 0}, {300, 0}, {150, 700}}})};
  return spec;
}

class TrueTypeFontProgramTest : public ::testing::Test {
 protected:
  TestEngine engine;
  EngineContext& ctx = engine.Context();
};

TEST_F(TrueTypeFontProgramTest, HeaderTablesGiveCountMatrixAndBox) {
  const FontBytes bytes(ctx, WriteTrueType(ThreeGlyphFont()));
  RunInEngine(ctx, [&] {
    EXPECT_EQ(DetectFontFormat(ctx, bytes.Source()), kFontFormatTrueType);
    FontProgramHandle loaded;
    CreateFontProgram(loaded, kFontFormatTrueType, ctx, bytes.Source(), false);
    ASSERT_TRUE(loaded);
    auto program = MakeTrueTypeProgram(ctx, bytes);
    EXPECT_EQ(program->GlyphCount(), 3u);
    EXPECT_EQ(program->GlyphSelector(), kGlyphsByIndex);
    EXPECT_FALSE(program->IsUnusable());
    EXPECT_EQ(program->FontMatrix(), (FixedMatrix{FixedDiv(kFixedOne, 1000 << 16), 0, 0,
                                                  FixedDiv(kFixedOne, 1000 << 16), 0, 0}));
    // Box [0 -200 1000 800], ascender 800, descender -200, each side a tenth of an em out.
    const FixedRect box = program->BoundingBox();
    EXPECT_NEAR(box.x0, -6553, 2);
    EXPECT_NEAR(box.y0, -0x4000 - 6553 / 2 * 0, 0x4000);
    EXPECT_NEAR(box.y0, FixedDiv((-200 << 16) - FixedMul(1000 << 16, 6553), 1000 << 16), 0);
    EXPECT_EQ(box.x1, FixedDiv((1000 << 16) + FixedMul(1000 << 16, 6553), 1000 << 16));
    EXPECT_EQ(box.y1, FixedDiv((800 << 16) + FixedMul(1000 << 16, 6553), 1000 << 16));
  });
}

// Extreme font-unit boxes widened by their margin leave 16.16 before the division: the box is
// still ordered and outside the glyph box, saturating where it must.
TEST_F(TrueTypeFontProgramTest, ExtremeBoxesKeepTheirOrder) {
  TrueTypeSpec spec = ThreeGlyphFont();
  spec.units_per_em = 16;
  spec.box[0] = -32768;
  spec.box[1] = -32768;
  spec.box[2] = 32767;
  spec.box[3] = 32767;
  spec.descender = -32768;
  const FontBytes bytes(ctx, WriteTrueType(spec));
  RunInEngine(ctx, [&] {
    auto program = MakeTrueTypeProgram(ctx, bytes);
    const FixedRect box = program->BoundingBox();
    EXPECT_LT(box.x0, -2000 * kFixedOne);
    EXPECT_LT(box.y0, -2000 * kFixedOne);
    EXPECT_GT(box.x1, 2000 * kFixedOne);
    EXPECT_GT(box.y1, 2000 * kFixedOne);
  });
}

TEST_F(TrueTypeFontProgramTest, CollectionsAreReadAsTheirFirstFont) {
  const FontBytes bytes(ctx, SfntCollectionOf(WriteTrueType(ThreeGlyphFont())));
  RunInEngine(ctx, [&] {
    EXPECT_EQ(DetectFontFormat(ctx, bytes.Source()), kFontFormatTrueType);
    auto program = MakeTrueTypeProgram(ctx, bytes);
    EXPECT_EQ(program->GlyphCount(), 3u);
    EXPECT_FALSE(program->IsUnusable());
  });
  // A collection that holds no font is refused.
  SfntBytes empty = SfntCollectionOf(WriteTrueType(ThreeGlyphFont()));
  empty[11] = 0;
  const FontBytes none(ctx, empty);
  RunInEngine(ctx, [&] {
    EXPECT_RUNTIME_ERROR(ctx, DetectFontFormat(ctx, none.Source()), kMalformed);
  });
}

// Header faults: thrown (code 2) or a program that draws nothing.
TEST_F(TrueTypeFontProgramTest, MalformedHeadersAreRefusedOrDrawNothing) {
  struct Case {
    const char* name;
    void (*change)(std::map<std::string, SfntBytes>&);
    bool throws;
  };
  const Case cases[] = {
      {"no head", [](auto& t) { t.erase("head"); }, true},
      {"no maxp", [](auto& t) { t.erase("maxp"); }, true},
      {"unitsPerEm 0", [](auto& t) { t["head"][18] = t["head"][19] = 0; }, true},
      {"maxp version", [](auto& t) { t["maxp"][1] = 5; }, true},
      {"numGlyphs 0", [](auto& t) { t["maxp"][4] = t["maxp"][5] = 0; }, true},
      {"short maxp", [](auto& t) { t["maxp"].resize(10); }, false},
      {"no glyf", [](auto& t) { t.erase("glyf"); }, false},
      {"no loca", [](auto& t) { t.erase("loca"); }, false},
      {"no hhea", [](auto& t) { t.erase("hhea"); }, false},
      {"numberOfHMetrics 0", [](auto& t) { t["hhea"][34] = t["hhea"][35] = 0; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto tables = TrueTypeTables(ThreeGlyphFont());
    c.change(tables);
    const FontBytes bytes(ctx, WriteSfnt(tables));
    if (c.throws) {
      EXPECT_RUNTIME_ERROR(ctx, MakeTrueTypeProgram(ctx, bytes), kMalformed);
      continue;
    }
    // The short maxp ends inside the thirteen limits: that too is short data.
    if (std::string(c.name) == "short maxp") {
      EXPECT_RUNTIME_ERROR(ctx, MakeTrueTypeProgram(ctx, bytes), kMalformed);
      continue;
    }
    RunInEngine(ctx, [&] {
      auto program = MakeTrueTypeProgram(ctx, bytes);
      EXPECT_TRUE(program->IsUnusable());
      EXPECT_EQ(program->GlyphCount(), 3u);
      const LoadedGlyph glyph = LoadDeviceGlyph(*program, 1, {10 * kFixedOne, 0, 0, 10 * kFixedOne, 0, 0});
      EXPECT_TRUE(glyph.points.empty());
      EXPECT_EQ(glyph.out.a, 7);  // left alone
    });
  }
}

// Subsetters have written fonts whose "head" has a wrong magic number and sound fields: the
// program reads them all the same and draws, as other readers do.
TEST_F(TrueTypeFontProgramTest, BadHeadMagicStillDrawsWithItsNamesAndCharMap) {
  TrueTypeSpec spec = ThreeGlyphFont();
  spec.head_magic = 0x12345678;
  auto tables = TrueTypeTables(spec);
  tables["post"] = PostTable2({0, 36, 258}, {"triangle"});
  tables["cmap"] = CmapTable({{1, 0, CmapFormat0({0, 1, 2})}});
  const FontBytes bytes(ctx, WriteSfnt(tables));
  RunInEngine(ctx, [&] {
    auto program = MakeTrueTypeProgram(ctx, bytes);
    EXPECT_FALSE(program->HeadMagicValid());
    EXPECT_FALSE(program->IsUnusable());
    EXPECT_TRUE(program->IsUsable());
    EXPECT_EQ(program->Tables().units_per_em, 1000);
    EXPECT_EQ(program->FontMatrix().a, FixedDiv(kFixedOne, 1000 << 16));
    const LoadedGlyph glyph = LoadDeviceGlyph(*program, 2, {10 * kFixedOne, 0, 0, 10 * kFixedOne, 0, 0});
    EXPECT_FALSE(glyph.points.empty());
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    const char* const* names = program->GlyphNames(arena);
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(names[1], "A");
    EXPECT_STREQ(names[2], "triangle");
    const uint16_t* map = program->CharToGlyph(arena, 0, false);
    EXPECT_EQ(map[1], 1);
    EXPECT_EQ(map[2], 2);
  });
}

TEST_F(TrueTypeFontProgramTest, MaxpLimitsAndLocFormatAreAdjusted) {
  struct Case {
    uint16_t elements, depth, loc_format;
    uint16_t want_elements, want_depth, want_loc_format;
  };
  const Case cases[] = {{0, 0, 0, 3, 1, 0}, {1, 1, 1, 3, 1, 1}, {2, 5, 5, 3, 5, 1}, {9, 2, 1, 9, 2, 1}};
  for (const Case& c : cases) {
    TrueTypeSpec spec = ThreeGlyphFont();
    spec.maxp[11] = c.elements;
    spec.maxp[12] = c.depth;
    auto tables = TrueTypeTables(spec);
    tables["head"][51] = static_cast<uint8_t>(c.loc_format);
    const FontBytes bytes(ctx, WriteSfnt(tables));
    RunInEngine(ctx, [&] {
      auto program = MakeTrueTypeProgram(ctx, bytes);
      EXPECT_EQ(program->Tables().maxp.max_component_elements, c.want_elements);
      EXPECT_EQ(program->Tables().maxp.max_component_depth, c.want_depth);
      EXPECT_EQ(program->Tables().index_to_loc_format, c.want_loc_format);
    });
  }
}

TEST_F(TrueTypeFontProgramTest, ManyGlyphsCountAsUnsigned) {
  TrueTypeSpec spec = ThreeGlyphFont();
  spec.num_glyphs = 40000;
  spec.glyphs.resize(40000);
  spec.glyphs[39999] = SquareGlyph();
  const FontBytes bytes(ctx, WriteTrueType(spec));
  RunInEngine(ctx, [&] {
    auto program = MakeTrueTypeProgram(ctx, bytes);
    EXPECT_EQ(program->GlyphCount(), 40000u);
    const LoadedGlyph glyph = LoadDeviceGlyph(*program, 39999, {10 * kFixedOne, 0, 0, 10 * kFixedOne, 0, 0});
    EXPECT_EQ(glyph.points.size(), 5u + 1u);
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    std::vector<uint16_t> indices(40000, 0);
    indices[39999] = 258;
    auto tables = TrueTypeTables(spec);
    tables["post"] = PostTable2(indices, {"last"});
    const FontBytes named(ctx, WriteSfnt(tables));
    auto with_names = MakeTrueTypeProgram(ctx, named);
    const char* const* names = with_names->GlyphNames(arena);
    EXPECT_STREQ(names[39999], "last");
  });
}

TEST_F(TrueTypeFontProgramTest, PostNames) {
  auto tables = TrueTypeTables(ThreeGlyphFont());
  RunInEngine(ctx, [&] {
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    const auto names_of = [&](const SfntBytes& post) {
      tables["post"] = post;
      const FontBytes bytes(ctx, WriteSfnt(tables));
      return MakeTrueTypeProgram(ctx, bytes)->GlyphNames(arena);
    };
    // Version 1.0: the standard names, with the renamed entries.
    const char* const* standard = names_of(PostTable1());
    EXPECT_STREQ(standard[0], ".notdef");
    EXPECT_STREQ(standard[1], "uni0000");
    EXPECT_STREQ(standard[2], "uni000D");
    // Version 2.0: an index above 0x7FFF, a string the table lacks, a standard name.
    const char* const* own = names_of(PostTable2({40000, 259, 172}, {"first"}));
    EXPECT_STREQ(own[0], ".notdef");
    EXPECT_STREQ(own[1], ".notdef");
    EXPECT_STREQ(own[2], "uni00A0");
    const char* const* two = names_of(PostTable2({0, 259, 258}, {"a", "bc"}));
    EXPECT_STREQ(two[1], "bc");
    EXPECT_STREQ(two[2], "a");
    EXPECT_EQ(names_of(SfntBytes{0, 3, 0, 0}), nullptr);  // version 3.0: no names
    // A count that disagrees, a string past the end.
    EXPECT_RUNTIME_ERROR(ctx, names_of(PostTable2({0, 1}, {})), kMalformed);
    SfntBytes overrun = PostTable2({0, 258, 0}, {"abc"});
    overrun.back() = 'c';
    overrun[overrun.size() - 4] = 9;
    EXPECT_RUNTIME_ERROR(ctx, names_of(overrun), kMalformed);
  });
  TrueTypeSpec big = ThreeGlyphFont();
  big.num_glyphs = 300;
  auto big_tables = TrueTypeTables(big);
  big_tables["post"] = PostTable1();
  const FontBytes bytes(ctx, WriteSfnt(big_tables));
  RunInEngine(ctx, [&] {
    Arena& arena = ctx.CurrentTask().TransientArena();
    EXPECT_RUNTIME_ERROR(ctx, MakeTrueTypeProgram(ctx, bytes)->GlyphNames(arena), kMalformed);
  });
}

// The 256 code-to-glyph entries of a font with `cmap`, for (encoding kind, symbolic).
// An error of the lookup goes to `error` when given, else fails the test.
std::vector<uint16_t> CodeTable(EngineContext& ctx, const SfntBytes& cmap, int32_t kind, bool symbolic,
                                std::optional<ErrorRecord>* error = nullptr) {
  auto tables = TrueTypeTables(ThreeGlyphFont());
  tables["maxp"][5] = 200;  // 200 glyphs, so that larger glyph numbers count
  tables["cmap"] = cmap;
  const FontBytes bytes(ctx, WriteSfnt(tables));
  std::vector<uint16_t> out;
  const auto body = [&] {
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    const uint16_t* table = MakeTrueTypeProgram(ctx, bytes)->CharToGlyph(arena, kind, symbolic);
    out.assign(table, table + 256);
  };
  if (error != nullptr) {
    *error = CaptureError(ctx, body);
  } else {
    RunInEngine(ctx, body);
  }
  return out;
}

TEST_F(TrueTypeFontProgramTest, CmapFormatsAndSubtableChoice) {
  const SfntBytes mac = CmapFormat0({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11});
  // Unicode: 'A' (65) -> 21 by delta; the Euro (0x20AC, WinAnsi 128) -> 22 by a glyph array.
  const SfntBytes unicode = CmapFormat4({{65, 65, 21 - 65, {}}, {0x20AC, 0x20AC, 0, {22}}, {0xFFFF, 0xFFFF, 1, {}}});
  // Symbol: 0xF041 -> 31.
  const SfntBytes symbol = CmapFormat4({{0xF041, 0xF041, static_cast<int16_t>(31 - 0xF041), {}}, {0xFFFF, 0xFFFF, 1, {}}});
  const SfntBytes all = CmapTable({{1, 0, mac}, {3, 1, unicode}, {3, 0, symbol}});
  struct Case {
    int32_t kind;
    bool symbolic;
    uint16_t want_65;
  };
  // WinAnsi with a Unicode table: Unicode; symbolic: the symbol table; else the Mac table.
  for (const Case& c : {Case{3, false, 21}, Case{3, true, 21}, Case{0, true, 31}, Case{1, false, 11}, Case{0, false, 11}}) {
    SCOPED_TRACE(c.kind * 2 + c.symbolic);
    EXPECT_EQ(CodeTable(ctx, all, c.kind, c.symbolic)[65], c.want_65);
  }
  EXPECT_EQ(CodeTable(ctx, all, 3, false)[128], 22);
  // WinAnsi text through a Mac table reads each code's glyph name at its MacRoman code
  // (Oslash is 0xD8 in WinAnsi and 0xAF in MacRoman), else the code's own entry; MacRoman
  // text reads the codes as they are.
  std::vector<uint8_t> mac_oslash(256, 0);
  mac_oslash[0xAF] = 40;
  mac_oslash[0xD8] = 41;
  mac_oslash[0x41] = 42;
  mac_oslash[0xE9] = 43;  // eacute at its WinAnsi code, nothing at its MacRoman code 0x8E
  const SfntBytes mac_only = CmapTable({{1, 0, CmapFormat0(mac_oslash)}});
  EXPECT_EQ(CodeTable(ctx, mac_only, 3, false)[0xD8], 40);
  EXPECT_EQ(CodeTable(ctx, mac_only, 3, false)[0xE9], 43);
  EXPECT_EQ(CodeTable(ctx, mac_only, 3, false)[0x41], 42);
  EXPECT_EQ(CodeTable(ctx, mac_only, 1, false)[0xD8], 41);
  // Of several Mac Roman tables (one per language), the first is read.
  const SfntBytes two_macs = CmapTable({{1, 0, CmapFormat0(mac_oslash)}, {1, 0, mac}});
  EXPECT_EQ(CodeTable(ctx, two_macs, 3, false)[0xD8], 40);
  // Format 6 from code 64: entries outside stay 0.
  const std::vector<uint16_t> six = CodeTable(ctx, CmapTable({{1, 0, CmapFormat6(64, {5, 6, 7})}}), 0, false);
  EXPECT_EQ(six[63], 0);
  EXPECT_EQ(six[64], 5);
  EXPECT_EQ(six[66], 7);
  EXPECT_EQ(six[67], 0);
}

// High-byte mapping tables: one-byte codes through sub-header 0 (glyph array entries plus the
// delta), a byte that leads two-byte codes maps nothing by itself, characters past 255 through
// their lead byte's sub-header; the Euro (WinAnsi 128) is looked up as U+20AC.
TEST_F(TrueTypeFontProgramTest, Format2OneByteCodes) {
  const SfntBytes cmap = CmapTable(
      {{3, 1, CmapFormat2({0x41, 2, {5, 6, 7}}, {{0x42, {0, 0, {}}}, {0x20, {0xAC, 0, {9}}}})}});
  const std::vector<uint16_t> t = CodeTable(ctx, cmap, 3, false);
  EXPECT_EQ(t[0x40], 0);
  EXPECT_EQ(t[0x41], 7);
  EXPECT_EQ(t[0x42], 0);  // a lead byte
  EXPECT_EQ(t[0x43], 9);
  EXPECT_EQ(t[0x44], 0);
  EXPECT_EQ(t[128], 9);
}

// Tables of 32-bit character groups, the only ones some writers emit: format 12 (consecutive
// glyphs from the group's first) and 13 (one glyph for the whole group), chosen as any other
// table of their platform would be. A Macintosh table is keyed by the codes, a Windows
// Unicode one by the codes' characters (the Euro, WinAnsi 128, as U+20AC).
TEST_F(TrueTypeFontProgramTest, GroupFormatsAndTheirChoice) {
  const SfntBytes mac = CmapGroupFormat(12, {{0x41, 0x43, 10}, {0x80, 0x80, 13}});
  const SfntBytes unicode =
      CmapGroupFormat(12, {{0x20, 0x20, 1}, {0x41, 0x5A, 100}, {0x20AC, 0x20AC, 150}, {0x61, 0x61, 250}});
  const SfntBytes many_to_one = CmapGroupFormat(13, {{0x41, 0x5A, 7}});
  const SfntBytes symbol = CmapGroupFormat(12, {{0xF041, 0xF042, 30}});
  // Two groups declared, one written: the one that is there still maps.
  const SfntBytes short_table = CmapGroupFormat(12, {{0x41, 0x41, 9}}, 2);
  struct Case {
    const char* name;
    SfntBytes cmap;
    int32_t kind;
    bool symbolic;
    uint32_t code;
    uint16_t want;
  };
  const Case cases[] = {
      {"WinAnsi through the Windows table", CmapTable({{1, 0, mac}, {3, 1, unicode}}), 3, false, 0x42, 101},
      {"the Euro by its character", CmapTable({{1, 0, mac}, {3, 1, unicode}}), 3, false, 0x80, 150},
      {"a glyph past the font's count", CmapTable({{1, 0, mac}, {3, 1, unicode}}), 3, false, 0x61, 0},
      {"no encoding: the Macintosh table by code", CmapTable({{1, 0, mac}, {3, 1, unicode}}), 0, false, 0x80, 13},
      {"many to one", CmapTable({{3, 1, many_to_one}}), 3, false, 0x5A, 7},
      {"the full-repertoire table alone", CmapTable({{3, 10, unicode}}), 3, false, 0x41, 100},
      {"symbolic through the symbol table", CmapTable({{3, 0, symbol}}), 0, true, 0x42, 31},
      {"groups past the table's end", CmapTable({{3, 1, short_table}}), 3, false, 0x41, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CodeTable(ctx, c.cmap, c.kind, c.symbolic)[c.code], c.want);
  }
  // Differences names read as characters go through the same tables.
  auto tables = TrueTypeTables(ThreeGlyphFont());
  tables["maxp"][5] = 200;
  tables["cmap"] = CmapTable({{3, 1, unicode}});
  const FontBytes bytes(ctx, WriteSfnt(tables));
  RunInEngine(ctx, [&] {
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    uint16_t characters[256] = {};
    characters[5] = 0x20AC;
    const uint16_t* glyphs = MakeTrueTypeProgram(ctx, bytes)->UnicodeToGlyphs(arena, characters);
    ASSERT_NE(glyphs, nullptr);
    EXPECT_EQ(glyphs[5], 150);
  });
}

// A flag that disagrees with the only subtable keeps the font's text.
TEST_F(TrueTypeFontProgramTest, Format4KeysFollowTheSubtable) {
  const SfntBytes symbol_only = CmapTable({{3, 0, CmapFormat4({{0xF041, 0xF042, static_cast<int16_t>(40 - 0xF041), {}},
                                                                {0xFFFF, 0xFFFF, 1, {}}})}});
  for (bool symbolic : {false, true}) {
    const std::vector<uint16_t> t = CodeTable(ctx, symbol_only, 0, symbolic);
    EXPECT_EQ(t[0x41], 40);
    EXPECT_EQ(t[0x42], 41);
  }
  // A symbol table keyed by the codes themselves.
  const SfntBytes plain_symbol = CmapTable({{3, 0, CmapFormat4({{0x20, 0x7E, 10, {}}, {0xFFFF, 0xFFFF, 1, {}}})}});
  EXPECT_EQ(CodeTable(ctx, plain_symbol, 0, true)[0x41], 0x41 + 10);
  const SfntBytes unicode_only = CmapTable({{3, 1, CmapFormat4({{0x41, 0x41, 9, {}}, {0xFFFF, 0xFFFF, 1, {}}})}});
  for (bool symbolic : {false, true}) EXPECT_EQ(CodeTable(ctx, unicode_only, 0, symbolic)[0x41], 0x41 + 9);
}

TEST_F(TrueTypeFontProgramTest, Format4GlyphArrays) {
  // The last segment uses a glyph array too: 0xFFFF reads no value and yields 0; values not
  // below the glyph count become 0; a non-zero value gets the delta.
  const SfntBytes cmap = CmapTable({{3, 1, CmapFormat4({{0x41, 0x43, 2, {7, 0, 250}}, {0xFFFF, 0xFFFF, 0, {5}}})}});
  const std::vector<uint16_t> t = CodeTable(ctx, cmap, 3, false);
  EXPECT_EQ(t[0x41], 9);
  EXPECT_EQ(t[0x42], 0);
  EXPECT_EQ(t[0x43], 0);
  // A segment whose glyph array would run far past the table: the codes it holds are read,
  // the others are 0, and nothing outside the table is read.
  SfntBytes cut = CmapTable({{3, 1, CmapFormat4({{0x41, 0xFFFE, 0, {7, 8, 9}}})}});
  const std::vector<uint16_t> wide = CodeTable(ctx, cut, 3, false);
  EXPECT_EQ(wide[0x41], 7);
  EXPECT_EQ(wide[0x43], 9);
  EXPECT_EQ(wide[0x44], 0);
  EXPECT_EQ(wide[0xE9], 0);
  // A Unicode-platform subtable alone is read like the Windows Unicode one.
  EXPECT_EQ(CodeTable(ctx, CmapTable({{0, 3, CmapFormat6(0x41, {5})}}), 3, false)[0x41], 5);
  // An inverted segment with a glyph array, no cmap, an unknown format, no usable subtable.
  const auto table_error = [&](const SfntBytes& c) {
    std::optional<ErrorRecord> error;
    CodeTable(ctx, c, 3, false, &error);
    return error;
  };
  const SfntBytes inverted = CmapTable({{3, 1, CmapFormat4({{0x50, 0x40, 0, {1}}, {0xFFFF, 0xFFFF, 1, {}}})}});
  SfntBytes format10 = CmapTable({{3, 1, CmapFormat6(0, {1})}});
  format10[13] = 10;
  for (const SfntBytes& bad : {inverted, format10, CmapTable({{1, 1, CmapFormat6(0, {1})}}), SfntBytes{0, 1, 0, 0}}) {
    const auto error = table_error(bad);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->IsRuntime(kMalformed));
  }
}

}  // namespace
}  // namespace scryva::testing
