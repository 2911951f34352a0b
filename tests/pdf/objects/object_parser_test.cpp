#include "pdf/objects/object_parser.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "pdf/io/data_source_stream.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/dict_lookup.h"
#include "pdf/objects/object_decryptor.h"
#include "pdf/objects/object_token_consumer.h"
#include "pdf/objects/pdf_container.h"
#include "runtime/task_handle.h"
#include "tests/pdf/objects/parse_text.h"
#include "tests/pdf/objects/value_text.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_task.h"

namespace scryva {
namespace {

using testing::DescribeValue;
using testing::ParseText;
using testing::RunInEngine;

// The value described, or "error N" for a runtime error.
std::string Outcome(EngineContext& ctx, std::string_view text, size_t block) {
  std::string result;
  auto error = testing::CaptureError(ctx, [&] {
    CountedHandle<LoadedObject> object = ParseText(ctx, text, block);
    result = DescribeValue(object->Value());
  });
  if (error) return std::string(error->domain) + " " + std::to_string(error->code);
  return result;
}

struct TokenCase {
  std::string text;
  std::string expected;
};

std::ostream& operator<<(std::ostream& out, const TokenCase& c) {
  return out << "\"" << c.text << "\" -> " << c.expected;
}

class TokenTest : public ::testing::TestWithParam<TokenCase> {};

// Each case is parsed from contiguous bytes and again from one-byte blocks: the stream
// gathers what a token needs, so the results must agree.
TEST_P(TokenTest, ParsesToTheExpectedValueOrError) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  EXPECT_EQ(Outcome(ctx, GetParam().text, 0), GetParam().expected);
  EXPECT_EQ(Outcome(ctx, GetParam().text, 1), GetParam().expected);
  EXPECT_EQ(Outcome(ctx, GetParam().text, 3), GetParam().expected);
}

const char kError2[] = "velantria_runtime 2";

INSTANTIATE_TEST_SUITE_P(
    Tokens, TokenTest,
    ::testing::Values(
        // Integers and their range.
        TokenCase{"2147483647", "2147483647"}, TokenCase{"2147483648", "big:2147483647"},
        TokenCase{"-99999999999", "big:-2147483648"},
        TokenCase{"00000000002147483647", "2147483647"},
        TokenCase{"-2147483647", "-2147483647"}, TokenCase{"-2147483648", "big:-2147483648"},
        TokenCase{"007", "7"}, TokenCase{"+5", "5"}, TokenCase{"-0", "0"},
        TokenCase{"-", "0"}, TokenCase{"12abc", "12"},
        TokenCase{"99999999999.5", "big:2147483647"},
        // Reals: five fraction digits, truncated; saturation above 32767.
        TokenCase{"3.14159", "r:205887"}, TokenCase{"3.141592653", "r:205887"},
        TokenCase{"0.5", "r:32767"}, TokenCase{"40000.5", "r:2147483647"},
        TokenCase{"-40000.5", "r:-2147483647"}, TokenCase{"-.5", "r:-32767"},
        TokenCase{".", "r:0"}, TokenCase{"1.", "r:65536"}, TokenCase{"1.2.3", "r:78643"},
        TokenCase{"32767.99999", "r:2147483646"}, TokenCase{"32768.0", "r:2147483647"},
        // Literal strings.
        TokenCase{"(a(b)c)", "<6128622963>"}, TokenCase{"(a\\)b)", "<612962>"},
        TokenCase{"(\\101)", "<41>"}, TokenCase{"(x\\\r\ny)", "<7879>"},
        TokenCase{"(x\\\ny)", "<7879>"}, TokenCase{"(x\\\ry)", "<7879>"},
        TokenCase{"(a\r\nb)", "<610a62>"}, TokenCase{"(a\rb)", "<610a62>"},
        TokenCase{"(\\n\\r\\t\\b\\f)", "<0a0d09080c>"}, TokenCase{"(\\q\\(\\\\)", "<71285c>"},
        TokenCase{"(\\0053)", "<0533>"}, TokenCase{"(\\777)", "<ff>"}, TokenCase{"(\\7)", "<07>"},
        TokenCase{"()", "<>"}, TokenCase{std::string("(a\0b)", 5), "<610062>"},
        TokenCase{"(abc", kError2}, TokenCase{"(abc\\", kError2}, TokenCase{"(a(b)", kError2},
        TokenCase{"(", kError2},
        // Names.
        TokenCase{"/A#20B", "/A#20B"}, TokenCase{"/A#2", "/A#02"}, TokenCase{"/#zz", "/#00zz"},
        TokenCase{"/", "/"}, TokenCase{"/A/B", "/A"}, TokenCase{"/a#ffx", "/a#FFx"},
        TokenCase{"/a\xFF" "b", "/a#FFb"}, TokenCase{"/a#\xFF", "/a#00#FF"},
        TokenCase{"/Name#", "/Name#00"},
        // Hex strings: the digits must end at ">"; 0xFF is no digit.
        TokenCase{"<4F6>", "<4f60>"}, TokenCase{"<>", "<>"}, TokenCase{"< 4 f\n6 0 >", "<4f60>"},
        TokenCase{"<4F6x>", kError2}, TokenCase{"<4F", kError2}, TokenCase{"<", kError2},
        TokenCase{"<\xFF>", kError2}, TokenCase{"<4F\xFF" "60>", kError2}, TokenCase{"<x>", kError2},
        // Keywords.
        TokenCase{"true", "true"}, TokenCase{"false", "false"}, TokenCase{"null", "null"},
        TokenCase{"true ", "true"}, TokenCase{"true/", "true"}, TokenCase{"truex", kError2},
        TokenCase{"tru", kError2}, TokenCase{"t", kError2}, TokenCase{"nul", kError2},
        TokenCase{"nullx", kError2}, TokenCase{"foo", kError2},
        // Stray delimiters and ID are errors in object syntax; so is no value at all.
        TokenCase{"]", kError2}, TokenCase{")", kError2}, TokenCase{"{", kError2},
        TokenCase{"}", kError2}, TokenCase{"ID", kError2}, TokenCase{"", kError2},
        TokenCase{"   ", kError2}, TokenCase{"%only a comment", kError2},
        TokenCase{"% comment\r\n 5", "5"},
        // Arrays.
        TokenCase{"[]", "[]"}, TokenCase{"[1 2 R]", "[1 2 R]"}, TokenCase{"[1 R]", kError2},
        TokenCase{"[/a 0 R]", kError2}, TokenCase{"[R]", kError2},
        TokenCase{"[1 [2 [3]] (x)]", "[1 [2 [3]] <78>]"},
        TokenCase{"[true false null]", "[true false null]"},
        TokenCase{"[1 0 R 2 0 R]", "[1 0 R 2 0 R]"}, TokenCase{"[1 >> 2]", "[1 2]"},
        TokenCase{"[1 2 obj 3]", "[3]"}, TokenCase{"[1 obj]", kError2}, TokenCase{"[endobj 4]", "[]"},
        TokenCase{"[1 2", kError2}, TokenCase{"[1 2 )]", kError2}, TokenCase{"[foo]", kError2},
        TokenCase{"[1 ID]", kError2},
        // Dictionaries.
        TokenCase{"<< /Type /Page /Count 3 >>", "<</Type /Page /Count 3>>"},
        TokenCase{"<</A 1 /A 2>>", "<</A 1 /A 2>>"}, TokenCase{"<</L 5 0 R>>", "<</L 5 0 R>>"},
        TokenCase{"<< /A ] >>", kError2}, TokenCase{"<< /A 1 > >>", kError2},
        TokenCase{"<< /A 1 >", kError2}, TokenCase{"<</A 1", kError2},
        TokenCase{"<</A<</B[1]>>>>", "<</A <</B [1]>>>>"},
        TokenCase{"<< /A 1 >> endobj", "<</A 1>>"},
        // The stream keyword after a dictionary and its end of line.
        TokenCase{"<<>>stream\r\nDATA", "<<>> stream@12"},
        TokenCase{"<<>>stream\rDATA", "<<>> stream@11"},
        TokenCase{"<<>>stream\nDATA", "<<>> stream@11"},
        TokenCase{"<<>> stream \t\nX", "<<>> stream@14"},
        TokenCase{"<<>>\r\nstream\r\n", "<<>> stream@14"},
        TokenCase{"<<>>stream X", kError2}, TokenCase{"<<>>stream", kError2},
        TokenCase{"<<>>strea", "<<>>"},
        // Containers left open at endobj, or a stream's dictionary left open at stream, close
        // there; no other keyword or delimiter closes them, and a stream needs a dictionary.
        TokenCase{"<< /A 1 endobj", "<</A 1>>"}, TokenCase{"<</A [1 [2 endobj", "<</A [1 [2]]>>"},
        TokenCase{"[1 <</B 2 endobj 3]", "[1 <</B 2>>]"},
        TokenCase{"<< /Length 4 stream\nDATA", "<</Length 4>> stream@20"},
        TokenCase{"<< /A [1 stream\r\nDATA", "<</A [1]>> stream@17"},
        TokenCase{"<< /A << /B 1 >> stream\nX", "<</A <</B 1>>>> stream@24"},
        TokenCase{"<< /A 1 >> stream\nX", "<</A 1>> stream@18"},
        TokenCase{"[1 stream\nX", kError2}, TokenCase{"[<</A 1 stream\nX", kError2},
        TokenCase{"<< /A 1 stream X", kError2}, TokenCase{"<< /A 1 endobjx", kError2},
        TokenCase{"<< /A 1 endstream", kError2}, TokenCase{"<< /A 1 trailer", kError2},
        TokenCase{"<< /A 1 startxref", kError2}, TokenCase{"<< /A 1 ] endobj", kError2},
        TokenCase{"<< /A 1 ) endobj", kError2}, TokenCase{"<< /A (x endobj", kError2},
        // One value only: what follows is not read, except the rest of a reference.
        TokenCase{"/A 1", "/A"}, TokenCase{"12 0 R", "12 0 R"}, TokenCase{"12 \n 0\tR/", "12 0 R"},
        TokenCase{"-3 0 R endobj", "-3 0 R"}, TokenCase{"12 0 Rx", "12"}, TokenCase{"12 0", "12"},
        TokenCase{"12 R", "12"}, TokenCase{"12 -1 R", "12 -1 R"}, TokenCase{"12 +007 R", "12 7 R"},
        TokenCase{"12 - R", "12"}, TokenCase{"12 1.0 R", "12"}, TokenCase{"12 0 obj", "12"},
        TokenCase{"1.0 0 R", "r:65536"}, TokenCase{"5" + std::string(40, ' ') + "0 R", "5"}, TokenCase{"12 99999999999 R", "12"}));

// With the continue flag a whole object with its header is scanned: "obj" drops the object
// number and generation, "endobj" does nothing.
TEST(ObjectParserTest, ObjHeadersAreDroppedWhenScanningOn) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    static const char text[] = "7 0 obj\n<< /A [1 2] >>\nendobj\n";
    CountedHandle<LoadedObject> object = MakeCounted<LoadedObject>(ctx, ctx);
    DataSourceStream stream(
        MakeCounted<MemoryDataSource>(ctx, ctx, reinterpret_cast<const uint8_t*>(text),
                                      sizeof text - 1),
        0);
    OperandStack stack(object->ParseStack(), object->ValueArena());
    ObjectTokenConsumer consumer(ctx, /*one_value=*/false, /*end_callback=*/false, nullptr);
    StartTokenScan(consumer, stream, stack, 0, 0);
    EXPECT_EQ(stack.Count(), 2u);  // the initial null and the dictionary
    EXPECT_EQ(DescribeValue(object->Value()), "<</A [1 2]>>");

