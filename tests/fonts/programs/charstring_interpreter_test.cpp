#include "fonts/programs/charstring_interpreter.h"

#include <gtest/gtest.h>

#include <vector>

#include "fonts/programs/charstring_program.h"
#include "tests/fonts/programs/font_fixture.h"
#include "tests/fonts/programs/memory_charstring_program.h"
#include "tests/fonts/programs/outline_recorder.h"
#include "tests/support/cff_writer.h"
#include "tests/support/engine_scope.h"

namespace scryva::testing {
namespace {

constexpr Fixed U(int v) { return v * kFixedOne; }

class CharstringTest : public ::testing::Test {
 protected:
  // Runs glyph 0 of a program over `glyphs` at the identity matrix (no blue zones, so the
  // hint map only snaps stems to whole units, which integer glyphs already are).
  std::vector<RecordedPoint> Draw(MemoryCharstringProgram& program, uint32_t glyph = 0,
                                  Fixed* width = nullptr) {
    OutlineRecorder recorder;
    RunInEngine(ctx, [&] {
      RunCharstring(program, nullptr, recorder, program.CharstringRange(nullptr, glyph),
                    program.Dict(), kIdentityMatrix, false, 0, 0, width);
    });
    return recorder.points;
  }
  CountedHandle<MemoryCharstringProgram> Type2(std::vector<Bytes> glyphs,
                                               std::vector<Bytes> local = {},
                                               std::vector<Bytes> global = {}) {
    return MakeCounted<MemoryCharstringProgram>(ctx, ctx, 2, std::move(glyphs),
                                                std::vector<std::string>{}, std::move(local),
                                                std::move(global));
  }
  TestEngine engine;
  EngineContext& ctx = engine.Context();
};

TEST_F(CharstringTest, WidthsComeFromTheFirstStackClearingOperator) {
  struct Case {
    const char* what;
    Bytes charstring;
    Fixed width;
  };
  // nominalWidthX 100, defaultWidthX 450.
  const Case cases[] = {
      {"rmoveto with three operands", Cat({CsInt(400), CsInt(10), CsInt(20), CsOp(21), CsOp(14)}), U(500)},
      {"hmoveto with two", Cat({CsInt(-30), CsInt(10), CsOp(22), CsOp(14)}), U(70)},
      {"hstem with an odd count", Cat({CsInt(5), CsInt(0), CsInt(50), CsOp(1), CsOp(14)}), U(105)},
      {"endchar alone with one", Cat({CsInt(250), CsOp(14)}), U(350)},
      {"no width at all", Cat({CsInt(10), CsInt(20), CsOp(21), CsOp(14)}), U(450)},
      {"only the first operator counts",
       Cat({CsInt(0), CsInt(50), CsOp(1), CsInt(7), CsInt(10), CsInt(20), CsOp(21), CsOp(14)}), U(450)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto program = Type2({c.charstring});
    program->Dict().nominal_width_x = U(100);
    program->Dict().default_width_x = U(450);
    Fixed width = 0;
    Draw(*program, 0, &width);
    EXPECT_EQ(width, c.width);
  }
}

TEST_F(CharstringTest, PathOperatorsDrawTheirPoints) {
  // A move, an hlineto/vlineto pair, a curve, and a lineto before any moveto in a second
  // glyph.
  auto program = Type2({Cat({CsInt(10), CsInt(20), CsOp(21), CsInt(100), CsInt(50), CsOp(6),
                             CsInt(1), CsInt(2), CsInt(3), CsInt(4), CsInt(5), CsInt(6), CsOp(8),
                             CsOp(14)}),
                        Cat({CsInt(30), CsInt(40), CsOp(5), CsOp(14)})});
  const std::vector<RecordedPoint> expected = {
      {U(10), U(20), kOutlineMove},    {U(110), U(20), kOutlineLine},
      {U(110), U(70), kOutlineLine},   {U(111), U(72), kOutlineCurve},
      {U(114), U(76), kOutlineCurve},  {U(119), U(82), kOutlineCurve},
      {0, 0, kOutlineClose},
  };
  EXPECT_EQ(Draw(*program, 0), expected);
  const std::vector<RecordedPoint> from_origin = {
      {0, 0, kOutlineMove}, {U(30), U(40), kOutlineLine}, {0, 0, kOutlineClose}};
  EXPECT_EQ(Draw(*program, 1), from_origin);
}

TEST_F(CharstringTest, RepeatingOperatorsDrawOnlyCompleteGroups) {
  // Real fonts write curve operators with no operands (and rlineto with an odd one out):
  // they draw what complete groups there are.
  auto program = Type2({Cat({CsInt(0), CsInt(0), CsOp(21), CsOp(31), CsOp(8), CsInt(5), CsInt(6),
                             CsInt(7), CsOp(5), CsOp(14)})});
  const std::vector<RecordedPoint> expected = {
      {0, 0, kOutlineMove}, {U(5), U(6), kOutlineLine}, {0, 0, kOutlineClose}};
  EXPECT_EQ(Draw(*program), expected);
}

TEST_F(CharstringTest, FlexOperatorsDrawTwoCurves) {
  const Bytes start = Cat({CsInt(0), CsInt(0), CsOp(21)});
  struct Case {
    const char* what;
    Bytes flex;
    Fixed end_x, end_y;
  };
  const Case cases[] = {
      {"flex", Cat({CsInt(10), CsInt(1), CsInt(10), CsInt(1), CsInt(10), CsInt(0), CsInt(10),
                    CsInt(0), CsInt(10), CsInt(-1), CsInt(10), CsInt(-1), CsInt(50), CsEscape(35)}),
       U(60), 0},
      {"hflex", Cat({CsInt(10), CsInt(10), CsInt(5), CsInt(10), CsInt(10), CsInt(10), CsInt(10),
                     CsEscape(34)}),
       U(60), 0},
      {"hflex1", Cat({CsInt(10), CsInt(2), CsInt(10), CsInt(3), CsInt(10), CsInt(10), CsInt(10),
                      CsInt(-3), CsInt(10), CsEscape(36)}),
       U(60), 0},
      {"flex1 mostly horizontal", Cat({CsInt(10), CsInt(2), CsInt(10), CsInt(3), CsInt(10), CsInt(0),
                                       CsInt(10), CsInt(-3), CsInt(10), CsInt(-2), CsInt(10),
                                       CsEscape(37)}),
       U(60), 0},
      {"flex1 equal distances move y", Cat({CsInt(5), CsInt(5), CsInt(5), CsInt(5), CsInt(5), CsInt(5),
                                            CsInt(5), CsInt(5), CsInt(5), CsInt(5), CsInt(7),
                                            CsEscape(37)}),
       0, U(32)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto program = Type2({Cat({start, c.flex, CsOp(14)})});
    const auto points = Draw(*program);
    ASSERT_EQ(points.size(), 8u);
    int curves = 0;
    for (const RecordedPoint& p : points) curves += p.kind == kOutlineCurve;
    EXPECT_EQ(curves, 6);
    EXPECT_EQ(points[6].x, c.end_x);
    EXPECT_EQ(points[6].y, c.end_y);
  }
}

TEST_F(CharstringTest, SubroutinesNestTenDeepButNotEleven) {
  // Local subroutine i calls i + 1; the last draws a line. Bias 107 for few subroutines.
  const auto chain = [&](int depth) {
    std::vector<Bytes> subrs;
    for (int i = 0; i < depth - 1; ++i) subrs.push_back(Cat({CsInt(i + 1 - 107), CsOp(10), CsOp(11)}));
    subrs.push_back(Cat({CsInt(5), CsInt(5), CsOp(5), CsOp(11)}));
    return Type2({Cat({CsInt(-107), CsOp(10), CsOp(14)})}, subrs);
  };
  auto ten = chain(10);
  EXPECT_EQ(Draw(*ten).size(), 3u);
  auto eleven = chain(11);
  OutlineRecorder recorder;
  EXPECT_RUNTIME_ERROR(ctx,
                       RunCharstring(*eleven, nullptr, recorder, eleven->CharstringRange(nullptr, 0),
                                     eleven->Dict(), kIdentityMatrix, false, 0, 0),
                       kMalformed);
}

TEST_F(CharstringTest, RepeatedCallsAreBoundedByTheOperatorBudget) {
  // Ten levels, each calling the next one 40 times: 40^10 calls without a budget.
  std::vector<Bytes> subrs;
  for (int level = 0; level < 9; ++level) {
    Bytes body;
    for (int k = 0; k < 40; ++k) body = Cat({body, CsInt(level + 1 - 107), CsOp(10)});
    subrs.push_back(Cat({body, CsOp(11)}));
  }
  subrs.push_back(Cat({CsOp(11)}));
  auto program = Type2({Cat({CsInt(-107), CsOp(10), CsOp(14)})}, subrs);
  OutlineRecorder recorder;
  EXPECT_RUNTIME_ERROR(ctx,
                       RunCharstring(*program, nullptr, recorder, program->CharstringRange(nullptr, 0),
                                     program->Dict(), kIdentityMatrix, false, 0, 0),
                       kMalformed);
}

TEST_F(CharstringTest, MalformedCharstringsAreRefused) {
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"return without a call", Cat({CsOp(11)})},
      {"operand cut off", Bytes{28, 1}},
      {"stack overflow", [] {
         Bytes b;
         for (int i = 0; i < 49; ++i) b = Cat({b, CsInt(1)});
         return b;
       }()},
      {"rcurveline without its line", Cat({CsInt(1), CsInt(2), CsInt(3), CsInt(4), CsInt(5), CsInt(6), CsInt(7), CsOp(24)})},
      {"subroutine outside the INDEX", Cat({CsInt(5), CsOp(10)})},
      {"real subroutine index", Cat({CsFixed(0x8000), CsOp(29)})},
      {"hintmask cut short", Cat({CsInt(0), CsInt(10), CsInt(20), CsInt(10), CsOp(18), CsOp(19)})},
      {"blend without weights", Cat({CsInt(1), CsInt(2), CsInt(3), CsInt(4), CsInt(1), CsOp(16)})},
      {"accent missing operands", Cat({CsInt(1), CsInt(2), CsInt(3), CsOp(14)})},
  };
  for (const auto& [what, charstring] : cases) {
    SCOPED_TRACE(what);
    auto program = Type2({charstring});
    OutlineRecorder recorder;
    EXPECT_RUNTIME_ERROR(ctx,
                         RunCharstring(*program, nullptr, recorder, program->CharstringRange(nullptr, 0),
                                       program->Dict(), kIdentityMatrix, false, 0, 0),
                         kMalformed);
  }
}

TEST_F(CharstringTest, Type2AccentsPlaceTheAccentAtItsOffset) {
  // Glyph 1 is "A" (a square), glyph 2 "acute" (a short line); glyph 0 combines them.
  const std::vector<std::string> names = {".notdef", "A", "acute"};
  const Bytes square = Cat({CsInt(0), CsInt(0), CsOp(21), CsInt(10), CsOp(6), CsOp(14)});
  const Bytes accent = Cat({CsInt(1), CsInt(2), CsOp(21), CsInt(3), CsOp(7), CsOp(14)});
  // endchar adx ady bchar achar: "A" is code 65, "acute" code 194.
  const Bytes combined = Cat({CsInt(100), CsInt(200), CsInt(65), CsInt(194), CsOp(14)});
  auto program = MakeCounted<MemoryCharstringProgram>(
      ctx, ctx, 2, std::vector<Bytes>{combined, square, accent}, names);
  const std::vector<RecordedPoint> expected = {
      {U(101), U(202), kOutlineMove}, {U(101), U(205), kOutlineLine}, {0, 0, kOutlineClose},
      {0, 0, kOutlineMove},           {U(10), 0, kOutlineLine},       {0, 0, kOutlineClose},
  };
  EXPECT_EQ(Draw(*program), expected);

  // An accent whose own charstring is an accented character is refused.
  auto nested = MakeCounted<MemoryCharstringProgram>(
      ctx, ctx, 2, std::vector<Bytes>{combined, square, combined}, names);
  OutlineRecorder recorder;
  EXPECT_RUNTIME_ERROR(ctx,
                       RunCharstring(*nested, nullptr, recorder, nested->CharstringRange(nullptr, 0),
                                     nested->Dict(), kIdentityMatrix, false, 0, 0),
                       kMalformed);
}

TEST_F(CharstringTest, HintMaskWithoutHorizontalStemsOnlyScales) {
  // One horizontal stem at 103..207 (not on a pixel at d = 0.5), masked out.
  const Bytes glyph = Cat({CsInt(103), CsInt(104), CsOp(18), CsInt(0), CsInt(10), CsOp(23),
                           CsOp(19), Bytes{0x40}, CsInt(0), CsInt(103), CsOp(21), CsInt(104), CsOp(7),
                           CsOp(14)});
  auto program = Type2({glyph});
  OutlineRecorder recorder;
  RunInEngine(ctx, [&] {
    RunCharstring(*program, nullptr, recorder, program->CharstringRange(nullptr, 0), program->Dict(),
                  FixedMatrix{kFixedHalf, 0, 0, kFixedHalf, 0, 0}, false, 0, 0);
  });
  ASSERT_GE(recorder.points.size(), 2u);
  EXPECT_EQ(recorder.points[0].y, FixedMul(U(103), kFixedHalf));
  EXPECT_EQ(recorder.points[1].y, FixedMul(U(207), kFixedHalf));
  // With the stem selected, both edges land on whole pixels.
  Bytes selected = glyph;
  for (size_t i = 0; i + 1 < selected.size(); ++i) {
    if (selected[i] == 19 && selected[i + 1] == 0x40) selected[i + 1] = 0x80;
  }
  auto hinted = Type2({selected});
  OutlineRecorder snapped;
  RunInEngine(ctx, [&] {
    RunCharstring(*hinted, nullptr, snapped, hinted->CharstringRange(nullptr, 0), hinted->Dict(),
                  FixedMatrix{kFixedHalf, 0, 0, kFixedHalf, 0, 0}, false, 0, 0);
  });
  ASSERT_GE(snapped.points.size(), 2u);
  EXPECT_EQ(snapped.points[0].y & 0xFFFF, 0);
  EXPECT_EQ(snapped.points[1].y - snapped.points[0].y, FixedMul(U(104), kFixedHalf));
}

TEST_F(CharstringTest, StemHintsTurnedOffLeaveTheSelectedStemWhereItWasDesigned) {
  // The stem at 103..207 selected, as page text draws it: nothing moves onto the pixel grid.
  const Bytes glyph = Cat({CsInt(103), CsInt(104), CsOp(18), CsInt(0), CsInt(10), CsOp(23),
                           CsOp(19), Bytes{0x80}, CsInt(0), CsInt(103), CsOp(21), CsInt(104), CsOp(7),
                           CsOp(14)});
  auto program = Type2({glyph});
  program->SetStemHintsEnabled(false);
  OutlineRecorder recorder;
  RunInEngine(ctx, [&] {
    RunCharstring(*program, nullptr, recorder, program->CharstringRange(nullptr, 0), program->Dict(),
                  FixedMatrix{kFixedHalf, 0, 0, kFixedHalf, 0, 0}, false, 0, 0);
  });
  ASSERT_GE(recorder.points.size(), 2u);
  EXPECT_EQ(recorder.points[0].y, FixedMul(U(103), kFixedHalf));
  EXPECT_EQ(recorder.points[1].y, FixedMul(U(207), kFixedHalf));
}

// Type 1: the flex of othersubrs 1 and 0, hsbw, seac.
class Type1CharstringTest : public CharstringTest {
 protected:
  CountedHandle<MemoryCharstringProgram> Type1(std::vector<Bytes> glyphs,
                                               std::vector<std::string> names = {},
                                               std::vector<Bytes> subrs = {}) {
    return MakeCounted<MemoryCharstringProgram>(ctx, ctx, 1, std::move(glyphs), std::move(names),
                                                std::move(subrs));
  }
};

TEST_F(Type1CharstringTest, HsbwMovesToTheSideBearingAndDrawsNothing) {
  auto program = Type1({Cat({T1Int(40), T1Int(500), T1Op(13), T1Int(10), T1Int(0), T1Op(5),
                             T1Op(9), T1Op(14)})});
  Fixed width = 0;
  const std::vector<RecordedPoint> expected = {
      {U(40), 0, kOutlineMove}, {U(50), 0, kOutlineLine}, {0, 0, kOutlineClose}};
  EXPECT_EQ(Draw(*program, 0, &width), expected);
  EXPECT_EQ(width, U(500));
}

TEST_F(Type1CharstringTest, FlexThroughOtherSubrsDrawsTwoCurves) {
  // The flex sequence of Type 1 fonts: othersubr 1, seven rmovetos (each followed by
  // othersubr 2), othersubr 0 with the flex height and end point, pop, pop, setcurrentpoint.
  const auto call = [](std::initializer_list<int> args, int number) {
    Bytes b;
    for (int a : args) b = Cat({b, T1Int(a)});
    return Cat({b, T1Int(static_cast<int>(args.size())), T1Int(number), T1Escape(16)});
  };
  Bytes glyph = Cat({T1Int(0), T1Int(500), T1Op(13), T1Int(100), T1Int(0), T1Op(21), call({}, 1)});
  const int moves[7][2] = {{20, 0}, {-20, 10}, {10, 0}, {10, 0}, {10, 0}, {10, 0}, {0, -10}};
  for (const auto& m : moves) glyph = Cat({glyph, T1Int(m[0]), T1Int(m[1]), T1Op(21), call({}, 2)});
  glyph = Cat({glyph, call({50, 140, 0}, 0), T1Escape(17), T1Escape(17), T1Escape(33),
               T1Int(0), T1Int(-5), T1Op(5), T1Op(9), T1Op(14)});
  auto program = Type1({glyph});
  const auto points = Draw(*program);
  // move, 6 curve points, the line after the flex, close.
  ASSERT_EQ(points.size(), 9u);
  EXPECT_EQ(points[0], (RecordedPoint{U(100), 0, kOutlineMove}));
  EXPECT_EQ(points[1], (RecordedPoint{U(100), U(10), kOutlineCurve}));
  EXPECT_EQ(points[3], (RecordedPoint{U(120), U(10), kOutlineCurve}));
  EXPECT_EQ(points[6], (RecordedPoint{U(140), 0, kOutlineCurve}));
  EXPECT_EQ(points[7], (RecordedPoint{U(140), U(-5), kOutlineLine}));
}

TEST_F(Type1CharstringTest, SeacPlacesTheAccentSideBearingPointAtTheOffset) {
  const std::vector<std::string> names = {".notdef", "A", "acute"};
  const Bytes base = Cat({T1Int(20), T1Int(600), T1Op(13), T1Int(0), T1Int(0), T1Op(21),
                          T1Int(100), T1Op(6), T1Op(9), T1Op(14)});
  // The accent's side bearing is 30: its first point lies 30 + 5 right of its origin.
  const Bytes accent = Cat({T1Int(30), T1Int(300), T1Op(13), T1Int(5), T1Int(500), T1Op(21),
                            T1Int(50), T1Op(6), T1Op(9), T1Op(14)});
  // seac asb adx ady bchar achar: the accent's side-bearing point 200 right of the base's
  // (at 20) and 100 up.
  const Bytes composite = Cat({T1Int(20), T1Int(600), T1Op(13), T1Int(30), T1Int(200), T1Int(100),
                               T1Int(65), T1Int(194), T1Escape(6)});
  auto program = Type1({composite, base, accent}, names);
  const auto points = Draw(*program);
  ASSERT_EQ(points.size(), 6u);
  EXPECT_EQ(points[0], (RecordedPoint{U(225), U(600), kOutlineMove}));
  EXPECT_EQ(points[3], (RecordedPoint{U(20), 0, kOutlineMove}));
}

TEST_F(Type1CharstringTest, LargeIntegersDivideExactly) {
  // 65000 / 1000 = 65: Type 1 fonts write such quotients for precise coordinates.
  auto program = Type1({Cat({T1Int(0), T1Int(500), T1Op(13), T1Int(65000), T1Int(1000),
                             T1Escape(12), T1Int(0), T1Op(21), T1Op(14)})});
  const auto points = Draw(*program);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], (RecordedPoint{U(65), 0, kOutlineMove}));
}

