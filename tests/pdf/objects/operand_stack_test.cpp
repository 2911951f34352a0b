#include "pdf/objects/operand_stack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "runtime/arena.h"
#include "tests/pdf/objects/value_text.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::DescribeValue;
using testing::RunInEngine;

class OperandStackTest : public ::testing::Test {
 protected:
  OperandStackTest() : arena(engine.Context(), 4096, 1024), values(arena, 10), stack(values, arena) {}
  EngineContext& ctx() { return engine.Context(); }

  testing::TestEngine engine;
  Arena arena;
  ChunkedSequence<PdfValue> values;
  OperandStack stack;
};

struct FixedCase {
  PdfValue operand;
  Fixed expected;
};

void PrintTo(const FixedCase& c, std::ostream* out) {
  *out << DescribeValue(c.operand) << " -> " << c.expected;
}

class PopFixedTest : public OperandStackTest, public ::testing::WithParamInterface<FixedCase> {};

// Content operands saturate symmetrically beyond +-32767 (unlike the value accessors,
// which clamp to -32768..32767).
TEST_P(PopFixedTest, NumbersPopAs16Point16) {
  RunInEngine(ctx(), [&] {
    stack.PushInteger(1);
    stack.PushValue(GetParam().operand);
    EXPECT_EQ(PopOperandFixed(stack), GetParam().expected);
    EXPECT_EQ(stack.Count(), 1u);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Operands, PopFixedTest,
    ::testing::Values(FixedCase{MakeIntegerValue(32767), 0x7FFF0000},
                      FixedCase{MakeIntegerValue(32768), 0x7FFFFFFF},
                      FixedCase{MakeIntegerValue(40000), 0x7FFFFFFF},
                      FixedCase{MakeIntegerValue(-32767), static_cast<Fixed>(0x80010000u)},
                      FixedCase{MakeIntegerValue(-32768), static_cast<Fixed>(0x80000001u)},
                      FixedCase{MakeIntegerValue(0), 0},
                      FixedCase{MakeRealValue(-98304), -98304},
                      FixedCase{MakeRealValue(0x7FFFFFFF), 0x7FFFFFFF}));

TEST_F(OperandStackTest, OutOfRangeIntegersPopSaturated) {
  RunInEngine(ctx(), [&] {
    stack.PushOverflowInteger(true, -4294967296);
    stack.PushOverflowInteger(false, 4294967296);
    EXPECT_EQ(PopOperandFixed(stack), 0x7FFFFFFF);
    EXPECT_EQ(PopOperandFixed(stack), static_cast<Fixed>(0x80000001u));
    EXPECT_TRUE(stack.IsEmpty());
  });
}

// A failed pop leaves the stack as it was, so that an operator's error path sees its
// operands.
TEST_F(OperandStackTest, WrongTypesAndEmptyStacksAreCode2AndLeaveTheStack) {
  RunInEngine(ctx(), [&] {
    EXPECT_RUNTIME_ERROR(ctx(), PopOperandFixed(stack), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), PopOperandInt(stack), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), ChunkedBack8(values), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), TopOperandAsName(stack), kMalformed);
    stack.PushReal(3 << 16);
    EXPECT_RUNTIME_ERROR(ctx(), PopOperandInt(stack), kMalformed);
    ASSERT_EQ(stack.Count(), 1u);
    EXPECT_EQ(DescribeValue(stack.Top()), "r:196608");
    stack.PushNull();
    EXPECT_RUNTIME_ERROR(ctx(), PopOperandFixed(stack), kMalformed);
    EXPECT_EQ(stack.Count(), 2u);
    stack.PushInteger(-5);
    EXPECT_EQ(PopOperandInt(stack), -5);
    EXPECT_EQ(stack.Count(), 2u);
  });
}

TEST_F(OperandStackTest, TypedViewsLeaveTheOperandOnTheStack) {
  RunInEngine(ctx(), [&] {
    PdfName* name = stack.NewName(3);
    std::memcpy(name->MutableBytes(), "Foo", 3);
    stack.PushValue(MakeNameValue(name));
    const Operand first = TopOperandAsName(stack);
    const Operand second = TopOperandAsName(stack);
    EXPECT_EQ(first.value, second.value);
    EXPECT_EQ(first.value->payload.name->Text(), "Foo");
    EXPECT_EQ(first.ctx, &ctx());
    EXPECT_EQ(stack.Count(), 1u);
    EXPECT_RUNTIME_ERROR(ctx(), TopOperandAsString(stack), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), TopOperandAsArray(stack), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), TopOperandAsDictionary(stack), kMalformed);
    stack.PushReference(12, 3);
    EXPECT_EQ(DescribeValue(stack.Top()), "12 3 R");
  });
}

}  // namespace
}  // namespace scryva
