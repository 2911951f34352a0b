#include "content/functions/function_evaluator.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "content/functions/identity_function.h"
#include "runtime/task_scheduler.h"
#include "tests/content/functions/function_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

using testing::FunctionDocument;
using testing::StreamText;
using testing::ToDouble;

// One function of each type with two inputs or outputs, so that steps show.
std::vector<std::string> TwoWayFunctions() {
  return {
      "<< /FunctionType 2 /Domain [0 1] /C0 [0 1] /C1 [1 0] /N 1 >>",
      "<< /FunctionType 3 /Domain [0 1] /Functions [<< /FunctionType 2 /Domain [0 1] /C0 [0 1] /C1 [1 0] /N 1 >>] "
      "/Bounds [] /Encode [0 1] >>",
      // Samples 0 1, 1 0 in single bits: 1-bit samples are exact at 1.0.
      StreamText("<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1] /Size [2] /BitsPerSample 1 >>", "\x60"),
      StreamText("<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1] >>", "{ dup 1 exch sub }"),
  };
}

TEST(FunctionEvaluatorTest, HonoursInputAndOutputStepsInBothForms) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  testing::RunInEngine(ctx, [&] {
    for (const std::string& text : TwoWayFunctions()) {
      SCOPED_TRACE(text);
      const PdfFunctionHandle function = document.ParseFunction(ctx, text);
      // Values: the input is the second word of a pixel; outputs go every third word,
      // written backwards from the end.
      const PdfFunctionEvaluator values(ctx, function);
      std::array<Fixed, 2> pixel = {-7, kFixedOne / 4};
      std::array<Fixed, 6> out = {1, 1, 1, 1, 1, 1};
      values.Evaluate(&out[5], -3 * static_cast<ptrdiff_t>(sizeof(Fixed)), &pixel[1], 0);
      EXPECT_EQ(out, (std::array<Fixed, 6>{1, 1, 0xC000, 1, 1, 0x4000}));

      const PdfFunctionSampleEvaluator bytes(ctx, function);
      std::array<uint8_t, 3> samples = {9, 64, 9};
      std::array<uint8_t, 4> written = {7, 7, 7, 7};
      bytes.Evaluate(written.data(), 2, &samples[1], 1);
      EXPECT_EQ(written, (std::array<uint8_t, 4>{64, 7, 191, 7}));
    }
  });
}

TEST(FunctionEvaluatorTest, IdentityCopiesInBothFormsWithoutConverting) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    const PdfFunctionHandle identity = MakeIdentityFunction(ctx, 3);
    EXPECT_EQ(identity->Type(), PdfFunction::kIdentityType);
    EXPECT_EQ(identity->InputCount(), 3u);
    EXPECT_EQ(identity->OutputCount(), 3u);
    EXPECT_TRUE(identity->Domain().empty());
    EXPECT_FALSE(identity->HasRange());
    // Values outside 0..1 pass unchanged: nothing is clamped.
    const std::array<Fixed, 3> in = {-5 * kFixedOne, 0x12345, kFixedMax};
    std::array<Fixed, 6> out{};
    PdfFunctionEvaluator(ctx, identity).Evaluate(out.data(), 8, in.data(), 4);
    EXPECT_EQ(out, (std::array<Fixed, 6>{-5 * kFixedOne, 0, 0x12345, 0, kFixedMax, 0}));
    const std::array<uint8_t, 6> samples = {1, 0, 128, 0, 255, 0};
    std::array<uint8_t, 3> written{};
    PdfFunctionSampleEvaluator(ctx, identity).Evaluate(written.data(), 1, samples.data(), 2);
    EXPECT_EQ(written, (std::array<uint8_t, 3>{1, 128, 255}));

    EXPECT_RUNTIME_ERROR(ctx, MakeIdentityFunction(ctx, -1), kOutOfRange);
  });
}

