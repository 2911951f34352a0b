#include "content/functions/parse_function.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "content/functions/stitching_function.h"
#include "tests/content/functions/function_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::FunctionDocument;
using testing::StreamText;

// Objects 10 to 14 are sub-functions that stitching cases refer to.
void AddParts(FunctionDocument& document) {
  document.Add(10, "<< /FunctionType 2 /Domain [0 1] /N 1 >>");
  document.Add(11, "<< /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1 1] /N 1 >>");
  document.Add(12, "<< /FunctionType 2 /Domain [0 1 0 1] /N 1 >>");
  document.Add(13, StreamText("<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>", "{ 1 exch sub }"));
  document.Add(14, StreamText("<< /FunctionType 4 /Domain [] /Range [0 1] >>", "{ 1 }"));
}

struct ParseCase {
  const char* name;
  std::string text;
  int expected_code;  // -1: parses
};

std::ostream& operator<<(std::ostream& out, const ParseCase& c) { return out << c.name; }

class ParseFunctionTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseFunctionTest, AcceptsWellFormedFunctionsAndRefusesMalformedOnesWithCode2) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  AddParts(document);
  auto error = testing::CaptureError(ctx, [&] { document.ParseFunction(ctx, GetParam().text); });
  if (GetParam().expected_code < 0) {
    EXPECT_FALSE(error.has_value()) << "raised " << error->code;
  } else {
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->IsRuntime(GetParam().expected_code)) << error->code;
  }
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

