#include "fonts/programs/type1_font_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/programs/font_format.h"
#include "fonts/programs/font_program_loader.h"
#include "fonts/programs/type1_numbers.h"
#include "fonts/programs/type1_reader.h"
#include "pdf/io/memory_data_source.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tests/fonts/programs/font_fixture.h"
#include "tests/fonts/programs/outline_recorder.h"
#include "tests/support/engine_scope.h"
#include "tests/support/type1_writer.h"

namespace scryva::testing {
namespace {

Type1FontSpec ThreeGlyphFont() {
  Type1FontSpec spec;
  spec.subrs = {Cat({T1Int(3), T1Int(0), T1Int(3), T1Escape(16), T1Op(11)}),
                Cat({T1Int(1), T1Op(11)})};
  spec.glyphs = {{".notdef", Cat({T1Int(0), T1Int(500), T1Op(13), T1Op(14)})},
                 {"A", Type1BoxGlyph(20, 600, 0, 0, 400, 650)},
                 {"acute", Type1BoxGlyph(10, 300, 5, 500, 80, 120)}};
  return spec;
}

class Type1FontProgramTest : public ::testing::Test {
 protected:
  // Builds the program directly, so that its errors reach the test.
  std::optional<ErrorRecord> Load(const Bytes& font, CountedHandle<Type1FontProgram>& out) {
    bytes_.emplace(ctx, font);
    return TryRun(ctx, [&] { out = MakeCounted<Type1FontProgram>(ctx, ctx, bytes_->Source()); });
  }

