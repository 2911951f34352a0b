#include "content/functions/stitching_function.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/content/functions/function_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::FunctionDocument;
using testing::StreamText;
using testing::ToFixed;

// Rising and falling ramps, a constant, and a two-output ramp.
void AddParts(FunctionDocument& document) {
  document.Add(10, "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>");
  document.Add(11, "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>");
  document.Add(12, "<< /FunctionType 2 /Domain [0 1] /C0 [2] /C1 [2] /N 1 >>");
  document.Add(13, "<< /FunctionType 2 /Domain [0 8] /C0 [0] /C1 [0.125] /N 1 >>");
}

CountedHandle<StitchingFunction> Parse(EngineContext& ctx, FunctionDocument& document,
                                       const std::string& entries) {
  PdfFunctionHandle function = document.ParseFunction(ctx, "<< /FunctionType 3 " + entries + " >>");
  return CountedHandle<StitchingFunction>(ctx, static_cast<StitchingFunction*>(function.Get()));
}

TEST(StitchingFunctionTest, AnInputOnABoundBelongsToTheIntervalOnItsRight) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  AddParts(document);
  testing::RunInEngine(ctx, [&] {
    const auto f = Parse(ctx, document, "/Domain [0 1] /Functions [10 0 R 11 0 R] /Bounds [0.5] /Encode [0 1 0 1]");
    const Fixed bound = document.Parse(ctx, "0.5").Value().payload.real;
    StitchingFunction::Selection at_bound = f->Select(bound);
    EXPECT_EQ(at_bound.index, 1u);
    EXPECT_EQ(at_bound.input, 0);
    StitchingFunction::Selection quarter = f->Select(kFixedOne / 4);
    EXPECT_EQ(quarter.index, 0u);
    EXPECT_NEAR(quarter.input, kFixedHalf, 1);
    EXPECT_EQ(f->Select(bound - 1).index, 0u);
    EXPECT_EQ(f->Select(kFixedOne).index, 1u);
    EXPECT_EQ(f->Select(kFixedOne).input, kFixedOne);
    // Outside the Domain the input is clamped first.
    EXPECT_EQ(f->Select(-kFixedOne).index, 0u);
    EXPECT_EQ(f->Select(-kFixedOne).input, 0);
    EXPECT_EQ(f->Select(5 * kFixedOne).input, kFixedOne);

    // The whole evaluation: the rising ramp on [0, 0.5), the falling one on [0.5, 1].
    EXPECT_NEAR(testing::EvaluateValues(ctx, f, {kFixedOne / 4})[0], kFixedHalf, 1);
    EXPECT_EQ(testing::EvaluateValues(ctx, f, {bound})[0], kFixedOne);
    EXPECT_NEAR(testing::EvaluateValues(ctx, f, {ToFixed(0.75)})[0], kFixedHalf, 1);
  });
}

TEST(StitchingFunctionTest, SelectsAmongEqualBoundsAndMapsThroughEncode) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  AddParts(document);
  testing::RunInEngine(ctx, [&] {
    // Three intervals, the middle one empty: an input on the double bound goes right.
    const auto equal = Parse(ctx, document,
                             "/Domain [0 4] /Functions [10 0 R 12 0 R 11 0 R] /Bounds [2 2] /Encode [0 1 0 1 0 1]");
    EXPECT_EQ(equal->Select(2 * kFixedOne).index, 2u);
    EXPECT_EQ(equal->Select(2 * kFixedOne - 1).index, 0u);
    EXPECT_EQ(testing::EvaluateValues(ctx, equal, {3 * kFixedOne})[0], kFixedHalf);

    // One function, no bounds: it serves the whole Domain; a reversed Encode mirrors it.
    const auto mirrored = Parse(ctx, document, "/Domain [0 4] /Functions [10 0 R] /Bounds [] /Encode [1 0]");
    EXPECT_EQ(mirrored->Select(kFixedOne).input, ToFixed(0.75));
    EXPECT_EQ(testing::EvaluateValues(ctx, mirrored, {kFixedOne})[0], ToFixed(0.75));

    // An interval whose bounds coincide with the Domain's end passes the input unchanged.
    const auto degenerate = Parse(ctx, document,
                                  "/Domain [0 1] /Functions [10 0 R 12 0 R] /Bounds [1] /Encode [0 1 5 6]");
    EXPECT_EQ(degenerate->Select(kFixedOne).index, 1u);
    EXPECT_EQ(degenerate->Select(kFixedOne).input, kFixedOne);

    // A wide Encode: the mapping is computed without wrapping.
    const auto wide = Parse(ctx, document, "/Domain [0 1] /Functions [13 0 R] /Bounds [] /Encode [-20000 20000]");
    EXPECT_EQ(wide->Select(kFixedHalf).input, 0);
    EXPECT_EQ(wide->Select(kFixedOne).input, 20000 * kFixedOne);
  });
}

TEST(StitchingFunctionTest, ClampsToItsOwnRange) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  AddParts(document);
  testing::RunInEngine(ctx, [&] {
    const auto f = Parse(ctx, document, "/Domain [0 1] /Range [0 1] /Functions [12 0 R] /Bounds [] /Encode [0 1]");
    EXPECT_EQ(testing::EvaluateValues(ctx, f, {kFixedHalf})[0], kFixedOne);
  });
}

TEST(StitchingFunctionSampleTest, BytesFollowTheValueFormWhateverTheEncode) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  AddParts(document);
  document.Add(14, "<< /FunctionType 2 /Domain [0 1] /Range [0 100] /C0 [0] /C1 [100] /N 1 >>");
  testing::RunInEngine(ctx, [&] {
    // Encode onto 0..8, where the sub-function's input is no byte; 0.125 x' gives back the
    // input (0.125 reads one unit low).
    const auto wide = Parse(ctx, document, "/Domain [0 1] /Functions [13 0 R] /Bounds [] /Encode [0 8]");
    for (int b : {0, 1, 64, 128, 200, 255}) {
      EXPECT_NEAR(testing::EvaluateSamples(ctx, wide, {static_cast<uint8_t>(b)})[0], b, 1) << b;
    }
    // Without a Range of its own, the serving sub-function's Range scales the output; with
    // one, the stitching function's.
    const auto inherited = Parse(ctx, document, "/Domain [0 1] /Functions [14 0 R] /Bounds [] /Encode [0 1]");
    EXPECT_EQ(testing::EvaluateSamples(ctx, inherited, {255})[0], 255);
    EXPECT_EQ(testing::EvaluateSamples(ctx, inherited, {128})[0], 128);
    const auto own = Parse(ctx, document, "/Domain [0 1] /Range [0 200] /Functions [14 0 R] /Bounds [] /Encode [0 1]");
    EXPECT_EQ(testing::EvaluateSamples(ctx, own, {255})[0], 127);
  });
}

TEST(StitchingFunctionTest, ReportsTheMemoryOfItsParts) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  AddParts(document);
  document.Add(15, StreamText("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [5000] /BitsPerSample 8 >>",
                              std::string(5000, 'x')));
  testing::RunInEngine(ctx, [&] {
    const auto f = Parse(ctx, document, "/Domain [0 1] /Functions [10 0 R 15 0 R] /Bounds [0.5] /Encode [0 1 0 1]");
    EXPECT_GE(f->MemorySize(), f->SubFunction(1).MemorySize() + f->SubFunction(0).MemorySize());
    EXPECT_GE(f->SubFunction(1).MemorySize(), 5000 * sizeof(Fixed));
  });
}

}  // namespace
}  // namespace scryva