    for (const char* bad : {"1 obj", "/a 0 obj", "obj"}) {
      CountedHandle<LoadedObject> other = MakeCounted<LoadedObject>(ctx, ctx);
      DataSourceStream input(MakeCounted<MemoryDataSource>(
                                 ctx, ctx, reinterpret_cast<const uint8_t*>(bad), strlen(bad)),
                             0);
      OperandStack values(other->ParseStack(), other->ValueArena());
      ObjectTokenConsumer scanner(ctx, false, false, nullptr);
      SCOPED_TRACE(bad);
      EXPECT_RUNTIME_ERROR(ctx, StartTokenScan(scanner, input, values, 0, 0), kMalformed);
    }
  });
}

// Containers record where they were parsed (base position plus stream position of their
// opening bracket) and the caller's word.
TEST(ObjectParserTest, ContainersRecordTheirPositionAndTheCallersWord) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    static const char text[] = "  [ <</K 1>> ]";
    CountedHandle<LoadedObject> object = MakeCounted<LoadedObject>(ctx, ctx);
    DataSourceStream stream(
        MakeCounted<MemoryDataSource>(ctx, ctx, reinterpret_cast<const uint8_t*>(text),
                                      sizeof text - 1),
        0);
    ParseObjectBody(*object, stream, 1000, 42);
    const PdfContainer& array = *object->Value().payload.container;
    EXPECT_EQ(array.parse_position, 1002);
    EXPECT_EQ(array.tag, 42u);
    const PdfContainer* dictionary = ArrayElement(ctx, array, 0)->payload.container;
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->parse_position, 1004);
    EXPECT_EQ(dictionary->tag, 42u);
    EXPECT_EQ(dictionary->stream_position, 0);
    EXPECT_EQ(stream.Position(), sizeof text - 1);
  });
}

