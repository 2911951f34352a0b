#include "fonts/programs/cff_font_program.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fonts/programs/cff_dict_reader.h"
#include "fonts/programs/font_format.h"
#include "fonts/programs/font_program_loader.h"
#include "pdf/io/data_source_stream.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/fonts/programs/font_fixture.h"
#include "tests/fonts/programs/outline_recorder.h"
#include "tests/support/cff_writer.h"
#include "tests/support/engine_scope.h"
#include "tests/support/sfnt_writer.h"

namespace scryva::testing {
namespace {

// A square glyph and a triangle: enough to tell glyphs apart.
Bytes SquareGlyph() {
  return Cat({CsInt(500), CsInt(100), CsInt(0), CsOp(21), CsInt(300), CsOp(6), CsInt(300), CsOp(7),
              CsInt(-300), CsOp(6), CsOp(14)});
}

CffFixture TwoGlyphFont() {
  CffFixture fixture;
  fixture.top_dict = Cat({DictInt(-300), DictInt(-400), DictInt(1000), DictInt(900), DictOp(5)});
  fixture.private_dict = Cat({DictInt(-15), DictInt(15), DictInt(685), DictInt(15), DictOp(6)});
  fixture.glyphs = {{".notdef", 0, Cat({CsInt(0), CsOp(14)})},
                 {"square", 0, SquareGlyph()},
                 {"other", 0, SquareGlyph()}};
  return fixture;
}

class CffFontProgramTest : public ::testing::Test {
 protected:
  TestEngine engine;
  EngineContext& ctx = engine.Context();
};

TEST_F(CffFontProgramTest, ReadsNamesEncodingAndBox) {
  CffFixture fixture = TwoGlyphFont();
  // Encoding format 0 (codes 65, 66) with one supplement: code 200 -> SID 391 ("square").
  fixture.encoding_bytes = Bytes{0x80, 2, 65, 66, 1, 200, 0x01, 0x87};
  const FontBytes bytes(ctx, WriteCff(fixture));
  RunInEngine(ctx, [&] {
    auto program = MakeCffProgram(ctx, bytes);
    EXPECT_EQ(program->GlyphCount(), 3u);
    EXPECT_EQ(program->GlyphSelector(), kGlyphsByName);
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    const char* const* names = program->GlyphNames(arena);
    EXPECT_STREQ(names[0], ".notdef");
    EXPECT_STREQ(names[1], "square");
    EXPECT_STREQ(names[2], "other");
    const char* const* encoding = program->BuiltInEncoding(arena);
    EXPECT_STREQ(encoding[65], "square");
    EXPECT_STREQ(encoding[66], "other");
    EXPECT_STREQ(encoding[200], "square");
    EXPECT_STREQ(encoding[67], ".notdef");
    // The usual font matrix scales the box by 0.001 exactly as the outline fonts do.
    const FixedRect box = program->BoundingBox();
    EXPECT_EQ(box.x0, ScaleByThousandth(-300 * kFixedOne));
    EXPECT_EQ(box.y0, ScaleByThousandth(-400 * kFixedOne));
    EXPECT_EQ(box.x1, ScaleByThousandth(1000 * kFixedOne));
    EXPECT_EQ(box.y1, ScaleByThousandth(900 * kFixedOne));
    EXPECT_EQ(program->FontDict(0).blue_values.count, 4);
    EXPECT_EQ(program->FontDict(0).blue_values.values[3], 700 * kFixedOne);
  });
}

TEST_F(CffFontProgramTest, EmptyFontBoxIsWidenedToTheGlyphCell) {
  CffFixture fixture = TwoGlyphFont();
  fixture.top_dict.clear();
  const FontBytes bytes(ctx, WriteCff(fixture));
  RunInEngine(ctx, [&] {
    EXPECT_EQ(MakeCffProgram(ctx, bytes)->BoundingBox(), (FixedRect{-0x4000, -0x4000, 0xC000, 0xC000}));
  });
}

TEST_F(CffFontProgramTest, SfntTableOffsetIsTheBaseOfEveryOffset) {
  CffFixture fixture = TwoGlyphFont();
  fixture.sfnt_offset = 300;
  const FontBytes bytes(ctx, WriteCff(fixture));
  RunInEngine(ctx, [&] {
    EXPECT_EQ(DetectFontFormat(ctx, bytes.Source()), kFontFormatCff);
    auto program = MakeCffProgram(ctx, bytes);
    EXPECT_EQ(program->BaseOffset(), 300);
    EXPECT_EQ(program->GlyphCount(), 3u);
    const CharstringLocation square = program->CharstringRange(nullptr, 1);
    EXPECT_EQ(square.length, SquareGlyph().size());
    EXPECT_GT(square.start, 300u);
    EXPECT_EQ(0, std::memcmp(bytes.Bytes().data() + square.start, SquareGlyph().data(), square.length));
  });
}

TEST_F(CffFontProgramTest, PrivateDictEntriesBeforeAFaultAreKeptAndTheFontLoads) {
  CffFixture fixture = TwoGlyphFont();
  // BlueValues, then Subrs with a real offset, which no reader can use, then StdHW.
  fixture.private_dict = Cat({DictInt(-15), DictInt(15), DictInt(685), DictInt(15), DictOp(6),
                              DictReal("1.5"), DictOp(19), DictInt(50), DictOp(10)});
  const FontBytes bytes(ctx, WriteCff(fixture));
  RunInEngine(ctx, [&] {
    auto program = MakeCffProgram(ctx, bytes);
    EXPECT_EQ(program->GlyphCount(), 3u);
    EXPECT_EQ(program->FontDict(0).blue_values.count, 4);
    EXPECT_EQ(program->CharstringRange(nullptr, 1).length, SquareGlyph().size());
  });
}

TEST_F(CffFontProgramTest, OpenTypeCollectionsAreReadAsTheirFirstFont) {
  CffFixture fixture = TwoGlyphFont();
  fixture.sfnt_offset = 300;
  const FontBytes bytes(ctx, SfntCollectionOf(WriteCff(fixture)));
  RunInEngine(ctx, [&] {
    EXPECT_EQ(DetectFontFormat(ctx, bytes.Source()), kFontFormatCff);
    auto program = MakeCffProgram(ctx, bytes);
    EXPECT_EQ(program->BaseOffset(), 320);
    EXPECT_EQ(program->GlyphCount(), 3u);
  });
}

TEST_F(CffFontProgramTest, EmptyPrivateDictAndEmptyArraysAreAccepted) {
  {
    CffFixture fixture = TwoGlyphFont();
    fixture.private_dict = Cat({DictOp(6), DictEscape(12)});  // BlueValues and StemSnapH, empty
    const FontBytes bytes(ctx, WriteCff(fixture));
    RunInEngine(ctx, [&] { EXPECT_EQ(MakeCffProgram(ctx, bytes)->FontDict(0).blue_values.count, 0); });
  }
  CffFixture fixture = TwoGlyphFont();
  fixture.private_dict.clear();
  const FontBytes bytes(ctx, WriteCff(fixture));
  RunInEngine(ctx, [&] { EXPECT_EQ(MakeCffProgram(ctx, bytes)->FontDict(0).flags & 1, 1u); });
}

TEST_F(CffFontProgramTest, GlyphsOfADictionaryWithItsOwnMatrixAreDrawnThroughIt) {
  CffFixture fixture;
  fixture.cid_keyed = true;
  fixture.fd_privates = {Bytes{}, Bytes{}};
  // Dictionary 0 has the usual 1000 units per em, dictionary 1 2048.
  const Bytes line = Cat({CsInt(0), CsInt(0), CsOp(21), CsInt(1000), CsOp(6), CsOp(14)});
  fixture.glyphs = {{"", 0, line}, {"", 1, line}};
  fixture.fd_select_bytes = Bytes{3, 0, 2, 0, 0, 0, 0, 1, 1, 0, 2};
  const FontBytes bytes(ctx, WriteCff(fixture));
  RunInEngine(ctx, [&] {
    auto program = MakeCffProgram(ctx, bytes);
    // The FDArray entries carry no FontMatrix here; give dictionary 1 one of 1/2048.
    auto& dict = const_cast<CffFontDict&>(program->FontDict(1));
    dict.font_matrix = {32, 0, 0, 32, 0, 0};
    ASSERT_TRUE(IsThousandthMatrix(program->FontMatrix()));
    const Fixed em = 100 * kFixedOne;  // 100 px per em through the first dictionary
    const FixedMatrix glyph_matrix = {ScaleByThousandth(em), 0, 0, ScaleByThousandth(em), 0, 0};
    Fixed ends[2] = {};
    for (uint32_t cid : {0u, 1u}) {
      OutlineRecorder recorder;
      FixedMatrix residual;
      program->DrawGlyph(recorder, residual, cid, glyph_matrix);
      ASSERT_EQ(recorder.points.size(), 3u);
      ends[cid] = recorder.points[1].x;
    }
    EXPECT_NEAR(ends[0], 100 * kFixedOne, 0x800);
    EXPECT_NEAR(ends[1], static_cast<Fixed>(1000.0 / 2048 * 100 * 65536), 0x800);
  });
}

TEST_F(CffFontProgramTest, BlueValuesKeepTheBottomFourteenOperandsAccumulated) {
  CffFixture fixture = TwoGlyphFont();
  fixture.private_dict.clear();
  for (int i = 1; i <= 16; ++i) fixture.private_dict = Cat({fixture.private_dict, DictInt(i)});
  fixture.private_dict = Cat({fixture.private_dict, DictOp(6)});
  const FontBytes bytes(ctx, WriteCff(fixture));
  RunInEngine(ctx, [&] {
    auto program = MakeCffProgram(ctx, bytes);
    const auto& blues = program->FontDict(0).blue_values;
    ASSERT_EQ(blues.count, 14);
    EXPECT_EQ(blues.values[0], 1 * kFixedOne);
    EXPECT_EQ(blues.values[13], 105 * kFixedOne);  // 1 + 2 + ... + 14
  });
}

TEST_F(CffFontProgramTest, StandardCodesGoThroughThePredefinedCharset) {
  CffFixture fixture = TwoGlyphFont();
  fixture.glyphs.resize(60, {"", 0, SquareGlyph()});
  fixture.predefined_charset = 0;
  const FontBytes bytes(ctx, WriteCff(fixture));
  RunInEngine(ctx, [&] {
    auto program = MakeCffProgram(ctx, bytes);
    EXPECT_EQ(program->StandardCodeToGlyph(65), 34u);  // "A" is SID 34, glyph 34 of ISOAdobe
    EXPECT_EQ(program->StandardCodeToGlyph(300), 0u);
    EXPECT_EQ(program->StandardCodeToGlyph(32), 1u);  // space
  });
}

TEST_F(CffFontProgramTest, CidKeyedIdentityCharsetCountsCids) {
  CffFixture fixture;
  fixture.cid_keyed = true;
  fixture.fd_privates = {Bytes{}};
  fixture.glyphs.resize(201, {"", 0, SquareGlyph()});
  // Format 1: glyphs 1..100 at CID 1, glyphs 101..200 at CID 101.
  fixture.charset_bytes = Bytes{1, 0, 1, 99, 0, 101, 99};
  const FontBytes bytes(ctx, WriteCff(fixture));
  RunInEngine(ctx, [&] {
    auto program = MakeCffProgram(ctx, bytes);
    EXPECT_TRUE(program->IsCidKeyed());
    EXPECT_EQ(program->GlyphSelector(), kGlyphsByCid);
    EXPECT_EQ(program->GlyphCount(), 201u);
    Arena& arena = ctx.CurrentTask().TransientArena();
    EXPECT_EQ(program->GlyphNames(arena), nullptr);
    EXPECT_EQ(program->BuiltInEncoding(arena), nullptr);
  });
}

TEST_F(CffFontProgramTest, CidKeyedFontsMapCidsThroughTheCharsetAndFdSelect) {
  CffFixture fixture;
  fixture.cid_keyed = true;
  fixture.fd_privates = {Bytes{}, Cat({DictInt(7), DictOp(20)})};
  fixture.glyphs = {{"", 0, SquareGlyph()}, {"", 500, SquareGlyph()}, {"", 900, SquareGlyph()}};
  // Glyphs 0 and 1 in dictionary 0, glyph 2 in dictionary 1.
  fixture.fd_select_bytes = Bytes{3, 0, 2, 0, 0, 0, 0, 2, 1, 0, 3};
  const FontBytes bytes(ctx, WriteCff(fixture));
  RunInEngine(ctx, [&] {
    auto program = MakeCffProgram(ctx, bytes);
    EXPECT_EQ(program->GlyphCount(), 901u);
    const auto resolved = program->ResolveGlyph(900);
    EXPECT_EQ(resolved.glyph, 2u);
    EXPECT_EQ(resolved.dict->default_width_x, 7 * kFixedOne);
    EXPECT_EQ(program->ResolveGlyph(500).glyph, 1u);
    EXPECT_EQ(program->ResolveGlyph(501).glyph, 0u);
  });
}

// Every structural fault refuses the font with code 2 (and the loader yields no program).
TEST_F(CffFontProgramTest, MalformedFontsAreRefused) {
  struct Case {
    const char* what;
    std::function<void(CffFixture&)> change;
    std::function<void(Bytes&)> patch;
  };
  const std::vector<Case> cases = {
      {"two fonts in the Name INDEX", [](CffFixture& s) { s.font_names = {"A", "B"}; }, nullptr},
      {"no Private DICT", [](CffFixture& s) { s.has_private = false; }, nullptr},
      {"charstring type 1", [](CffFixture& s) { s.top_dict = Cat({DictInt(1), DictEscape(6)}); }, nullptr},
      {"CIDFontType 2",
       [](CffFixture& s) { s.top_dict = Cat({DictInt(2), DictEscape(33)}); }, nullptr},
      {"reserved operator 22", [](CffFixture& s) { s.top_dict = Cat({DictInt(1), DictOp(22)}); }, nullptr},
      {"reserved nibble in a real",
       [](CffFixture& s) { s.top_dict = Cat({DictReal("1D2"), DictEscape(2)}); }, nullptr},
      {"exponent that overflows",
       [](CffFixture& s) { s.top_dict = Cat({DictReal("1E99999999"), DictEscape(2)}); }, nullptr},
      {"integer where a real stands",
       [](CffFixture& s) { s.top_dict = Cat({DictReal("1.5"), DictOp(13)}); }, nullptr},
      {"charset SID past the String INDEX",
       [](CffFixture& s) { s.charset_bytes = Bytes{0, 0x01, 0x87, 0x01, 0x90}; }, nullptr},
      {"charset format 3", [](CffFixture& s) { s.charset_bytes = Bytes{3, 0, 1, 0, 1}; }, nullptr},
  };
  for (const Case& c : cases) {
    CffFixture fixture = TwoGlyphFont();
    if (c.change) c.change(fixture);
    Bytes data = WriteCff(fixture);
    if (c.patch) c.patch(data);
    const FontBytes bytes(ctx, data);
    SCOPED_TRACE(c.what);
    EXPECT_RUNTIME_ERROR(ctx, MakeCffProgram(ctx, bytes), kMalformed);
    RunInEngine(ctx, [&] {
      FontProgramHandle program;
      CreateFontProgram(program, kFontFormatCff, ctx, bytes.Source(), false);
      EXPECT_FALSE(program);
    });
  }
}

TEST_F(CffFontProgramTest, FdSelectMustGiveEveryGlyphAnExistingDictionary) {
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"format 3 index past the FDArray", Bytes{3, 0, 1, 0, 0, 1, 0, 3}},
      {"format 3 first glyphs decreasing", Bytes{3, 0, 2, 0, 0, 0, 0, 2, 0, 0, 1, 0, 3}},
      {"format 0 index past the FDArray", Bytes{0, 0, 0, 1}},
      {"format 1", Bytes{1, 0, 0, 0}},
  };
  for (const auto& [what, fd_select] : cases) {
    CffFixture fixture;
    fixture.cid_keyed = true;
    fixture.fd_privates = {Bytes{}};
    fixture.glyphs.resize(3, {"", 0, SquareGlyph()});
    fixture.fd_select_bytes = fd_select;
    const FontBytes bytes(ctx, WriteCff(fixture));
    SCOPED_TRACE(what);
    EXPECT_RUNTIME_ERROR(ctx, MakeCffProgram(ctx, bytes), kMalformed);
  }
}