const std::string kSampledDictionary =
    "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [4] /BitsPerSample 8 >>";

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseFunctionTest,
    ::testing::Values(
        // Common entries.
        ParseCase{"TypeMissing", "<< /Domain [0 1] /N 1 >>", 2},
        ParseCase{"TypeOne", "<< /FunctionType 1 /Domain [0 1] /N 1 >>", 2},
        ParseCase{"TypeFive", "<< /FunctionType 5 /Domain [0 1] /N 1 >>", 2},
        ParseCase{"TypeReal", "<< /FunctionType 2.0 /Domain [0 1] /N 1 >>", 2},
        ParseCase{"NotADictionary", "[/FunctionType 2]", 2},
        ParseCase{"DomainMissing", "<< /FunctionType 2 /N 1 >>", 2},
        ParseCase{"DomainNotArray", "<< /FunctionType 2 /Domain 1 /N 1 >>", 2},
        ParseCase{"DomainOdd", "<< /FunctionType 2 /Domain [0 1 0] /N 1 >>", 2},
        ParseCase{"DomainName", "<< /FunctionType 2 /Domain [0 /One] /N 1 >>", 2},
        ParseCase{"RangeNotArray", "<< /FunctionType 2 /Domain [0 1] /Range 1 /N 1 >>", 2},
        ParseCase{"RangeOdd", "<< /FunctionType 2 /Domain [0 1] /Range [0 1 0] /N 1 >>", 2},
        ParseCase{"RangeReversed", "<< /FunctionType 2 /Domain [0 1] /Range [1 0] /N 1 >>", 2},
        ParseCase{"DomainReversedIsAccepted", "<< /FunctionType 2 /Domain [1 0] /N 1 >>", -1},
        ParseCase{"DomainByReference", "<< /FunctionType 2 /Domain 20 0 R /N 1 >>", 2},
        // Exponential.
        ParseCase{"Exponential", "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 2.2 >>", -1},
        ParseCase{"ExponentialNMissing", "<< /FunctionType 2 /Domain [0 1] >>", 2},
        ParseCase{"ExponentialNName", "<< /FunctionType 2 /Domain [0 1] /N /One >>", 2},
        ParseCase{"ExponentialNoInput", "<< /FunctionType 2 /Domain [] /N 1 >>", 2},
        ParseCase{"ExponentialTwoInputs", "<< /FunctionType 2 /Domain [0 1 0 1] /N 1 >>", 2},
        ParseCase{"ExponentialC0WithoutC1", "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /N 1 >>", 2},
        ParseCase{"ExponentialC1WithoutC0", "<< /FunctionType 2 /Domain [0 1] /C1 [0 0 0] /N 1 >>", 2},
        ParseCase{"ExponentialLengthsDiffer", "<< /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1] /N 1 >>", 2},
        ParseCase{"ExponentialC0Empty", "<< /FunctionType 2 /Domain [0 1] /C0 [] /C1 [] /N 1 >>", 2},
        ParseCase{"ExponentialC0NotArray", "<< /FunctionType 2 /Domain [0 1] /C0 0 /N 1 >>", 2},
        ParseCase{"ExponentialC1HoldsName", "<< /FunctionType 2 /Domain [0 1] /C1 [/X] /N 1 >>", 2},
        ParseCase{"ExponentialRangeShort",
                  "<< /FunctionType 2 /Domain [0 1] /Range [0 1] /C0 [0 0] /C1 [1 1] /N 1 >>", 2},
        ParseCase{"ExponentialRangeLong",
                  "<< /FunctionType 2 /Domain [0 1] /Range [0 1 0 1 0 1] /C0 [0 0] /C1 [1 1] /N 1 >>", -1},
        // Stitching.
        ParseCase{"Stitching",
                  "<< /FunctionType 3 /Domain [0 1] /Functions [10 0 R 13 0 R] /Bounds [0.5] /Encode [0 1 0 1] >>", -1},
        ParseCase{"StitchingInline",
                  "<< /FunctionType 3 /Domain [0 1] /Functions [<< /FunctionType 2 /Domain [0 1] /N 1 >>] /Bounds [] /Encode [0 1] >>", -1},
        ParseCase{"StitchingFunctionsMissing", "<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] >>", 2},
        ParseCase{"StitchingBoundsMissing", "<< /FunctionType 3 /Domain [0 1] /Functions [10 0 R] /Encode [0 1] >>", 2},
        ParseCase{"StitchingEncodeMissing", "<< /FunctionType 3 /Domain [0 1] /Functions [10 0 R] /Bounds [] >>", 2},
        ParseCase{"StitchingNoFunctions", "<< /FunctionType 3 /Domain [0 1] /Functions [] /Bounds [] /Encode [] >>", 2},
        ParseCase{"StitchingTwoInputs",
                  "<< /FunctionType 3 /Domain [0 1 0 1] /Functions [10 0 R] /Bounds [] /Encode [0 1] >>", 2},
        ParseCase{"StitchingPartNotDictionary",
                  "<< /FunctionType 3 /Domain [0 1] /Functions [10 0 R 5] /Bounds [0.5] /Encode [0 1 0 1] >>", 2},
        ParseCase{"StitchingPartMissing",
                  "<< /FunctionType 3 /Domain [0 1] /Functions [10 0 R 99 0 R] /Bounds [0.5] /Encode [0 1 0 1] >>", 2},
        ParseCase{"StitchingPartNoInput",
                  "<< /FunctionType 3 /Domain [0 1] /Functions [14 0 R] /Bounds [] /Encode [0 1] >>", 2},
        ParseCase{"StitchingPartTwoInputs",
                  "<< /FunctionType 3 /Domain [0 1] /Functions [10 0 R 12 0 R] /Bounds [0.5] /Encode [0 1 0 1] >>", 2},
        ParseCase{"StitchingOutputCountsDiffer",
                  "<< /FunctionType 3 /Domain [0 1] /Functions [10 0 R 11 0 R] /Bounds [0.5] /Encode [0 1 0 1] >>", 2},
        ParseCase{"StitchingBoundsCountShort",
                  "<< /FunctionType 3 /Domain [0 1] /Functions [10 0 R 10 0 R] /Bounds [] /Encode [0 1 0 1] >>", 2},
        ParseCase{"StitchingBoundsCountLong",
                  "<< /FunctionType 3 /Domain [0 1] /Functions [10 0 R 10 0 R] /Bounds [0.3 0.6] /Encode [0 1 0 1] >>", 2},
        ParseCase{"StitchingBoundsDescending",
                  "<< /FunctionType 3 /Domain [0 1] /Functions [10 0 R 10 0 R 10 0 R] /Bounds [0.6 0.3] /Encode [0 1 0 1 0 1] >>", 2},
        ParseCase{"StitchingBoundBelowDomain",
                  "<< /FunctionType 3 /Domain [0 1] /Functions [10 0 R 10 0 R] /Bounds [-0.5] /Encode [0 1 0 1] >>", 2},
        ParseCase{"StitchingBoundAboveDomain",
                  "<< /FunctionType 3 /Domain [0 1] /Functions [10 0 R 10 0 R] /Bounds [1.5] /Encode [0 1 0 1] >>", 2},
        ParseCase{"StitchingBoundsAtDomainEnds",
                  "<< /FunctionType 3 /Domain [0 1] /Functions [10 0 R 10 0 R 10 0 R] /Bounds [0 1] /Encode [0 1 0 1 0 1] >>", -1},
        ParseCase{"StitchingEncodeShort",
                  "<< /FunctionType 3 /Domain [0 1] /Functions [10 0 R 10 0 R] /Bounds [0.5] /Encode [0 1 0] >>", 2},
        ParseCase{"StitchingRangeShort",
                  "<< /FunctionType 3 /Domain [0 1] /Range [0 1] /Functions [11 0 R] /Bounds [] /Encode [0 1] >>", 2},
        ParseCase{"StitchingPartMalformed",
                  "<< /FunctionType 3 /Domain [0 1] /Functions [<< /FunctionType 2 /Domain [0 1] >>] /Bounds [] /Encode [0 1] >>", 2},
        // Sampled.
        ParseCase{"Sampled", StreamText(kSampledDictionary, std::string("\x00\x40\x80\xFF", 4)), -1},
        ParseCase{"SampledNotStream", kSampledDictionary, 2},
        ParseCase{"SampledRangeMissing",
                  StreamText("<< /FunctionType 0 /Domain [0 1] /Size [4] /BitsPerSample 8 >>", "abcd"), 2},
        ParseCase{"SampledRangeEmpty",
                  StreamText("<< /FunctionType 0 /Domain [0 1] /Range [] /Size [4] /BitsPerSample 8 >>", "abcd"), 2},
        ParseCase{"SampledSizeMissing",
                  StreamText("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /BitsPerSample 8 >>", "abcd"), 2},
        ParseCase{"SampledSizeShort",
                  StreamText("<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>", "abcd"), 2},
        ParseCase{"SampledSizeLongIsAccepted",
                  StreamText("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [4 9 /X] /BitsPerSample 8 >>", "abcd"), -1},
        ParseCase{"SampledSizeZero",
                  StreamText("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [0] /BitsPerSample 8 >>", "abcd"), 2},
        ParseCase{"SampledSizeNegative",
                  StreamText("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [-4] /BitsPerSample 8 >>", "abcd"), 2},
        ParseCase{"SampledSizeReal",
                  StreamText("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [4.0] /BitsPerSample 8 >>", "abcd"), 2},
        ParseCase{"SampledBitsMissing",
                  StreamText("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [4] >>", "abcd"), 2},
        ParseCase{"SampledBitsThree",
                  StreamText("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [4] /BitsPerSample 3 >>", "abcd"), 2},
        ParseCase{"SampledDataShort",
                  StreamText(kSampledDictionary, "abc"), 2},
        ParseCase{"SampledDecodeShort",
                  StreamText("<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1] /Decode [0 1 0] /Size [2] /BitsPerSample 8 >>", "abcd"), 2},
        ParseCase{"SampledEncodeShort",
                  StreamText("<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Encode [0 1] /Size [2 2] /BitsPerSample 8 >>", "abcd"), 2},
        // 2^62 samples: refused before anything is allocated or read.
        ParseCase{"SampledTableOverflows",
                  StreamText("<< /FunctionType 0 /Domain [0 1 0 1 0 1 0 1] /Range [0 1] /Size [65536 65536 65536 16384] /BitsPerSample 8 >>", "abcd"), 2},
        ParseCase{"SampledTableAboveCap",
                  StreamText("<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1] /Size [16777216] /BitsPerSample 1 >>", "abcd"), 2},
        ParseCase{"SampledTooManyInputs",
                  StreamText("<< /FunctionType 0 /Domain [" + Repeat("0 1 ", 17) + "] /Range [0 1] /Size [" +
                             Repeat("1 ", 17) + "] /BitsPerSample 8 >>", "a"), 2},
        // 16 inputs of size 1 and 257 outputs: 257 samples, but 257 x 2^16 corner values.
        ParseCase{"SampledCornersAboveCap",
                  StreamText("<< /FunctionType 0 /Domain [" + Repeat("0 1 ", 16) + "] /Range [" +
                             Repeat("0 1 ", 257) + "] /Size [" + Repeat("1 ", 16) + "] /BitsPerSample 8 >>",
                             std::string(257, 'a')), 2},
        ParseCase{"SampledSixteenInputs",
                  StreamText("<< /FunctionType 0 /Domain [" + Repeat("0 1 ", 16) + "] /Range [0 1 0 1] /Size [" +
                             Repeat("2 ", 16) + "] /BitsPerSample 1 >>", std::string(16384, 'a')), -1},
        // Calculator.
        ParseCase{"Calculator",
                  StreamText("<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1] >>", "{ dup }"), -1},
        ParseCase{"CalculatorRangeMissing", StreamText("<< /FunctionType 4 /Domain [0 1] >>", "{ dup }"), 2},
        ParseCase{"CalculatorRangeReversed",
                  StreamText("<< /FunctionType 4 /Domain [0 1] /Range [1 0] >>", "{ }"), 2},
        ParseCase{"CalculatorNotStream", "<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>", 2},
        ParseCase{"CalculatorProgramMalformed",
                  StreamText("<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>", "{ dup"), 2}));