TEST(ObjectParserTest, StreamPositionsIncludeTheBasePosition) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    static const char text[] = "<</Length 4>>stream\nDATA";
    CountedHandle<LoadedObject> object = MakeCounted<LoadedObject>(ctx, ctx);
    DataSourceStream stream(
        MakeCounted<MemoryDataSource>(ctx, ctx, reinterpret_cast<const uint8_t*>(text),
                                      sizeof text - 1),
        0);
    ParseObjectBody(*object, stream, 500);
    EXPECT_EQ(object->Value().payload.container->stream_position, 520);
    // The stream stands at the first data byte.
    EXPECT_EQ(stream.Position(), 20u);
  });
}

// Every token is charged to the work budget, so that a long parse lets other tasks run.
TEST(ObjectParserTest, EachScanStepChargesTheWorkBudget) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    const int32_t before = ctx.Scheduler().WorkBudget();
    ParseText(ctx, "[1 2 3]");
    // "[", then "1", " ", "2", " ", "3" and "]" inside the array.
    EXPECT_EQ(before - ctx.Scheduler().WorkBudget(), 7 * 10'000);
  });
}

// Strings are decrypted with a fresh cipher each; an inline image's dictionary never is.
class TestDecryptor final : public ObjectDecryptor {
 public:
  std::optional<Rc4> MakeStringCipher() const override {
    ++made;
    static const uint8_t key[] = {1, 2, 3, 4, 5};
    return Rc4(key);
  }
  mutable int made = 0;
};

