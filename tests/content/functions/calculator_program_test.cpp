#include "content/functions/calculator_program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "content/functions/calculator_function.h"
#include "tests/content/functions/function_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {

std::ostream& operator<<(std::ostream& out, const CalculatorValue& v) {
  switch (v.type) {
    case CalculatorType::kBoolean: return out << (v.value != 0 ? "true" : "false");
    case CalculatorType::kInteger: return out << v.value;
    default: return out << "r:" << v.value << "(" << v.value / 65536.0 << ")";
  }
}

namespace {

using testing::FunctionDocument;
using testing::ToFixed;

constexpr CalculatorValue I(int32_t i) { return CalculatorInteger(i); }
constexpr CalculatorValue R(Fixed f) { return CalculatorReal(f); }
constexpr CalculatorValue B(bool b) { return CalculatorBoolean(b); }
constexpr Fixed F(int32_t whole) { return whole * kFixedOne; }

struct ProgramCase {
  const char* name;
  const char* program;
  std::vector<Fixed> inputs;
  std::vector<CalculatorValue> expected;  // the whole stack, bottom first
};

std::ostream& operator<<(std::ostream& out, const ProgramCase& c) { return out << c.name; }

class CalculatorProgramTest : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(CalculatorProgramTest, LeavesTheExpectedStack) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  const ProgramCase& c = GetParam();
  testing::RunInEngine(ctx, [&] {
    const auto function =
        testing::CompileProgram(ctx, document, c.program, static_cast<int>(c.inputs.size()), 1);
    function->Execute(c.inputs.data());
    const std::vector<CalculatorValue> stack(function->Stack().begin(), function->Stack().end());
    EXPECT_EQ(stack, c.expected);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Arithmetic, CalculatorProgramTest,
    ::testing::Values(
        ProgramCase{"MulThenIdiv", "{ 2 3 mul 2 idiv }", {}, {I(3)}},
        ProgramCase{"NegZero", "{ 0 neg }", {}, {I(0)}},
        ProgramCase{"SubZero", "{ 5 0 sub }", {}, {I(5)}},
        ProgramCase{"SubReals", "{ 0.25 sub }", {F(1)}, {R(ToFixed(0.75) + 1)}},
        ProgramCase{"InputsAreReals", "{ }", {F(1), -F(2)}, {R(F(1)), R(-F(2))}},
        ProgramCase{"TwoLiterals", "{ 1 2 }", {}, {I(1), I(2)}},
        ProgramCase{"AddIntegersSaturates", "{ 2147483647 1 add -2147483647 -2 add }", {},
                    {I(INT32_MAX), I(INT32_MIN)}},
        ProgramCase{"AddMixedIsReal", "{ 1 add }", {ToFixed(2.5)}, {R(ToFixed(3.5))}},
        ProgramCase{"AddRealsSaturates", "{ dup add }", {F(30000)}, {R(kFixedMax)}},
        ProgramCase{"AddHugeIntegerAsReal", "{ 40000 add }", {F(1)}, {R(kFixedMax)}},
        ProgramCase{"MulIntegers", "{ 7 -6 mul -65536 32768 mul }", {}, {I(-42), I(INT32_MIN)}},
        ProgramCase{"MulIntegersSaturate", "{ 65536 32768 mul 3 805306368 mul 46341 -46341 mul }", {},
                    {I(INT32_MAX), I(INT32_MAX), I(INT32_MIN)}},
        ProgramCase{"MulRealsSaturate", "{ dup dup mul exch -300 mul }", {F(200)}, {R(kFixedMax), R(kFixedMin)}},
        ProgramCase{"MulRealsRoundDown", "{ mul }", {-1, kFixedHalf}, {R(-1)}},
        ProgramCase{"Div", "{ 1 4 div 7 2 div -1 3 div }", {},
                    {R(kFixedOne / 4), R(ToFixed(3.5)), R(-21845)}},
        ProgramCase{"DivZeroByZero", "{ 0 0 div }", {}, {R(0)}},
        ProgramCase{"DivBySmall", "{ exch div }", {1, kFixedOne / 4}, {R(kFixedOne / 4 * 65536)}},
        ProgramCase{"Idiv", "{ 7 2 idiv -7 2 idiv -2147483647 1 sub -1 idiv }", {}, {I(3), I(-3), I(INT32_MAX)}},
        ProgramCase{"Mod", "{ 7 3 mod -7 3 mod 7 -3 mod -2147483647 1 sub -1 mod }", {}, {I(1), I(-1), I(1), I(0)}},
        ProgramCase{"NegAndAbsOfSmallestInteger", "{ -2147483647 1 sub neg -2147483647 1 sub abs }", {},
                    {I(INT32_MAX), I(INT32_MAX)}},
        ProgramCase{"AbsReal", "{ abs -5 abs }", {-ToFixed(2.5)}, {R(ToFixed(2.5)), I(5)}},
        ProgramCase{"NegReal", "{ neg }", {ToFixed(1.5)}, {R(-ToFixed(1.5))}},
        ProgramCase{"ExpNegativeBaseWholeExponent", "{ -2 3 exp -2 -1 exp }", {},
                    {R(-F(8)), R(-kFixedHalf)}},
        ProgramCase{"ExpZeroBase", "{ 0 2 exp }", {}, {R(0)}},
        ProgramCase{"Sqrt", "{ 4 sqrt 0 sqrt 2 sqrt 1 sqrt }", {}, {R(F(2)), R(0), R(92682), R(F(1))}},
        ProgramCase{"SqrtOfSmallestUnit", "{ sqrt }", {1}, {R(256)}},
        ProgramCase{"Cvr", "{ 5 cvr 32767 cvr 32768 cvr -32767 cvr -32768 cvr }", {},
                    {R(F(5)), R(F(32767)), R(kFixedMax), R(-F(32767)), R(kFixedMin)}},
        ProgramCase{"CvrOfReal", "{ cvr }", {ToFixed(1.25)}, {R(ToFixed(1.25))}},
        ProgramCase{"Cvi", "{ cvi exch cvi 7 cvi }", {ToFixed(-2.75), ToFixed(2.75)}, {I(2), I(-2), I(7)}},
        ProgramCase{"CviOfLargest", "{ cvi }", {kFixedMin}, {I(-32767)}}));

INSTANTIATE_TEST_SUITE_P(
    Rounding, CalculatorProgramTest,
    ::testing::Values(
        ProgramCase{"Positive", "{ dup ceiling exch dup floor exch dup round exch truncate }", {ToFixed(2.5)},
                    {R(F(3)), R(F(2)), R(F(3)), R(F(2))}},
        ProgramCase{"Negative", "{ dup ceiling exch dup floor exch dup round exch truncate }", {-ToFixed(2.5)},
                    {R(-F(2)), R(-F(3)), R(-F(2)), R(-F(2))}},
        ProgramCase{"NegativeQuarter", "{ dup ceiling exch dup floor exch dup round exch truncate }",
                    {-ToFixed(2.75)}, {R(-F(2)), R(-F(3)), R(-F(3)), R(-F(2))}},
        // Near the largest value, rounding up saturates instead of wrapping to the bottom.
        ProgramCase{"NearLargest", "{ dup ceiling exch dup floor exch dup round exch truncate }",
                    {0x7FFF8000}, {R(kFixedMax), R(0x7FFF0000), R(kFixedMax), R(0x7FFF0000)}},
        ProgramCase{"Largest", "{ dup ceiling exch round }", {kFixedMax}, {R(kFixedMax), R(kFixedMax)}},
        ProgramCase{"Smallest", "{ dup ceiling exch dup floor exch truncate }", {INT32_MIN},
                    {R(INT32_MIN), R(INT32_MIN), R(INT32_MIN)}},
        ProgramCase{"IntegersUnchanged", "{ 5 ceiling -5 floor 2147483647 round -3 truncate }", {},
                    {I(5), I(-5), I(INT32_MAX), I(-3)}}));

INSTANTIATE_TEST_SUITE_P(
    Transcendental, CalculatorProgramTest,
    ::testing::Values(
        ProgramCase{"SinCos", "{ 0 sin 0 cos 90 sin 90 cos 30 sin 180 sin 270 sin }", {},
                    {R(0), R(F(1)), R(F(1)), R(0), R(kFixedHalf), R(0), R(-F(1))}},
        ProgramCase{"SinOfLargeAngles", "{ 32400 sin -3630 sin 32760 cos }", {},
                    {R(0), R(-kFixedHalf), R(F(1))}},
        // Integers beyond 32767 become the largest real: 32767.99998 degrees.
        ProgramCase{"SinOfSaturatedAngle", "{ 36000 sin }", {}, {R(9121)}},
        ProgramCase{"Atan", "{ 1 0 atan 0 -1 atan -1 0 atan 0 1 atan 1 1 atan -1 1 atan }", {},
                    {R(F(90)), R(F(180)), R(F(270)), R(0), R(F(45)), R(F(315))}},
        // Just below the axis: a full turn less a fraction of a unit, which is 0.
        ProgramCase{"AtanTinyBelowAxis", "{ exch atan }", {kFixedMax, -1}, {R(0)}},
        ProgramCase{"AtanSmallBelowAxis", "{ exch atan }", {F(1), -1}, {R(F(360) - 57)}},
        ProgramCase{"Logarithms", "{ 1 ln 1 log 10 log 100 log 2 ln }", {},
                    {R(0), R(0), R(F(1)), R(F(2)), R(45426)}}));

INSTANTIATE_TEST_SUITE_P(
    Relational, CalculatorProgramTest,
    ::testing::Values(
        ProgramCase{"OrBooleans", "{ true false or }", {}, {B(true)}},
        ProgramCase{"OrBooleansReversed", "{ false true or }", {}, {B(true)}},
        ProgramCase{"IntegerAgainstBoolean", "{ 1 true eq 1 true ne }", {}, {B(false), B(true)}},
        ProgramCase{"Booleans", "{ true false eq true true eq true false ne }", {}, {B(false), B(true), B(true)}},
        ProgramCase{"IntegerAgainstReal", "{ 1 1.0 eq 2 1 gt 1 2 ge 1 1 le 1 2 lt }", {},
                    {B(true), B(true), B(false), B(true), B(true)}},
        ProgramCase{"MixedExactly", "{ dup 32768 lt exch 40000 gt }", {kFixedMax}, {B(true), B(false)}},
        ProgramCase{"RealsExactly", "{ gt }", {kFixedHalf + 1, kFixedHalf}, {B(true)}},
        ProgramCase{"Bitwise", "{ 12 10 and 12 10 or 12 10 xor 5 not }", {}, {I(8), I(14), I(6), I(-6)}},
        ProgramCase{"Logical", "{ true not true false xor true false and }", {},
                    {B(false), B(true), B(false)}},
        ProgramCase{"Bitshift", "{ 8 -3 bitshift 1 31 bitshift -1 -1 bitshift 3 1 bitshift }", {},
                    {I(1), I(INT32_MIN), I(INT32_MAX), I(6)}},
        ProgramCase{"BitshiftBy32OrMore",
                    "{ 1 32 bitshift -1 -32 bitshift 5 2147483647 bitshift 1 -2147483647 1 sub bitshift }", {},
                    {I(0), I(0), I(0), I(0)}}));

INSTANTIATE_TEST_SUITE_P(
    StackAndControl, CalculatorProgramTest,
    ::testing::Values(
        ProgramCase{"Roll", "{ 1 2 3 4 5 6 6 2 roll }", {}, {I(5), I(6), I(1), I(2), I(3), I(4)}},
        ProgramCase{"RollTowardTop", "{ 1 2 3 3 1 roll }", {}, {I(3), I(1), I(2)}},
        ProgramCase{"RollBack", "{ 1 2 3 3 -1 roll }", {}, {I(2), I(3), I(1)}},
        ProgramCase{"RollModulo", "{ 1 2 3 3 4 roll 3 -4 roll 3 0 roll }", {}, {I(1), I(2), I(3)}},
        ProgramCase{"RollHugeShift", "{ 1 2 3 3 -2147483647 1 sub roll }", {}, {I(3), I(1), I(2)}},
        ProgramCase{"RollLeavesTheRest", "{ 9 1 2 2 1 roll }", {}, {I(9), I(2), I(1)}},
        ProgramCase{"Copy", "{ 1 2 3 2 copy }", {}, {I(1), I(2), I(3), I(2), I(3)}},
        ProgramCase{"CopyNothing", "{ 1 2 0 copy -1 copy }", {}, {I(1), I(2)}},
        ProgramCase{"Index", "{ 1 2 3 0 index 3 index }", {}, {I(1), I(2), I(3), I(3), I(1)}},
        ProgramCase{"ExchDupPop", "{ 1 2 exch dup pop }", {}, {I(2), I(1)}},
        ProgramCase{"If", "{ true { 1 } if false { 2 } if 3 }", {}, {I(1), I(3)}},
        ProgramCase{"IfElse", "{ true { 1 } { 2 } ifelse false { 3 } { 4 } ifelse }", {}, {I(1), I(4)}},
        ProgramCase{"NestedIfElse", "{ 1 2 gt { 10 } { 1 1 eq { 20 } { 30 } ifelse } ifelse }", {}, {I(20)}},
        ProgramCase{"NestedIf", "{ true { true { 1 } if false { 0 } if 2 } if 3 }", {}, {I(1), I(2), I(3)}},
        ProgramCase{"EmptyProcedures", "{ true { } { 1 } ifelse false { } { 2 } ifelse true { } if }", {},
                    {I(2)}},
        ProgramCase{"ConditionFromInput", "{ dup 0.5 gt { 1 exch sub } if }", {ToFixed(0.75)}, {R(kFixedOne / 4)}},
        ProgramCase{"CommentsAndWhitespace", "{ 1 % a comment { } ifelse\r 2\t\f\r\n3}", {},
                    {I(1), I(2), I(3)}},
        ProgramCase{"TextAfterTheProgram", "{ 1 } 2 ( unbalanced /names <<", {}, {I(1)}},
        ProgramCase{"NumberForms", "{ +5 -.5 .25 007 -0 }", {},
                    {I(5), R(-kFixedHalf + 1), R(kFixedOne / 4 - 1), I(7), I(0)}},
        ProgramCase{"OperatorsTouchingBraces", "{true{1}{2}ifelse}", {}, {I(1)}}));

struct ErrorCase {
  const char* name;
  const char* program;
  std::vector<Fixed> inputs;
  int32_t code;
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c) { return out << c.name; }

class CalculatorErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CalculatorErrorTest, RaisesTheOperatorsError) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  const ErrorCase& c = GetParam();
  testing::RunInEngine(ctx, [&] {
    const auto function =
        testing::CompileProgram(ctx, document, c.program, static_cast<int>(c.inputs.size()), 1);
    EXPECT_RUNTIME_ERROR(ctx, function->Execute(c.inputs.data()), c.code);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalculatorErrorTest,
    ::testing::Values(
        // Out of range: code 1.
        ErrorCase{"DivByZero", "{ 1 0 div }", {}, 1},
        ErrorCase{"DivOverflows", "{ 2 exch div }", {1}, 1},
        ErrorCase{"IdivByZero", "{ 1 0 idiv }", {}, 1},
        ErrorCase{"ModByZero", "{ 1 0 mod }", {}, 1},
        ErrorCase{"SqrtNegative", "{ -1 sqrt }", {}, 1},
        ErrorCase{"LnZero", "{ 0 ln }", {}, 1},
        ErrorCase{"LogNegative", "{ -1 log }", {}, 1},
        ErrorCase{"AtanOfNothing", "{ 0 0 atan }", {}, 1},
        ErrorCase{"ExpNegativeBaseFractionalExponent", "{ -2 exch exp }", {kFixedHalf}, 1},
        ErrorCase{"IndexBeyondTheStack", "{ 1 2 5 index }", {}, 1},
        ErrorCase{"CopyBeyondTheStack", "{ 1 2 5 copy }", {}, 1},
        ErrorCase{"RollBeyondTheStack", "{ 1 2 9 1 roll }", {}, 1},
        ErrorCase{"StackOverflow", "{ 1 1 copy 2 copy 4 copy 8 copy 16 copy 32 copy 64 copy }", {}, 1},
        ErrorCase{"ProcedureRun", "{ 1 { 2 } }", {}, 1},
        // Wrong types and missing operands: code 2.
        ErrorCase{"BooleanToArithmetic", "{ true 1 add }", {}, 2},
        ErrorCase{"BooleanToSin", "{ false sin }", {}, 2},
        ErrorCase{"RealToIdiv", "{ 3 exch idiv }", {F(1)}, 2},
        ErrorCase{"RealToMod", "{ 3 2.0 mod }", {}, 2},
        ErrorCase{"RealToBitshift", "{ 1 bitshift }", {F(1)}, 2},
        ErrorCase{"RealShift", "{ 1 exch bitshift }", {F(1)}, 2},
        ErrorCase{"RealToIndex", "{ 1 2 1.0 index }", {}, 2},
        ErrorCase{"RealToCopy", "{ 1 1.0 copy }", {}, 2},
        ErrorCase{"RealToRoll", "{ 1 2 2 1.0 roll }", {}, 2},
        ErrorCase{"NumberToIf", "{ 1 { 2 } if }", {}, 2},
        ErrorCase{"NumberToIfElse", "{ 1 { 2 } { 3 } ifelse }", {}, 2},
        ErrorCase{"BooleanCompared", "{ true 1 lt }", {}, 2},
        ErrorCase{"MixedAnd", "{ 1 true and }", {}, 2},
        ErrorCase{"RealsToOr", "{ 1.0 2.0 or }", {}, 2},
        ErrorCase{"RealToNot", "{ not }", {F(1)}, 2},
        ErrorCase{"PopEmpty", "{ pop }", {}, 2},
        ErrorCase{"AddOneOperand", "{ add }", {F(1)}, 2},
        ErrorCase{"ExchOneOperand", "{ exch }", {F(1)}, 2},
        ErrorCase{"DupEmpty", "{ dup }", {}, 2},
        ErrorCase{"IndexEqualToTheCount", "{ 1 2 2 index }", {}, 2},
        ErrorCase{"IndexNegative", "{ 1 -1 index }", {}, 2},
        ErrorCase{"CopyEqualToTheCount", "{ 1 2 3 copy }", {}, 2},
        ErrorCase{"RollZero", "{ 1 2 0 1 roll }", {}, 2},
        ErrorCase{"RollNegative", "{ 1 2 -1 1 roll }", {}, 2},
        ErrorCase{"RollEqualToTheCount", "{ 1 2 3 1 roll }", {}, 2},
        ErrorCase{"IfWithoutCondition", "{ { 1 } if }", {}, 2}));

TEST(CalculatorFunctionTest, OutputsArePoppedInOrderAndClampedToTheRange) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  testing::RunInEngine(ctx, [&] {
    const auto two = testing::CompileProgram(ctx, document, "{ 1 2 }", 0, 2);
    EXPECT_EQ(testing::EvaluateValues(ctx, two, {}), (std::vector<Fixed>{F(1), F(2)}));
    const auto clamped = testing::CompileProgram(ctx, document, "{ 2 -1 0.5 }", 0, 3, "0 1");
    EXPECT_EQ(testing::EvaluateValues(ctx, clamped, {}), (std::vector<Fixed>{F(1), 0, kFixedHalf - 1}));
    // Booleans are no outputs; neither is a missing operand.
    const auto boolean = testing::CompileProgram(ctx, document, "{ true }", 0, 1);
    EXPECT_RUNTIME_ERROR(ctx, testing::EvaluateValues(ctx, boolean, {}), kMalformed);
    const auto short_stack = testing::CompileProgram(ctx, document, "{ 1 }", 0, 2);
    EXPECT_RUNTIME_ERROR(ctx, testing::EvaluateValues(ctx, short_stack, {}), kMalformed);
    const auto boolean_below = testing::CompileProgram(ctx, document, "{ 7 true 1 }", 0, 2);
    EXPECT_RUNTIME_ERROR(ctx, testing::EvaluateValues(ctx, boolean_below, {}), kMalformed);
    // Integers beyond the 16.16 range saturate (then the Range clamps); what lies below the
    // outputs is no output.
    const auto wide = testing::CompileProgram(ctx, document, "{ true 40000 -40000 }", 0, 2);
    EXPECT_EQ(testing::EvaluateValues(ctx, wide, {}), (std::vector<Fixed>{F(32767), -kFixedMax}));
    // Inputs are clamped to the Domain.
    const PdfFunctionHandle domain = document.ParseFunction(
        ctx, testing::StreamText("<< /FunctionType 4 /Domain [0 1] /Range [-10 10] >>", "{ }"));
    EXPECT_EQ(testing::EvaluateValues(ctx, domain, {F(5)}), std::vector<Fixed>{F(1)});
    EXPECT_EQ(testing::EvaluateValues(ctx, domain, {-F(5)}), std::vector<Fixed>{0});
  });
}

TEST(CalculatorFunctionTest, WhatAProgramLeavesBehindNeverAccumulates) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  testing::RunInEngine(ctx, [&] {
    const auto function = testing::CompileProgram(ctx, document, "{ dup dup dup }", 1, 1);
    for (int i = 0; i < 500; ++i) {
      EXPECT_EQ(testing::EvaluateValues(ctx, function, {F(i % 7)}), std::vector<Fixed>{F(i % 7)});
      EXPECT_EQ(function->Stack().size(), 3u);
    }
  });
}

