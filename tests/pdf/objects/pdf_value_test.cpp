#include "pdf/objects/pdf_value.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "pdf/objects/copy_value.h"
#include "pdf/objects/dict_lookup.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/value_checks.h"
#include "runtime/arena.h"
#include "tests/pdf/objects/parse_text.h"
#include "tests/pdf/objects/value_text.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::DescribeValue;
using testing::ParseText;
using testing::RunInEngine;

class PdfValueTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  // The value of `text`, kept alive by the test.
  const PdfValue& Parse(std::string_view text) {
    objects.push_back(ParseText(ctx(), text));
    return objects.back()->Value();
  }
  std::string Lookup(std::string_view dictionary, std::string_view key) {
    return DescribeValue(*DictLookup(ctx(), Parse(dictionary), key));
  }

  testing::TestEngine engine;
  std::vector<CountedHandle<LoadedObject>> objects;
};

TEST_F(PdfValueTest, NumbersBecomeFixedWithIntegersClampedFirst) {
  RunInEngine(ctx(), [&] {
    EXPECT_EQ(NumberToFixed(ctx(), MakeIntegerValue(40000)), 0x7FFF0000);
    EXPECT_EQ(NumberToFixed(ctx(), MakeIntegerValue(-40000)), INT32_MIN);
    EXPECT_EQ(NumberToFixed(ctx(), MakeIntegerValue(-32768)), INT32_MIN);
    EXPECT_EQ(NumberToFixed(ctx(), MakeIntegerValue(32767)), 0x7FFF0000);
    EXPECT_EQ(NumberToFixed(ctx(), MakeIntegerValue(-3)), -3 * 65536);
    EXPECT_EQ(PdfValueToFixed(ctx(), MakeRealValue(98304)), 98304);
    EXPECT_RUNTIME_ERROR(ctx(), NumberToFixed(ctx(), Parse("/A")), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), NumberToFixed(ctx(), Parse("99999999999")), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), NumberToFixed(ctx(), MakeBooleanValue(true)), kMalformed);
  });
}

TEST_F(PdfValueTest, TypedChecksAcceptOnlyTheirTypes) {
  RunInEngine(ctx(), [&] {
    EXPECT_EQ(PdfValueToInt(ctx(), MakeIntegerValue(-7)), -7);
    EXPECT_RUNTIME_ERROR(ctx(), PdfValueToInt(ctx(), MakeRealValue(65536)), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), PdfValueToInt(ctx(), Parse("2147483648")), kMalformed);
    EXPECT_EQ(PdfValueToIntSaturated(ctx(), Parse("-99999999999")), INT32_MIN);
    EXPECT_EQ(PdfValueToIntSaturated(ctx(), Parse("99999999999")), INT32_MAX);
    EXPECT_EQ(PdfValueToIntSaturated(ctx(), MakeIntegerValue(12)), 12);
    EXPECT_RUNTIME_ERROR(ctx(), PdfValueToIntSaturated(ctx(), MakeNullValue()), kMalformed);
    EXPECT_TRUE(PdfValueToBool(ctx(), Parse("true")));
    EXPECT_FALSE(PdfValueToBool(ctx(), Parse("false")));
    EXPECT_RUNTIME_ERROR(ctx(), PdfValueToBool(ctx(), MakeIntegerValue(1)), kMalformed);
    EXPECT_EQ(ValueAsReference(ctx(), Parse("[4 2 R]").payload.container->values.Back()),
              (PdfReference{4, 2}));
    EXPECT_RUNTIME_ERROR(ctx(), ValueAsReference(ctx(), MakeIntegerValue(4)), kMalformed);
    EXPECT_EQ(ValueAsName(ctx(), Parse("/Page")).Text(), "Page");
    EXPECT_EQ(ValueAsString(ctx(), Parse("(Page)")).Text(), "Page");
    EXPECT_EQ(ValueAsArray(ctx(), Parse("[1 2]")).Count(), 2u);
    EXPECT_EQ(ValueAsDictionary(ctx(), Parse("<</A 1>>")).Count(), 2u);
    EXPECT_RUNTIME_ERROR(ctx(), ValueAsName(ctx(), Parse("(Page)")), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), ValueAsString(ctx(), Parse("/Page")), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), ValueAsArray(ctx(), Parse("<<>>")), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), ValueAsDictionary(ctx(), Parse("[]")), kMalformed);
  });
}

