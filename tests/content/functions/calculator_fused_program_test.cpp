#include "content/functions/calculator_fused_program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/functions/calculator_function.h"
#include "runtime/try_frame.h"
#include "tests/content/functions/function_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::FunctionDocument;

constexpr CalculatorValue I(int32_t i) { return CalculatorInteger(i); }
constexpr CalculatorValue R(Fixed f) { return CalculatorReal(f); }
constexpr CalculatorValue B(bool b) { return CalculatorBoolean(b); }

// What a run leaves: the stack, or the error's code.
struct Outcome {
  std::optional<int32_t> error;
  std::vector<CalculatorValue> stack;
};

template <class RunFn>
Outcome RunOn(EngineContext& ctx, const std::vector<CalculatorValue>& start, RunFn run) {
  std::vector<CalculatorValue> slots(kCalculatorStackLimit);
  CalculatorStack stack(ctx, slots.data());
  Outcome outcome;
  const auto error = TryRun(ctx, [&] {
    for (const CalculatorValue& v : start) stack.Push(v);
    run(stack);
  });
  if (error) {
    outcome.error = error->code;
  } else {
    outcome.stack.assign(stack.Values().begin(), stack.Values().end());
  }
  return outcome;
}

// Stacks the programs start on: empty, mixed types, extreme values, and full enough that
// literals folded into operators meet the stack limit where the plain pushes met it.
std::vector<std::vector<CalculatorValue>> StartingStacks() {
  std::vector<std::vector<CalculatorValue>> stacks = {
      {},
      {R(kFixedHalf)},
      {R(-3 * kFixedHalf), R(9 * kFixedOne / 4)},
      {I(3), R(-kFixedOne), I(2)},
      {B(true), I(INT32_MIN), R(kFixedMax)},
      {R(INT32_MIN), I(INT32_MAX), R(kFixedMin), I(-1)},
      {B(false), I(0), R(0)},
      {I(5), I(1), R(kFixedOne), I(2), I(3)},
  };
  for (uint32_t depth : {97u, 98u, 99u, 100u}) {
    std::vector<CalculatorValue> deep;
    for (uint32_t i = 0; i < depth; ++i) deep.push_back(i % 3 == 0 ? R(static_cast<Fixed>(i) << 14) : I(static_cast<int32_t>(i % 7)));
    stacks.push_back(deep);
  }
  return stacks;
}