TEST(CalculatorFunctionTest, ByteFormScalesEveryOutputOnceOnePairIsWide) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  testing::RunInEngine(ctx, [&] {
    // A tint to Lab: L from 100 down to 50, a and b fixed.
    const PdfFunctionHandle lab = document.ParseFunction(
        ctx, testing::StreamText("<< /FunctionType 4 /Domain [0 1] /Range [0 100 -128 127 -128 127] >>",
                                 "{ 50 mul 100 exch sub 0 -128 }"));
    EXPECT_EQ(testing::EvaluateSamples(ctx, lab, {0}), (std::vector<uint8_t>{255, 128, 0}));
    EXPECT_EQ(testing::EvaluateSamples(ctx, lab, {255}), (std::vector<uint8_t>{127, 128, 0}));
    // All pairs within 0..1: outputs as they are; [0 0.5] is then no scale.
    const PdfFunctionHandle narrow = document.ParseFunction(
        ctx, testing::StreamText("<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 0.5] >>", "{ dup }"));
    EXPECT_EQ(testing::EvaluateSamples(ctx, narrow, {200}), (std::vector<uint8_t>{200, 127}));
    // One wide pair scales them all, [0 0.5] included.
    const PdfFunctionHandle mixed = document.ParseFunction(
        ctx, testing::StreamText("<< /FunctionType 4 /Domain [0 1] /Range [0 0.5 0 2] >>", "{ dup }"));
    EXPECT_EQ(testing::EvaluateSamples(ctx, mixed, {64}), (std::vector<uint8_t>{128, 32}));
  });
}

}  // namespace
}  // namespace scryva