TEST_F(PdfValueTest, NarrowingA64BitQuantityIsCode1WhenItDoesNotFit) {
  RunInEngine(ctx(), [&] {
    EXPECT_RUNTIME_ERROR(ctx(), NarrowInt64(ctx(), int64_t{1} << 31), kOutOfRange);
    EXPECT_RUNTIME_ERROR(ctx(), NarrowInt64(ctx(), -(int64_t{1} << 31) - 1), kOutOfRange);
    EXPECT_EQ(NarrowInt64(ctx(), -(int64_t{1} << 31)), INT32_MIN);
    EXPECT_EQ(NarrowInt64(ctx(), INT32_MAX), INT32_MAX);
    EXPECT_TRUE(FitsInt32(-5));
    EXPECT_FALSE(FitsInt32(int64_t{1} << 40));
    EXPECT_EQ(WidenToInt64(-1), -1);
  });
}

TEST_F(PdfValueTest, DictionaryLookupsTakeTheFirstMatch) {
  RunInEngine(ctx(), [&] {
    EXPECT_EQ(Lookup("<</Filter /A /Filter /B>>", "Filter"), "/A");
    EXPECT_EQ(Lookup("<</A 1 /B 2>>", "B"), "2");
    EXPECT_EQ(Lookup("<</A 1 /AB 2>>", "AB"), "2");
    EXPECT_EQ(Lookup("<</a 1>>", "A"), "null");
    // Names with a zero byte compare by their whole length.
    EXPECT_EQ(Lookup("<</A#00B 1 /A 2>>", "A"), "2");
  });
}

// Lookups that find nothing answer the shared null, one constant for all of them.
TEST_F(PdfValueTest, MissingKeysAnswerTheSharedNull) {
  RunInEngine(ctx(), [&] {
    const PdfValue& empty = Parse("<<>>");
    const PdfValue& full = Parse("<</A null>>");
    EXPECT_EQ(DictLookup(ctx(), empty, "A"), &kSharedNull);
    EXPECT_EQ(DictLookup(ctx(), full, "B"), &kSharedNull);
    // An explicit null is a stored value, not the shared one.
    const PdfValue* stored = DictLookup(ctx(), full, "A");
    EXPECT_TRUE(stored->IsNull());
    EXPECT_NE(stored, &kSharedNull);
  });
}

TEST_F(PdfValueTest, MalformedDictionariesAreCode2) {
  RunInEngine(ctx(), [&] {
    // A key missing from a dictionary with an odd count; a matching key without a value.
    EXPECT_RUNTIME_ERROR(ctx(), Lookup("<</A 1 /B>>", "C"), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), Lookup("<</A 1 /B>>", "B"), kMalformed);
    // A key that is not a name, met before the match.
    EXPECT_RUNTIME_ERROR(ctx(), Lookup("<<1 2 /A 3>>", "A"), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), Lookup("<<(A) 2>>", "A"), kMalformed);
    // Not a dictionary at all.
    EXPECT_RUNTIME_ERROR(ctx(), Lookup("[/A 1]", "A"), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), DictLookup(ctx(), kSharedNull, "A"), kMalformed);
    // A bad key after the match is never reached.
    EXPECT_EQ(Lookup("<</A 1 2 3>>", "A"), "1");
  });
}

