#include "content/functions/exponential_function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "tests/content/functions/function_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::FunctionDocument;
using testing::ToFixed;

struct ExponentialCase {
  const char* name;
  std::string dictionary;
  double x;
  std::vector<double> expected;
  // Units of 2^-16. Decimal fractions in PDF text read one unit low, and the power's
  // polynomials are approximate.
  int tolerance;
};

std::ostream& operator<<(std::ostream& out, const ExponentialCase& c) { return out << c.name; }

class ExponentialFunctionTest : public ::testing::TestWithParam<ExponentialCase> {};

TEST_P(ExponentialFunctionTest, MapsTheInputBetweenC0AndC1) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  testing::RunInEngine(ctx, [&] {
    const PdfFunctionHandle function =
        document.ParseFunction(ctx, "<< /FunctionType 2 " + GetParam().dictionary + " >>");
    const std::vector<Fixed> out = testing::EvaluateValues(ctx, function, {ToFixed(GetParam().x)});
    ASSERT_EQ(out.size(), GetParam().expected.size());
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_NEAR(out[i], ToFixed(GetParam().expected[i]), GetParam().tolerance) << "output " << i;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExponentialFunctionTest,
    ::testing::Values(
        ExponentialCase{"LinearDescending", "/Domain [0 1] /C0 [1] /C1 [0] /N 1", 0.25, {0.75}, 0},
        ExponentialCase{"Defaults", "/Domain [0 1] /N 1", 0.375, {0.375}, 0},
        ExponentialCase{"DefaultsSquare", "/Domain [0 1] /N 2", 0.5, {0.25}, 0},
        ExponentialCase{"ThreeOutputs", "/Domain [0 1] /C0 [0 2 4] /C1 [4 2 0] /N 1", 0.25, {1, 2, 3}, 0},
        ExponentialCase{"Gamma", "/Domain [0 1] /C0 [0.1] /C1 [0.9] /N 2.2", 0.6,
                        {0.1 + 0.8 * std::pow(0.6, 2.2)}, 24},
        ExponentialCase{"Root", "/Domain [0 1] /N 0.5", 0.81, {0.9}, 24},
        // 0^0 is 1: the constant function C1 everywhere, the start included.
        ExponentialCase{"ZeroExponentAtZero", "/Domain [0 1] /C0 [0] /C1 [3] /N 0", 0, {3}, 0},
        ExponentialCase{"ZeroExponent", "/Domain [0 1] /C0 [0] /C1 [3] /N 0", 0.5, {3}, 0},
        // The input is clamped to the Domain before the power.
        ExponentialCase{"InputAboveDomain", "/Domain [0 1] /C0 [0] /C1 [2] /N 1", 3, {2}, 0},
        ExponentialCase{"InputBelowDomain", "/Domain [0.5 1] /C0 [0] /C1 [2] /N 1", 0, {1}, 2},
        ExponentialCase{"RangeClamps", "/Domain [0 1] /Range [0 1 0 0.25] /C0 [0 0] /C1 [2 -2] /N 1", 0.75,
                        {1, 0}, 0},
        // Wide outputs: C1 - C0 does not fit 16.16, the interpolation must not wrap.
        ExponentialCase{"WideOutputs", "/Domain [0 1] /C0 [-30000] /C1 [30000] /N 1", 0.75, {15000}, 0},
        ExponentialCase{"WideOutputsAtEnd", "/Domain [0 1] /C0 [-30000] /C1 [30000] /N 1", 1, {30000}, 0},
        ExponentialCase{"NegativeBaseInteger", "/Domain [-2 2] /N 3", -1.5, {-3.375}, 0}));

TEST(ExponentialFunctionSampleTest, ScalesOutputsToWideRangesAndSaturatesBytes) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  testing::RunInEngine(ctx, [&] {
    // A Lab spot colour: every output scaled to its Range pair, so that 255 is its maximum.
    const PdfFunctionHandle lab = document.ParseFunction(
        ctx, "<< /FunctionType 2 /Domain [0 1] /Range [0 100 -128 127 -128 127] "
             "/C0 [100 0 0] /C1 [50 127 -128] /N 1 >>");
    EXPECT_EQ(testing::EvaluateSamples(ctx, lab, {0}), (std::vector<uint8_t>{255, 128, 128}));
    EXPECT_EQ(testing::EvaluateSamples(ctx, lab, {255}), (std::vector<uint8_t>{127, 255, 0}));
    // Without a Range the outputs are written as they are; beyond 1.0 they saturate.
    const PdfFunctionHandle plain =
        document.ParseFunction(ctx, "<< /FunctionType 2 /Domain [0 1] /C0 [-1 0] /C1 [2 1] /N 1 >>");
    EXPECT_EQ(testing::EvaluateSamples(ctx, plain, {0}), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(testing::EvaluateSamples(ctx, plain, {128})[1], 128);
    EXPECT_EQ(testing::EvaluateSamples(ctx, plain, {255}), (std::vector<uint8_t>{255, 255}));
  });
}

}  // namespace
}  // namespace scryva