// A chain of `levels` functions: stitching functions, each holding the next, ending in an
// exponential function.
std::string NestedText(int levels) {
  std::string text = "<< /FunctionType 2 /Domain [0 1] /C0 [0.25] /C1 [0.75] /N 1 >>";
  for (int i = 1; i < levels; ++i) {
    text = "<< /FunctionType 3 /Domain [0 1] /Functions [" + text + "] /Bounds [] /Encode [0 1] >>";
  }
  return text;
}

TEST(ParseFunctionNestingTest, TenLevelsParseAndElevenAreRefused) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  testing::RunInEngine(ctx, [&] {
    const PdfFunctionHandle function = document.ParseFunction(ctx, NestedText(10));
    EXPECT_EQ(function->Type(), 3);
    // 0.25 + 0.5 x (0.75 - 0.25), through ten levels.
    EXPECT_NEAR(testing::EvaluateValues(ctx, function, {kFixedHalf})[0], kFixedHalf, 2);
    EXPECT_RUNTIME_ERROR(ctx, document.ParseFunction(ctx, NestedText(11)), kMalformed);
  });
  EXPECT_RUNTIME_ERROR(ctx, ParseFunction(ctx, document.Parse(ctx, NestedText(1)), 10),
                       kMalformed);
}

TEST(ParseFunctionTest, ReadsCountsDomainAndRangeOfEachType) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  AddParts(document);
  testing::RunInEngine(ctx, [&] {
    const PdfFunctionHandle exponential = document.ParseFunction(
        ctx, "<< /FunctionType 2 /Domain [-1 3] /Range [0 1 -2 2] /C0 [0 0] /C1 [1 1] /N 1 >>");
    EXPECT_EQ(exponential->Type(), 2);
    EXPECT_EQ(exponential->InputCount(), 1u);
    EXPECT_EQ(exponential->OutputCount(), 2u);
    ASSERT_EQ(exponential->Domain().size(), 1u);
    EXPECT_EQ(exponential->Domain()[0].min, -kFixedOne);
    EXPECT_EQ(exponential->Domain()[0].max, 3 * kFixedOne);
    ASSERT_EQ(exponential->Range().size(), 2u);
    EXPECT_EQ(exponential->Range()[1].min, -2 * kFixedOne);

    const PdfFunctionHandle no_range =
        document.ParseFunction(ctx, "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >>");
    EXPECT_EQ(no_range->OutputCount(), 3u);
    EXPECT_FALSE(no_range->HasRange());

    const PdfFunctionHandle stitching = document.ParseFunction(
        ctx, "<< /FunctionType 3 /Domain [0 1] /Functions [11 0 R 11 0 R] /Bounds [0.5] /Encode [0 1 0 1] >>");
    EXPECT_EQ(stitching->Type(), 3);
    EXPECT_EQ(stitching->OutputCount(), 2u);

    const PdfFunctionHandle calculator = document.ParseFunction(
        ctx, StreamText("<< /FunctionType 4 /Domain [0 1 0 1 0 1] /Range [0 1] >>", "{ pop pop }"));
    EXPECT_EQ(calculator->Type(), 4);
    EXPECT_EQ(calculator->InputCount(), 3u);
    EXPECT_EQ(calculator->OutputCount(), 1u);

    const PdfFunctionHandle sampled = document.ParseFunction(
        ctx, StreamText("<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [2 2] /BitsPerSample 8 >>",
                        std::string(12, 'x')));
    EXPECT_EQ(sampled->Type(), 0);
    EXPECT_EQ(sampled->InputCount(), 2u);
    EXPECT_EQ(sampled->OutputCount(), 3u);
  });
}