TEST_F(PdfValueTest, KnownKeysMatchTheirAbbreviationOnlyWhenAllowed) {
  RunInEngine(ctx(), [&] {
    const PdfValue& inline_image = Parse("<</W 4 /F /AHx /Filter /Fl /Height 3 /H 9>>");
    // Both forms present: the full name wins, after the abbreviation or before it.
    EXPECT_EQ(DescribeValue(*DictLookupKnownKey(ctx(), inline_image, kImageKeyFilter, true)),
              "/Fl");
    EXPECT_EQ(DescribeValue(*DictLookupKnownKey(ctx(), inline_image, kImageKeyHeight, true)),
              "3");
    EXPECT_EQ(DescribeValue(*DictLookupKnownKey(ctx(), inline_image, kImageKeyFilter, false)),
              "/Fl");
    EXPECT_EQ(DictLookupKnownKey(ctx(), inline_image, kImageKeyBitsPerComponent, true),
              &kSharedNull);
    EXPECT_EQ(DescribeValue(*DictLookupKnownKey(ctx(), inline_image, kImageKeyWidth, true)), "4");
    EXPECT_EQ(DictLookupKnownKey(ctx(), inline_image, kImageKeyWidth, false), &kSharedNull);
  });
}

TEST_F(PdfValueTest, ArrayElementsAreCheckedAgainstTheCount) {
  RunInEngine(ctx(), [&] {
    std::string text = "[";
    for (int i = 0; i < 25; ++i) text += std::to_string(i) + " ";
    const PdfContainer& array = *Parse(text + "]").payload.container;
    EXPECT_EQ(DescribeValue(*ArrayElement(ctx(), array, 0)), "0");
    EXPECT_EQ(DescribeValue(*ArrayElement(ctx(), array, 10)), "10");
    EXPECT_EQ(DescribeValue(*ArrayElement(ctx(), array, 24)), "24");
    EXPECT_RUNTIME_ERROR(ctx(), ArrayElement(ctx(), array, 25), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), ArrayElement(ctx(), array, -1), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), ArrayElement(ctx(), array, INT64_MIN), kMalformed);
  });
}

// A deep copy owes nothing to its source: the source's object is gone before the copy is
// read (the address sanitizer would see any shared byte).
TEST_F(PdfValueTest, DeepCopiesOutliveTheirSource) {
  RunInEngine(ctx(), [&] {
    Arena arena(ctx(), 4096, 1024);
    const char text[] =
        "<</Type /Page /Kids [1 0 R (str) 2.5 99999999999 true null] /D <</X <00ff>>> >>";
    const PdfValue* copy;
    {
      CountedHandle<LoadedObject> source = ParseText(ctx(), text);
      copy = CopyValueToArena(arena, source->Value());
      EXPECT_NE(copy->payload.container, source->Value().payload.container);
    }
    EXPECT_EQ(DescribeValue(*copy),
              "<</Type /Page /Kids [1 0 R <737472> r:163839 big:2147483647 true null] "
              "/D <</X <00ff>>>>>");
    EXPECT_EQ(CopyValueToArena(arena, MakeBooleanValue(true))->payload.integer, 1);
    PdfValue unknown;
    unknown.type = 12;
    EXPECT_EQ(CopyValueToArena(arena, unknown), &unknown);
  });
}

// A string stores no terminator of its own: copying it reads exactly its bytes. The source
// here sits at the very end of a heap block, so reading one byte more would be caught.
TEST_F(PdfValueTest, CopyingAStringReadsExactlyItsBytes) {
  RunInEngine(ctx(), [&] {
    const size_t length = 5;
    void* block = std::malloc(sizeof(PdfString) + length);
    auto* source = ::new (block) PdfString{static_cast<int32_t>(length)};
    std::memcpy(source->MutableBytes(), "a\0bcd", length);
    Arena arena(ctx(), 4096, 1024);
    const PdfValue* copy = CopyValueToArena(arena, MakeStringValue(source));
    std::free(block);
    EXPECT_EQ(DescribeValue(*copy), "<6100626364>");
    EXPECT_EQ(copy->payload.string->Bytes()[length], 0);
  });
}

TEST_F(PdfValueTest, NameTextStopsAtAZeroByteAndStringBytesDoNot) {
  RunInEngine(ctx(), [&] {
    ByteBuffer buffer(ctx());
    CopyNameText(*Parse("/ab#00cd").payload.name, buffer);
    ASSERT_EQ(buffer.Size(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), 3), std::string("ab\0", 3));
    CopyStringBytes(*Parse("<61006263>").payload.string, buffer);
    ASSERT_EQ(buffer.Size(), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), 4), std::string("a\0bc", 4));
  });
}

}  // namespace
}  // namespace scryva