// Every operator in each form the fuser knows (on the stack, after a literal, a comparison
// before a conditional jump), literals of each type, and jumps that land between records
// the fuser would otherwise join.
const char* const kPrograms[] = {
    "{ }",
    "{ 1 2.5 true false -7 }",
    // Arithmetic, stack and literal forms, all types.
    "{ add }", "{ 1 add }", "{ 0.25 add }", "{ true add }", "{ 2147483647 add }", "{ 32767.5 add }",
    "{ -32767.5 add }", "{ sub }", "{ 1 sub }", "{ 0.5 sub }", "{ -2147483647 1 sub sub }", "{ 1 neg neg add }",
    "{ true sub }", "{ 0.5 neg neg neg }",
    "{ mul }", "{ 3 mul }", "{ 0.1 mul }", "{ -300 mul }", "{ 65536 mul }", "{ 46341 mul }", "{ false mul }",
    "{ div }", "{ 2 div }", "{ 0 div }", "{ 0.00002 div }", "{ -0.5 div }",
    "{ idiv }", "{ 2 idiv }", "{ 0 idiv }", "{ -1 idiv }", "{ 1.0 idiv }",
    "{ mod }", "{ 3 mod }", "{ 0 mod }", "{ -1 mod }",
    "{ exp }", "{ 2 exp }", "{ 0.5 exp }", "{ -1 exp }", "{ 2.2 exp }",
    "{ atan }", "{ 1 atan }", "{ 0 atan }", "{ -1.5 atan }",
    // Comparisons alone and before if / ifelse, every type pairing.
    "{ eq }", "{ 1 eq }", "{ 0.5 eq }", "{ true eq }", "{ ne }", "{ 1 ne }", "{ false ne }",
    "{ ge }", "{ 0 ge }", "{ gt }", "{ 1 gt }", "{ true gt }", "{ le }", "{ 0.5 le }", "{ lt }", "{ 3 lt }",
    "{ dup 1 gt { pop 1 } if }", "{ dup 0 lt { pop 0 } if }", "{ 2 copy gt { exch } if pop }",
    "{ 1 eq { 10 } { 20 } ifelse }", "{ ne { 10 } { 20 } ifelse }", "{ 0.5 le { 1 { 2 } if } if }",
    "{ dup 0 ge { dup 1 le { 7 } if } { 8 } ifelse }", "{ true eq { 1 } if }", "{ ge { } { 1 } ifelse }",
    "{ dup 2 lt { 1 add } { dup 3 lt { 2 add } { 3 add } ifelse } ifelse }",
    // Bitwise and booleans.
    "{ and }", "{ 1 and }", "{ true and }", "{ or }", "{ 6 or }", "{ false or }", "{ xor }", "{ 5 xor }",
    "{ true xor }", "{ 1.0 and }", "{ not }", "{ true not false not 0 not -1 not }",
    "{ bitshift }", "{ 3 bitshift }", "{ -3 bitshift }", "{ 31 bitshift }", "{ 32 bitshift }",
    "{ -31 bitshift }", "{ -32 bitshift }", "{ 1.0 bitshift }", "{ true bitshift }",
    // Unary operators.
    "{ abs }", "{ neg }", "{ ceiling }", "{ floor }", "{ round }", "{ truncate }", "{ cvi }", "{ cvr }",
    "{ sin }", "{ cos }", "{ ln }", "{ log }", "{ sqrt }", "{ -0.5 ceiling -0.5 floor -0.5 round -0.5 truncate }",
    "{ 32767.9 ceiling 32767.9 round }", "{ 2 sqrt 0 sqrt -1 sqrt }", "{ 10 log 1 ln }", "{ 0 ln }",
    "{ 40000 cvr -40000 cvr 2.7 cvi -2.7 cvi }", "{ -2147483647 1 sub dup abs exch neg }",
    // Stack operators, literal and computed operands, at and beyond their edges.
    "{ dup }", "{ pop }", "{ exch }", "{ pop pop pop pop }", "{ dup dup dup dup }",
    "{ 0 copy }", "{ 1 copy }", "{ 2 copy }", "{ 3 copy }", "{ 4 copy }", "{ 5 copy }", "{ -1 copy }",
    "{ 1.0 copy }", "{ copy }", "{ 1 1 add copy }",
    "{ 0 index }", "{ 1 index }", "{ 2 index }", "{ 3 index }", "{ 4 index }", "{ 99 index }",
    "{ -1 index }", "{ true index }", "{ index }", "{ 1 1 sub index }",
    "{ 3 1 roll }", "{ 3 -1 roll }", "{ 3 2 roll }", "{ 3 4 roll }", "{ 2 1 roll }", "{ 1 5 roll }",
    "{ 4 -6 roll }", "{ 3 0 roll }", "{ 3 -2147483647 roll }", "{ 3 2147483647 roll }",
    "{ 0 1 roll }", "{ -1 1 roll }", "{ 9 1 roll }", "{ 100 1 roll }", "{ 2147483647 1 roll }",
    "{ 3 1.0 roll }", "{ 3.0 1 roll }", "{ roll }", "{ 1 roll }", "{ 3 true roll }", "{ 3 1 neg roll }",
    "{ 1 2 add 1 roll }",
    // Unary operators on literals, and "exch sub", as files write them.
    "{ 1.000000 cvr exch sub }", "{ exch sub }", "{ 2 exch sub }", "{ 0.5 exch sub }", "{ true exch sub }",
    "{ 1 index 1.000000 cvr exch sub 3 1 roll }", "{ -2147483647 1 sub exch sub }",
    "{ 2.7 cvi 2.7 neg cvi -3 abs 40000 cvr -0.5 round -0.5 floor 0.5 ceiling -1.5 truncate }",
    "{ true not 5 not 0.5 not }", "{ true cvr }", "{ false abs }", "{ 2 sqrt neg }", "{ 3 neg neg neg add }",
    "{ exch neg }", "{ exch neg add }", "{ 1 exch neg }", "{ 1 exch }", "{ true { exch } if neg add }",
    "{ 1 true { exch } if sub }", "{ 1 exch true { neg } if add }",
    // Deep stacks and the stack limit.
    "{ 1 1 copy 2 copy 4 copy 8 copy 16 copy 32 copy }",
    "{ 1 1 copy 2 copy 4 copy 8 copy 16 copy 32 copy 64 copy }",
    "{ 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 }",
    "{ 1 2 3 }", "{ 1 2 }", "{ 1 }", "{ 1 2 3 1 roll }", "{ 5 2 index }", "{ 1 1 copy }", "{ 2 2 copy }",
    // Jumps landing between records the fuser would join.
    "{ 5 true { 1 } if add }", "{ 5 false { 1 } if add }", "{ 2 true { 3 } { 4 } ifelse mul }",
    "{ 1 false { 2 } { 3 } ifelse 1 roll }", "{ 3 true { 2 } if 1 roll }", "{ 1 true { 2 } if index }",
    "{ 0.5 true { 1 } if neg }", "{ 1 true { 2 } if gt { 7 } if }", "{ 4 false { 1 } if copy }",
    // Procedures that nothing takes fail when they run; those that are skipped never run.
    "{ 1 { 2 } }", "{ { 1 } }", "{ false { { 1 } } if }", "{ true { { 1 } } if }",
    "{ true { 1 } { { 2 } } ifelse }",
    // A tint transform as files write them.
    ("{ 2 copy 0.1 mul exch 0.9 mul add 3 1 roll 2 copy 0.7 mul exch 0.2 mul add 3 1 roll "
     "0.4 mul exch 0.05 mul add dup 1 gt { pop 1 } if 0 }"),
    "{ 360 mul sin 2 div exch 360 mul sin 2 div add }",
};

class CalculatorFusedProgramTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CalculatorFusedProgramTest, LeavesWhatThePlainMachineLeaves) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  testing::RunInEngine(ctx, [&] {
    const auto function = testing::CompileProgram(ctx, document, GetParam(), 0, 1);
    const HeapVector<FusedCalculatorRecord> fused = FuseCalculatorProgram(ctx, function->Program());
    const std::span<const FusedCalculatorRecord> fused_span(fused.Data(), fused.Size());
    for (const auto& start : StartingStacks()) {
      const Outcome plain =
          RunOn(ctx, start, [&](CalculatorStack& s) { RunCalculatorProcedure(function->Program(), s); });
      const Outcome fast = RunOn(ctx, start, [&](CalculatorStack& s) { RunFusedCalculatorProgram(fused_span, s); });
      EXPECT_EQ(fast.error, plain.error) << "starting with " << start.size() << " operands";
      EXPECT_TRUE(fast.stack == plain.stack) << "starting with " << start.size() << " operands";
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Programs, CalculatorFusedProgramTest, ::testing::ValuesIn(kPrograms));

// The fuser's gains, so that a change that stops fusing shows: the tint transform above runs
// in fewer records than it compiles to.
TEST(CalculatorFusedProgramTest, FoldsLiteralsIntoTheirOperators) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  testing::RunInEngine(ctx, [&] {
    const auto function = testing::CompileProgram(
        ctx, document, "{ 0.5 sub 2 index 3 1 roll dup 1 gt { pop 1 } if }", 0, 1);
    // 0.5 neg add | 2 index | 3 1 roll | dup | 1 gt jumpunless | pop 1
    EXPECT_EQ(function->Program().size(), 14u);
    const HeapVector<FusedCalculatorRecord> fused = FuseCalculatorProgram(ctx, function->Program());
    ASSERT_EQ(fused.Size(), 7u);
    EXPECT_EQ(fused[0].op, CalculatorOp::kAdd);
    EXPECT_EQ(fused[0].literal, R(FixedNegate(function->Program()[0].operand)));
    EXPECT_EQ(fused[4].form, CalculatorForm::kLiteralJumpUnless);
    EXPECT_EQ(fused[4].extra, 2);
  });
}

}  // namespace
}  // namespace scryva