TEST(ParseFunctionTest, FailedAllocationsLeaveNothingBehind) {
  // A stitching function over a sampled and a calculator function, parsed with the heap
  // failing at every request in turn: each attempt either parses or raises code 0, and no
  // block outlives it.
  FunctionDocument document;
  document.Add(20, StreamText("<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1] /Size [3] /BitsPerSample 8 >>", "abcdef"));
  document.Add(21, StreamText("<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1] >>", "{ dup 0.5 gt { 1 exch sub } if dup }"));
  const std::string text =
      "<< /FunctionType 3 /Domain [0 1] /Functions [20 0 R 21 0 R] /Bounds [0.5] /Encode [0 1 1 0] >>";
  int successes = 0;
  for (int64_t fail_after = 0; successes == 0 && fail_after < 2000; ++fail_after) {
    testing::TestEngine engine;
    EngineContext& ctx = engine.Context();
    const size_t baseline = engine.heap.LiveBlocks();
    engine.heap.FailAfter(fail_after);
    auto error = testing::CaptureError(ctx, [&] {
      const PdfFunctionHandle function = document.ParseFunction(ctx, text);
      EXPECT_EQ(function->OutputCount(), 2u);
    });
    engine.heap.ClearFailures();
    if (error) {
      EXPECT_TRUE(error->IsRuntime(kOutOfMemory)) << "at " << fail_after << ": " << error->code;
    } else {
      ++successes;
    }
    EXPECT_EQ(engine.heap.LiveBlocks(), baseline) << "at " << fail_after;
  }
  EXPECT_EQ(successes, 1);
}

}  // namespace
}  // namespace scryva