TEST_F(CffFontProgramTest, GlyphsBeforeTheFirstFdSelectRangeTakeItsDictionary) {
  CffFixture fixture;
  fixture.cid_keyed = true;
  fixture.fd_privates = {Bytes{}, Cat({DictInt(7), DictOp(20)})};
  fixture.glyphs = {{"", 0, SquareGlyph()}, {"", 60, SquareGlyph()}, {"", 62, SquareGlyph()}};
  // One range from glyph 1 in dictionary 1: glyph 0 has none of its own.
  fixture.fd_select_bytes = Bytes{3, 0, 1, 0, 1, 1, 0, 3};
  const FontBytes bytes(ctx, WriteCff(fixture));
  RunInEngine(ctx, [&] {
    auto program = MakeCffProgram(ctx, bytes);
    EXPECT_EQ(program->ResolveGlyph(0).dict->default_width_x, 7 * kFixedOne);
    EXPECT_EQ(program->ResolveGlyph(62).glyph, 2u);
  });
}

TEST_F(CffFontProgramTest, IndexOffsetsMustNeverDecreaseOrLeaveTheData) {
  struct Case {
    const char* what;
    Bytes index;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"three entries", {0, 3, 1, 1, 2, 4, 4, 'a', 'b', 'c'}, true},
      {"empty", {0, 0}, true},
      {"decreasing offsets", {0, 3, 1, 1, 3, 2, 4, 'a', 'b', 'c'}, false},
      {"offset past the data", {0, 2, 1, 1, 2, 9, 'a', 'b', 'c'}, false},
      {"offset 0", {0, 1, 1, 0, 2, 'a'}, false},
      {"offset size 5", {0, 1, 5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 'a'}, false},
      {"offset array cut short", {0, 2, 2, 0, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FontBytes bytes(ctx, c.index);
    const auto read = [&] {
      DataSourceStream stream(bytes.Source(), 0);
      CffIndex index(ctx);
      index.Read(stream, 0, bytes.Bytes().size());
      EXPECT_EQ(index.End(), bytes.Bytes().size());
      if (index.Count() == 3) {
        EXPECT_EQ(index.Entry(ctx, 1).start, 8u);
        EXPECT_EQ(index.Entry(ctx, 1).length, 2u);
      }
      EXPECT_RUNTIME_ERROR(ctx, index.Entry(ctx, index.Count()), kMalformed);
    };
    if (c.ok) {
      RunInEngine(ctx, read);
    } else {
      EXPECT_RUNTIME_ERROR(ctx, read(), kMalformed);
    }
  }
}

TEST(CffRealTest, RealNumbersFollowTheDigitRules) {
  TestEngine engine;
  EngineContext& ctx = engine.Context();
  struct Case {
    const char* text;
    int32_t value;
    bool is_real;
  };
  const Case cases[] = {
      {"2.5", 0x28000, true},
      {"-2.5E-1", -0x4000, true},
      {"0.000015", 2 * 65536 / 100000, true},   // the sixth digit rounds the fifth up
      {"0.0000149", 1 * 65536 / 100000, true},  // later digits are ignored
      {"12.34567", 12 * 65536 + static_cast<int32_t>(34567LL * 65536 / 100000), true},
      {"123", 123, false},
      {"-7", -7, false},
      {"1E-99999999", 0, true},  // stops as soon as the value is 0
      {"0E99999999", 0, true},
      {"3E2", 300 * 65536, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Bytes bytes = DictReal(c.text);
    RunInEngine(ctx, [&] {
      size_t position = 1;
      const StackNumber n = ReadCffReal(ctx, bytes.data(), bytes.size(), &position);
      EXPECT_EQ(n.value, c.value);
      EXPECT_EQ(n.is_real, c.is_real);
      EXPECT_EQ(position, bytes.size());
    });
  }
  for (const char* bad : {"1E99999999", "1.2.3", "1E2E3", "3-", "99999999999", "1D"}) {
    SCOPED_TRACE(bad);
    const Bytes bytes = DictReal(bad);
    size_t position = 1;
    EXPECT_RUNTIME_ERROR(ctx, ReadCffReal(ctx, bytes.data(), bytes.size(), &position), kMalformed);
  }
  // The DICT ends inside the number.
  const Bytes cut = {30, 0x12};
  size_t position = 1;
  EXPECT_RUNTIME_ERROR(ctx, ReadCffReal(ctx, cut.data(), cut.size(), &position), kMalformed);
}

}  // namespace
}  // namespace scryva::testing