std::string Encrypted(std::string_view plain) {
  static const uint8_t key[] = {1, 2, 3, 4, 5};
  Rc4 cipher(key);
  std::string bytes(plain);
  cipher.Crypt({reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()});
  return bytes;
}

std::string Hex(std::string_view bytes) {
  std::string text;
  char buffer[4];
  for (char c : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02x", static_cast<unsigned char>(c));
    text += buffer;
  }
  return text;
}

TEST(ObjectParserTest, StringsAreDecryptedEachFromTheStartOfTheKeyStream) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    const std::string secret = Encrypted("secret");
    // The literal form escapes nothing here on purpose: its bytes go through unescaping
    // first, then decryption.
    std::string literal;
    for (char c : secret) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\%03o", static_cast<unsigned char>(c));
      literal += buffer;
    }
    const std::string text = "[(" + literal + ") <" + Hex(secret) + "> << /K (" + literal + ") >>]";
    TestDecryptor decryptor;
    CountedHandle<LoadedObject> object = MakeCounted<LoadedObject>(ctx, ctx);
    object->SetDecryptor(&decryptor);
    DataSourceStream stream(
        MakeCounted<MemoryDataSource>(ctx, ctx, reinterpret_cast<const uint8_t*>(text.data()),
                                      text.size()),
        0);
    ParseObjectBody(*object, stream);
    const std::string plain = "<" + Hex("secret") + ">";
    EXPECT_EQ(DescribeValue(object->Value()),
              "[" + plain + " " + plain + " <</K " + plain + ">>]");
    EXPECT_EQ(decryptor.made, 3);
  });
}

std::string Nested(int depth, const char* open, const char* close) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(ObjectParserTest, NestingUpToTheLimitParses) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  RunInEngine(ctx, [&] {
    CountedHandle<LoadedObject> object = ParseText(ctx, Nested(kMaxNestingDepth, "[", "]"));
    EXPECT_EQ(object->Value().type, kValueArray);
  });
  EXPECT_RUNTIME_ERROR(ctx, ParseText(ctx, Nested(kMaxNestingDepth + 1, "[", "]")),
                       kStackExhausted);
  EXPECT_RUNTIME_ERROR(ctx, ParseText(ctx, Nested(kMaxNestingDepth + 1, "<</K ", ">>")),
                       kStackExhausted);
}

// 100,000 levels end in runtime code 4, not in a stack overflow: on the main task, on a
// worker, and on a worker whose stack is so small that the stack check comes first.
TEST(ObjectParserTest, HundredThousandLevelsAreCode4OnEveryTask) {
  const std::string deep_arrays = Nested(100'000, "[", "]");
  const std::string deep_mixed = Nested(50'000, "[<</A ", ">>]");
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  EXPECT_RUNTIME_ERROR(ctx, ParseText(ctx, deep_arrays), kStackExhausted);
  EXPECT_RUNTIME_ERROR(ctx, ParseText(ctx, deep_mixed), kStackExhausted);
  for (uint32_t scale : {kDefaultStackScale, 2u}) {
    ctx.Scheduler().SetStackScale(scale);
    std::optional<ErrorRecord> errors[2];
    TaskHandle task = testing::StartFunctionTask(ctx, [&](EngineContext& c) {
      errors[0] = testing::CaptureError(c, [&] { ParseText(c, deep_arrays); });
      errors[1] = testing::CaptureError(c, [&] { ParseText(c, deep_mixed, 7); });
    });
    while (!task->IsFinished()) ctx.Scheduler().SwitchTask();
    for (const auto& error : errors) {
      ASSERT_TRUE(error.has_value()) << "scale " << scale;
      EXPECT_TRUE(error->IsRuntime(kStackExhausted)) << "scale " << scale << ": " << error->code;
    }
  }
}

}  // namespace
}  // namespace scryva