TEST(SplitGlyphMatrixTest, InterpreterMatrixKeepsStemsHorizontal) {
  struct Case {
    FixedMatrix m;
    FixedMatrix interpreter;
    FixedMatrix residual;
  };
  const Fixed k = 12 * kFixedOne;
  const Case cases[] = {
      {{k, 0, 0, k, 0, 0}, {k, 0, 0, k, 0, 0}, kIdentityMatrix},
      {{k, 0, 0, -k, 5, 6}, {k, 0, 0, k, 0, 0}, {kFixedOne, 0, 0, -kFixedOne, 0, 0}},
      {{-k, 0, 3, k, 0, 0}, {k, 0, -3, k, 0, 0}, {-kFixedOne, 0, 0, kFixedOne, 0, 0}},
      {{0, k, -k, 0, 0, 0}, {k, 0, 0, k, 0, 0}, {0, kFixedOne, -kFixedOne, 0, 0, 0}},
      {{k, k, -k, k, 0, 0}, kIdentityMatrix, {k, k, -k, k, 0, 0}},
  };
  for (const Case& c : cases) {
    const SplitMatrix split = SplitGlyphMatrix(c.m);
    EXPECT_EQ(split.interpreter, c.interpreter);
    EXPECT_EQ(split.residual, c.residual);
    const FixedMatrix product = ConcatMatrix(split.interpreter, split.residual);
    EXPECT_EQ(product.a, c.m.a);
    EXPECT_EQ(product.b, c.m.b);
    EXPECT_EQ(product.c, c.m.c);
    EXPECT_EQ(product.d, c.m.d);
  }
}

}  // namespace
}  // namespace scryva::testing
