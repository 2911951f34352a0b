#include "content/functions/calculator_compiler.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "content/functions/calculator_function.h"
#include "tests/content/functions/function_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::FunctionDocument;

struct CompileCase {
  const char* name;
  std::string program;
  int32_t code;  // -1: compiles
};

std::ostream& operator<<(std::ostream& out, const CompileCase& c) { return out << c.name; }

class CalculatorCompilerTest : public ::testing::TestWithParam<CompileCase> {};

TEST_P(CalculatorCompilerTest, CompilesOrRefusesTheProgram) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  for (size_t block : {size_t{4096}, size_t{1}, size_t{3}}) {
    document.block_size = block;
    auto error = testing::CaptureError(ctx, [&] {
      testing::CompileProgram(ctx, document, GetParam().program, 1, 1);
    });
    if (GetParam().code < 0) {
      EXPECT_FALSE(error.has_value()) << "raised " << error->code << ", blocks of " << block;
    } else {
      ASSERT_TRUE(error.has_value()) << "blocks of " << block;
      EXPECT_TRUE(error->IsRuntime(GetParam().code)) << error->code << ", blocks of " << block;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalculatorCompilerTest,
    ::testing::Values(
        CompileCase{"Empty", "{ }", -1},
        CompileCase{"EmptyTight", "{}", -1},
        CompileCase{"LeadingWhitespaceAndComment", "  % program\n\t{ dup }", -1},
        CompileCase{"NulIsWhitespace", std::string("{\0dup\0}", 7), -1},
        CompileCase{"EmptyProcedureIf", "{ true { } if }", -1},
        CompileCase{"UnusedProcedureCompiles", "{ { 1 } }", -1},
        CompileCase{"TextAfterTheEnd", "{ dup } } { ) /x", -1},
        CompileCase{"OperatorOutsideBraces", "dup { }", 1},
        CompileCase{"NumberOutsideBraces", "1 { }", 1},
        CompileCase{"TrueOutsideBraces", "true { }", 1},
        CompileCase{"NoData", "", 2},
        CompileCase{"OnlyWhitespace", " \n ", 2},
        CompileCase{"ClosingBraceMissing", "{ dup", 2},
        CompileCase{"InnerBraceMissing", "{ true { 1 }", 2},
        CompileCase{"ClosingWithNothingOpen", "} {", 2},
        CompileCase{"Name", "{ /dup }", 2},
        CompileCase{"String", "{ (dup) }", 2},
        CompileCase{"HexString", "{ <1F> }", 2},
        CompileCase{"Array", "{ [ 1 ] }", 2},
        CompileCase{"Dictionary", "{ << >> }", 2},
        CompileCase{"UnknownWord", "{ dupe }", 2},
        CompileCase{"KeywordPrefix", "{ du }", 2},
        CompileCase{"OtherPostScript", "{ 1 1 add exit }", 2},
        CompileCase{"Uppercase", "{ DUP }", 2},
        CompileCase{"IntegerBeyond32Bits", "{ 2147483648 }", 2},
        CompileCase{"IfAlone", "{ if }", 2},
        CompileCase{"IfAfterNumber", "{ true 1 if }", 2},
        CompileCase{"IfAfterIf", "{ true { 1 } if if }", 2},
        CompileCase{"IfElseOneProcedure", "{ true { 1 } ifelse }", 2},
        CompileCase{"IfElseSeparated", "{ true { 1 } 2 { 3 } ifelse }", 2},
        CompileCase{"IfElseAfterIfElse", "{ { 0 } { 1 } { 2 } ifelse ifelse }", 2},
        CompileCase{"IfElseAfterSub", "{ { 1 } { 2 } 3 sub ifelse }", 2}));

// Procedures nested `depth` deep, each guarded by "true ... if", with a count at the core.
std::string Nested(int depth) {
  std::string program = "{ ";
  for (int i = 0; i < depth; ++i) program += "true { ";
  program += "7 ";
  for (int i = 0; i < depth; ++i) program += "} if ";
  return program + "}";
}

TEST(CalculatorCompilerDepthTest, DeepNestingCompilesAndRunsWithoutRecursion) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  testing::RunInEngine(ctx, [&] {
    const auto function = testing::CompileProgram(ctx, document, Nested(20000), 0, 1);
    EXPECT_EQ(testing::EvaluateValues(ctx, function, {}), std::vector<Fixed>{7 * kFixedOne});
    // "ifelse" on both sides of a deep chain: false takes the second procedure.
    const auto deep_else = testing::CompileProgram(
        ctx, document, "{ false " + Nested(500) + " { 5 } ifelse }", 0, 1);
    EXPECT_EQ(testing::EvaluateValues(ctx, deep_else, {}), std::vector<Fixed>{5 * kFixedOne});
  });
}

TEST(CalculatorCompilerTest, NeverReadsPastTheClosingBrace) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    // One byte per block; the first fetch after "}" fails.
    const std::string text = "{ 1 }";
    auto provider = MakeCounted<testing::SplitProvider>(ctx, ctx, testing::Bytes(text + " junk"),
                                                        std::vector<size_t>{1});
    provider->FailAtFetch(static_cast<int>(text.size()) + 1, RuntimeError(kUnsupported));
    CalculatorCompiler compiler(ctx);
    const HeapVector<CalculatorRecord> program = compiler.Compile(provider);
    ASSERT_EQ(program.Size(), 1u);
    EXPECT_EQ(program[0].op, CalculatorOp::kPushInteger);
    EXPECT_EQ(program[0].operand, 1);
    EXPECT_LE(provider->fetches, static_cast<int>(text.size()));
  });
}

TEST(CalculatorCompilerTest, ErrorsOfTheDataPassOnUnchanged) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  auto provider = MakeCounted<testing::SplitProvider>(ctx, ctx, testing::Bytes("{ 1 2 add }"),
                                                      std::vector<size_t>{2});
  provider->FailAtFetch(3, RuntimeError(kUnsupported));
  EXPECT_RUNTIME_ERROR(ctx, CalculatorCompiler(ctx).Compile(provider), kUnsupported);
}

}  // namespace
}  // namespace scryva
