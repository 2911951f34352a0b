#include "pdf/objects/structured_values.h"

#include <gtest/gtest.h>

#include "pdf/objects/value_checks.h"
#include "tests/pdf/objects/object_table.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

class StructuredValuesTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  PdfObject Parse(const char* text) { return table.Parse(ctx(), text); }
  // A number as the lexer reads it.
  Fixed Number(const char* text) { return NumberToFixed(ctx(), Parse(text).Value()); }

  testing::TestEngine engine;
  testing::ObjectTable table;
};

TEST_F(StructuredValuesTest, RectanglesAreNormalised) {
  RunInEngine(ctx(), [&] {
    table.Add(1, "200");
    EXPECT_EQ(ReadRect(Parse("[100 200 0 0]")), (FixedRect{0, 0, 100 << 16, 200 << 16}));
    EXPECT_EQ(ReadRect(Parse("[0 1 0 R -10.5 0 5 6]")),
              (FixedRect{Number("-10.5"), 0, 0, 200 << 16}));
  });
  for (const char* text : {"[0 0 1]", "[]", "[0 0 1 (x)]", "[0 0 1 /N]", "<< >>"}) {
    SCOPED_TRACE(text);
    EXPECT_RUNTIME_ERROR(ctx(), ReadRect(Parse(text)), kMalformed);
  }
}

TEST_F(StructuredValuesTest, MatricesTakeSixNumbersAndIgnoreTheRest) {
  RunInEngine(ctx(), [&] {
    EXPECT_EQ(ReadMatrix(Parse("[1 0 0 1 0 0 9]")), kIdentityMatrix);
    EXPECT_EQ(ReadMatrix(Parse("[2 0.5 -1 3 10 -20]")),
              (FixedMatrix{2 << 16, Number("0.5"), -(1 << 16), 3 << 16, 10 << 16, -(20 << 16)}));
    EXPECT_EQ(ReadMatrixOrIdentity(OptionalObject()), kIdentityMatrix);
    EXPECT_EQ(ReadMatrixOrIdentity(OptionalObject(Parse("[0 1 1 0 5 5]"))),
              (FixedMatrix{0, 1 << 16, 1 << 16, 0, 5 << 16, 5 << 16}));
  });
  for (const char* text : {"[1 0 0 1 0]", "[1 0 0 1 0 null]", "[1 0 0 true 0 0]"}) {
    SCOPED_TRACE(text);
    EXPECT_RUNTIME_ERROR(ctx(), ReadMatrix(Parse(text)), kMalformed);
  }
}

TEST_F(StructuredValuesTest, NumberArraysBecomeFixedArrays) {
  RunInEngine(ctx(), [&] {
    SmallIntArray<4> values(ctx());
    ReadFixedArray(values, Parse("[1 2.5 -3]"));
    ASSERT_EQ(values.Count(), 3u);
    EXPECT_EQ(values[1], Number("2.5"));
    // Beyond the inline ints.
    ReadFixedArray(values, Parse("[1 2 3 4 5 6]"));
    ASSERT_EQ(values.Count(), 6u);
    EXPECT_EQ(values[5], 6 << 16);
    ReadFixedArray(values, Parse("[]"));
    EXPECT_EQ(values.Count(), 0u);
    EXPECT_RUNTIME_ERROR(ctx(), ReadFixedArray(values, Parse("[1 /x]")), kMalformed);
  });
}

}  // namespace
}  // namespace scryva