TEST(FunctionEvaluatorTest, KeepsItsFunctionAliveAndRefusesNone) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  const size_t live = engine.heap.LiveBlocks();
  testing::RunInEngine(ctx, [&] {
    ChunkedSequence<PdfFunctionEvaluator> list(ctx, 2);
    for (int i = 0; i < 5; ++i) {
      PdfFunctionHandle function = document.ParseFunction(
          ctx, "<< /FunctionType 2 /Domain [0 1] /C0 [" + std::to_string(i) + "] /C1 [" +
                   std::to_string(i) + "] /N 1 >>");
      AppendFunctionEvaluator(list, ctx, function);
      EXPECT_EQ(function->ReferenceCount(), 2);
    }
    // The handles are gone; the evaluators still hold their functions.
    int i = 0;
    for (const PdfFunctionEvaluator& evaluator : list) {
      EXPECT_EQ(evaluator.Function().ReferenceCount(), 1);
      Fixed out = 0;
      const Fixed in = 0;
      evaluator.Evaluate(&in, &out);
      EXPECT_EQ(out, i++ * kFixedOne);
    }
    EXPECT_RUNTIME_ERROR(ctx, PdfFunctionEvaluator(ctx, PdfFunctionHandle()), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx, PdfFunctionSampleEvaluator(ctx, PdfFunctionHandle()), kMalformed);
  });
  // The last evaluator took its function with it.
  EXPECT_EQ(engine.heap.LiveBlocks(), live);
}

// A calculator program costs enough per evaluation that pixels by the hundred thousand hold
// the user interface up: its evaluations are charged, directly or through a stitching parent,
// and the other tasks run between two of them. Two tasks evaluating one function (a colour
// space that two pages share) in turns each still get their own results.
TEST(FunctionEvaluatorTest, CalculatorEvaluationsLetOtherTasksRunAndKeepTheirResults) {
  const std::string program =
      StreamText("<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>", "{ dup mul 0.5 mul 0.25 add }");
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"calculator", program},
      {"stitched calculator", "<< /FunctionType 3 /Domain [0 1] /Functions [10 0 R] /Bounds [] /Encode [0 1] >>"},
  };
  constexpr int kEvaluations = 100'000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TestEngine engine;
    EngineContext& ctx = engine.Context();
    FunctionDocument document;
    document.Add(10, program);
    PdfFunctionHandle function;
    testing::RunInEngine(ctx, [&] { function = document.ParseFunction(ctx, c.text); });
    ASSERT_TRUE(function);
    auto input = [](int i) { return static_cast<Fixed>(int64_t{kFixedOne} * i / kEvaluations); };
    int last = -1;
    int turns = 0;
    int wrong = 0;
    // Task 0 goes up the inputs and task 1 down, so that a result computed from the other
    // task's input would show.
    auto evaluate_all = [&](int task) {
      return [&, task](EngineContext& worker) {
        const PdfFunctionEvaluator evaluator(worker, function);
        for (int k = 0; k < kEvaluations; ++k) {
          const int i = task == 0 ? k : kEvaluations - 1 - k;
          if (last != task) ++turns;
          last = task;
          const Fixed in = input(i);
          Fixed out = 0;
          evaluator.Evaluate(&in, &out);
          const double x = ToDouble(in);
          if (std::abs(ToDouble(out) - (x * x * 0.5 + 0.25)) > 1e-3) ++wrong;
        }
      };
    };
    TaskHandle up = testing::StartFunctionTask(ctx, evaluate_all(0));
    TaskHandle down = testing::StartFunctionTask(ctx, evaluate_all(1));
    while (!ctx.Scheduler().OnlyMainTaskRunnable()) ctx.Scheduler().SwitchTask();
    EXPECT_EQ(wrong, 0);
    // Several work budgets each: the two took turns again and again.
    EXPECT_GE(turns, 6);
  }
}

}  // namespace
}  // namespace scryva