  TestEngine engine;
  EngineContext& ctx = engine.Context();
  std::optional<FontBytes> bytes_;
};

TEST_F(Type1FontProgramTest, ReadsGlyphsNamesEncodingAndPrivateValues) {
  Type1FontSpec spec = ThreeGlyphFont();
  spec.encoding = "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n"
                  "dup 65 /A put\ndup 194 /acute put\nreadonly def\n";
  spec.private_extra = "/BlueScale .039625 def\n/BlueShift 5 def\n/BlueFuzz 0 def\n"
                       "/FamilyBlues [-10 0 690 700] def\n/OtherBlues [-200 -190] def\n";
  CountedHandle<Type1FontProgram> program;
  ASSERT_FALSE(Load(WriteType1(spec), program));
  EXPECT_TRUE(program->IsUsable());
  EXPECT_TRUE(program->EexecWasHex());
  ASSERT_EQ(program->GlyphCount(), 3u);
  EXPECT_EQ(program->GlyphSelector(), kGlyphsByName);
  EXPECT_TRUE(IsThousandthMatrix(program->FontMatrix()));
  EXPECT_EQ(program->FontBBox(), (FixedRect{-200 << 16, -300 << 16, 1200 << 16, 1000 << 16}));
  const CffFontDict& dict = program->FontDict();
  EXPECT_EQ(dict.blue_scale, 2596);  // .039625, five digits, truncated
  EXPECT_EQ(dict.blue_shift, 5 << 16);
  EXPECT_EQ(dict.blue_fuzz, 0);
  ASSERT_EQ(dict.blue_values.count, 4);
  EXPECT_EQ(dict.blue_values.values[0], -15 << 16);
  EXPECT_EQ(dict.blue_values.values[3], 715 << 16);
  EXPECT_EQ(dict.family_blues.count, 4);
  EXPECT_EQ(dict.other_blues.count, 0);  // not one of the entries read
  EXPECT_EQ(program->SubrCount(), 2u);
  RunInEngine(ctx, [&] {
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    const char* const* names = program->GlyphNames(arena);
    EXPECT_STREQ(names[0], ".notdef");
    EXPECT_STREQ(names[1], "A");
    EXPECT_STREQ(names[2], "acute");
    const char* const* encoding = program->BuiltInEncoding(arena);
    EXPECT_STREQ(encoding[65], "A");
    EXPECT_STREQ(encoding[194], "acute");
    EXPECT_STREQ(encoding[66], ".notdef");
    EXPECT_EQ(program->StandardCodeToGlyph(65), 1u);
    EXPECT_EQ(program->StandardCodeToGlyph(194), 2u);
    EXPECT_EQ(program->StandardCodeToGlyph(66), 0u);
  });
}

TEST_F(Type1FontProgramTest, StandardEncodingGivesTheStandardNames) {
  CountedHandle<Type1FontProgram> program;
  ASSERT_FALSE(Load(WriteType1(ThreeGlyphFont()), program));
  EXPECT_TRUE(program->HasStandardEncoding());
  RunInEngine(ctx, [&] {
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    const char* const* encoding = program->BuiltInEncoding(arena);
    EXPECT_STREQ(encoding[65], "A");
    EXPECT_STREQ(encoding[225], "AE");
    EXPECT_EQ(encoding[1], nullptr);
  });
}

// The glyph drawn through the program, under a matrix of one unit per unit.
std::vector<RecordedPoint> Draw(EngineContext& ctx, FontProgram& program, uint32_t glyph) {
  OutlineRecorder recorder;
  FixedMatrix residual;
  RunInEngine(ctx, [&] {
    ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
    program.DrawGlyph(recorder, residual, glyph, kIdentityMatrix);
  });
  return recorder.points;
}

TEST_F(Type1FontProgramTest, EveryEncryptionDrawsTheSameOutline) {
  struct Case {
    const char* name;
    bool hex;
    std::string after_eexec;
    int len_iv;
  };
  const Case cases[] = {
      {"hexadecimal", true, "\n", 4},
      {"hexadecimal after CR LF", true, "\r\n", 4},
      {"binary", false, "\r", 4},
      {"lenIV -1 stores charstrings as they are", true, "\n", -1},
      {"lenIV 0", false, "\n", 0},
      {"lenIV 7", true, " ", 7},
  };
  CountedHandle<Type1FontProgram> plain;
  ASSERT_FALSE(Load(WriteType1(ThreeGlyphFont()), plain));
  const std::vector<RecordedPoint> expected = Draw(ctx, *plain, 1);
  ASSERT_EQ(expected.size(), 5u);
  EXPECT_EQ(expected[0], (RecordedPoint{20 << 16, 0, kOutlineMove}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Type1FontSpec spec = ThreeGlyphFont();
    spec.hex_eexec = c.hex;
    spec.after_eexec = c.after_eexec;
    spec.len_iv = c.len_iv;
    spec.write_len_iv = true;
    CountedHandle<Type1FontProgram> program;
    const auto error = Load(WriteType1(spec), program);
    ASSERT_FALSE(error) << error->code;
    EXPECT_EQ(program->EexecWasHex(), c.hex);
    EXPECT_EQ(program->LenIV(), c.len_iv);
    ASSERT_EQ(program->GlyphCount(), 3u);
    EXPECT_EQ(program->Charstring(1).length, spec.glyphs[1].charstring.size());
    EXPECT_EQ(Bytes(program->Charstring(1).data, program->Charstring(1).data + program->Charstring(1).length),
              spec.glyphs[1].charstring);
    EXPECT_EQ(Draw(ctx, *program, 1), expected);
  }
}

// How a damaged or unusual font ends up.
enum Outcome { kUsable, kUnusable, kRefused };

TEST_F(Type1FontProgramTest, EdgeCasesAndDamage) {
  struct Case {
    const char* name;
    std::function<void(Type1FontSpec&)> change;
    Outcome outcome;
  };
  const Bytes box = Type1BoxGlyph(0, 500, 0, 0, 10, 10);
  const Case cases[] = {
      {"lenIV -2", [](Type1FontSpec& s) { s.len_iv = -2, s.write_len_iv = true; }, kRefused},
      {"lenIV past every length", [](Type1FontSpec& s) { s.private_extra = "/lenIV 4294967300 def\n"; },
       kRefused},
      {"lenIV as a real", [](Type1FontSpec& s) { s.private_extra = "/lenIV 4.0 def\n"; }, kRefused},
      {"Encoding code 256",
       [](Type1FontSpec& s) { s.encoding = "/Encoding 256 array\ndup 256 /A put\nreadonly def\n"; }, kRefused},
      {"Encoding code -1",
       [](Type1FontSpec& s) { s.encoding = "/Encoding 256 array\ndup -1 /A put\nreadonly def\n"; }, kRefused},
      {"Encoding code 2^32 + 65",
       [](Type1FontSpec& s) { s.encoding = "/Encoding 256 array\ndup 4294967361 /A put\nreadonly def\n"; },
       kRefused},
      {"Encoding value a string",
       [](Type1FontSpec& s) { s.encoding = "/Encoding 256 array\ndup 65 (A) put\nreadonly def\n"; }, kRefused},
      {"charstring ending in return",
       [box](Type1FontSpec& s) { s.glyphs[1].charstring = Cat({T1Int(1), T1Op(10), T1Op(11)}); }, kUnusable},
      {"charstring ending in seac",
       [](Type1FontSpec& s) {
         s.glyphs.push_back({"Aacute", Cat({T1Int(0), T1Int(600), T1Op(13), T1Int(0), T1Int(100), T1Int(200),
                                           T1Int(65), T1Int(194), T1Escape(6)})});
       },
       kUsable},
      {"charstring ending in callsubr",
       [](Type1FontSpec& s) { s.glyphs[1].charstring = Cat({T1Int(0), T1Int(500), T1Op(13), T1Int(1), T1Op(10)}); },
       kUsable},
      {"charstring no longer than lenIV", [](Type1FontSpec& s) { s.glyphs[1].charstring = {}; }, kUnusable},
      {"noaccess def after an entry", [](Type1FontSpec& s) { s.after_glyph = "noaccess def"; }, kRefused},
      {"|- after each entry", [](Type1FontSpec& s) { s.after_glyph = "|-"; }, kUsable},
      {"-| as RD", [](Type1FontSpec& s) { s.rd = "-|"; }, kUsable},
      {"a real after an entry", [](Type1FontSpec& s) { s.after_glyph = "1.5"; }, kRefused},
      {"Subrs count 70000", [](Type1FontSpec& s) { s.subrs_count = "70000"; }, kRefused},
      {"Subrs count -1", [](Type1FontSpec& s) { s.subrs_count = "-1"; }, kRefused},
      {"Subrs count 2^32 + 2", [](Type1FontSpec& s) { s.subrs_count = "4294967298"; }, kRefused},
      {"Subrs index past the count", [](Type1FontSpec& s) { s.subrs_count = "1"; }, kRefused},
      {"Subrs count above the entries", [](Type1FontSpec& s) { s.subrs_count = "5"; }, kUsable},
      {"noaccess put after a subr", [](Type1FontSpec& s) { s.after_subr = "noaccess put"; }, kUsable},
      {"noaccess def after a subr", [](Type1FontSpec& s) { s.after_subr = "noaccess def"; }, kRefused},
      {"string length 2^32 + 1",
       [](Type1FontSpec& s) { s.charstrings_prefix = "/B 4294967297 RD x ND\n"; }, kRefused},
      {"string length 0", [](Type1FontSpec& s) { s.charstrings_prefix = "/B 0 RD  ND\n"; }, kRefused},
      {"string length as a real", [](Type1FontSpec& s) { s.charstrings_prefix = "/B 1.0 RD x ND\n"; }, kRefused},
      {"string length past the data",
       [](Type1FontSpec& s) {
         s.glyphs.clear();
         s.charstrings_prefix = "/B 60000 RD ";
       },
       kRefused},
      {"Chameleon", [](Type1FontSpec& s) { s.clear_extra = "/Chameleon true def\n"; }, kUnusable},
      {"hires", [](Type1FontSpec& s) { s.private_extra = "/hires 1 def\n"; }, kUnusable},
      {"FontType 3", [](Type1FontSpec& s) { s.font_type = "3"; }, kUnusable},
      {"FontType as a name", [](Type1FontSpec& s) { s.font_type = "/One"; }, kRefused},
      {"BlueValues as a procedure", [](Type1FontSpec& s) { s.private_extra = "/BlueValues {0 1} def\n"; },
       kRefused},
      {"FontMatrix of five numbers", [](Type1FontSpec& s) { s.clear_extra = "/FontMatrix [1 0 0 1 0] def\n"; },
       kRefused},
      {"WeightVector of three numbers",
       [](Type1FontSpec& s) { s.clear_extra = "/WeightVector [0.2 0.3 0.5] def\n"; }, kRefused},
      {"WeightVector of four numbers",
       [](Type1FontSpec& s) { s.clear_extra = "/WeightVector [0.1 0.2 0.3 0.4] def\n"; }, kUsable},
      {"unterminated string", [](Type1FontSpec& s) { s.private_extra = "/x (abc\\) def\n"; }, kRefused},
      {"unterminated procedure", [](Type1FontSpec& s) { s.private_extra = "/x {abc {} def\n"; }, kRefused},
      {"unterminated array", [](Type1FontSpec& s) { s.clear_extra = "/x [1 2 [3] def\n"; }, kRefused},
      {"unterminated dictionary", [](Type1FontSpec& s) { s.clear_extra = "/x << /a 1 def\n"; }, kRefused},
      {"a stray closing bracket", [](Type1FontSpec& s) { s.clear_extra = "] def\n"; }, kRefused},
      {"nothing after the CharStrings is read",
       [](Type1FontSpec& s) { s.after_charstrings = "/Subrs 70000 array (unterminated"; }, kUsable},
      {"-.5 is a name, skipped", [](Type1FontSpec& s) { s.clear_extra = "/x -.5 def\n"; }, kUsable},
      {"binary eexec that starts with four digits",
       [](Type1FontSpec& s) {
         s.hex_eexec = false;
         s.cipher_head = "1a2B";
       },
       kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Type1FontSpec spec = ThreeGlyphFont();
    c.change(spec);
    CountedHandle<Type1FontProgram> program;
    const auto error = Load(WriteType1(spec), program);
    switch (c.outcome) {
      case kRefused:
        // A binary section read as hexadecimal decrypts to noise: no CharStrings are found.
        if (!error && std::string(c.name).starts_with("binary")) {
          EXPECT_EQ(program->GlyphCount(), 0u);
          break;
        }
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->IsRuntime(kMalformed)) << error->code;
        break;
      case kUsable:
      case kUnusable:
        ASSERT_FALSE(error) << error->code;
        EXPECT_EQ(program->IsUsable(), c.outcome == kUsable);
        EXPECT_GE(program->GlyphCount(), 3u);
        break;
    }
  }
}

TEST_F(Type1FontProgramTest, TokensOfTheText) {
  const std::string text =
      "%!PS comment\n/Name 12 -7 +3 -.5 .5 1.5e3 4#10 (a (b) \\) c) <0a 1b> <~ab~> <</k 1>> "
      "[1 [2] 3] {x {y} z} /  exec%comment\r";
  struct Expected {
    Type1TokenType type;
    const char* text;
  };
  const Expected expected[] = {
      {kType1LiteralName, "Name"}, {kType1Integer, "12"}, {kType1Integer, "-7"}, {kType1Integer, "+3"},
      {kType1ExecutableName, "-.5"}, {kType1Real, ".5"}, {kType1Real, "1.5"}, {kType1ExecutableName, "e3"},
      {kType1Integer, "4"}, {kType1ExecutableName, "#10"}, {kType1String, "(a (b) \\) c)"},
      {kType1HexString, "<0a 1b>"}, {kType1Ascii85String, "<~ab~>"}, {kType1Dictionary, "<</k 1>>"},
      {kType1Array, "[1 [2] 3]"}, {kType1Procedure, "{x {y} z}"}, {kType1LiteralName, ""},
      {kType1ExecutableName, "exec"}, {kType1EndOfData, ""},
  };
  const FontBytes bytes(ctx, Bytes(text.begin(), text.end()));
  RunInEngine(ctx, [&] {
    Type1Reader reader(ctx, bytes.Source());
    for (const Expected& e : expected) {
      EXPECT_EQ(reader.NextToken(), e.type) << e.text;
      EXPECT_EQ(reader.TokenText(), e.text);
    }
  });
}

TEST_F(Type1FontProgramTest, NumbersOfTheText) {
  struct RealCase {
    const char* text;
    Fixed value;
  };
  const RealCase reals[] = {
      {".039625", 2596}, {"-0.001", -65}, {"0.0010000009", 65}, {"1", 65536}, {"-2.5", -163840},
      {"x7", 7 << 16}, {"65537.5", 98304},  // the integer part modulo 65536
  };
  for (const RealCase& c : reals) {
    size_t pos = 0;
    EXPECT_EQ(ParseType1Real(c.text, pos), c.value) << c.text;
  }
  EXPECT_EQ(ParseType1Integer("4294967297"), 4294967297);
  EXPECT_EQ(ParseType1Integer("-99999999999999999999999"), -(int64_t{1} << 62));
  EXPECT_EQ(ParseType1Integer("<12>"), 12);
  Fixed values[4] = {};
  RunInEngine(ctx, [&] {
    EXPECT_EQ(ParseType1RealArray(ctx, "[ -15 0\n700.5]", values, 4), 3);
    EXPECT_EQ(values[2], 700 * 65536 + 32768);
    EXPECT_EQ(ParseType1RealArray(ctx, "{1 2 3 4 5 6}", values, 4), 4);
    EXPECT_EQ(ParseType1RealArray(ctx, "[]", values, 4), 0);
  });
  EXPECT_TRUE(CaptureError(ctx, [&] { ParseType1RealArray(ctx, "1 2", values, 4); }));
}

TEST_F(Type1FontProgramTest, AccentCodesOutsideTheEncodingAreErrors) {
  Type1FontSpec spec = ThreeGlyphFont();
  spec.glyphs.push_back({"bad", Cat({T1Int(0), T1Int(600), T1Op(13), T1Int(0), T1Int(100), T1Int(200),
                                     T1Int(-3), T1Int(194), T1Escape(6)})});
  CountedHandle<Type1FontProgram> program;
  ASSERT_FALSE(Load(WriteType1(spec), program));
  for (int32_t code : {-1, -3, 256, INT32_MIN}) {
    const auto error = CaptureError(ctx, [&] { program->StandardCodeToGlyph(code); });
    ASSERT_TRUE(error) << code;
    EXPECT_TRUE(error->IsRuntime(kMalformed));
  }
  OutlineRecorder recorder;
  FixedMatrix residual;
  const auto error = CaptureError(ctx, [&] {
    ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
    program->DrawGlyph(recorder, residual, 3, kIdentityMatrix);
  });
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->IsRuntime(kMalformed));
}

TEST_F(Type1FontProgramTest, GlyphsPastTheEndDrawTheFirst) {
  CountedHandle<Type1FontProgram> program;
  ASSERT_FALSE(Load(WriteType1(ThreeGlyphFont()), program));
  EXPECT_EQ(Draw(ctx, *program, 7), Draw(ctx, *program, 0));
  const auto error = CaptureError(ctx, [&] { program->LocalSubrRange(nullptr, program->FontDict(), 2); });
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->IsRuntime(kMalformed));
}

TEST_F(Type1FontProgramTest, TheLoaderBuildsTypeOnePrograms) {
  const FontBytes good(ctx, WriteType1(ThreeGlyphFont()));
  Type1FontSpec bad_spec = ThreeGlyphFont();
  bad_spec.subrs_count = "70000";
  const FontBytes bad(ctx, WriteType1(bad_spec));
  RunInEngine(ctx, [&] {
    ASSERT_EQ(DetectFontFormat(ctx, good.Source()), kFontFormatType1);
    FontProgramHandle program;
    CreateFontProgram(program, kFontFormatType1, ctx, good.Source(), true);
    ASSERT_TRUE(program);
    EXPECT_EQ(program->GlyphCount(), 3u);
    EXPECT_TRUE(program->HasOutlines());
    CreateFontProgram(program, kFontFormatType1, ctx, bad.Source(), false);
    EXPECT_FALSE(program);
  });
}

}  // namespace
}  // namespace scryva::testing
