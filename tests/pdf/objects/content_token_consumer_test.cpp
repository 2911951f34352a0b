#include "pdf/objects/content_token_consumer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/io/input_stream.h"
#include "pdf/objects/pdf_container.h"
#include "pdf/objects/token_handlers.h"
#include "pdf/objects/value_syntax_rules.h"
#include "runtime/arena.h"
#include "tests/pdf/io/split_provider.h"
#include "tests/pdf/objects/value_text.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::DescribeValue;
using testing::RunInEngine;

// A content vocabulary of a few operators, the way the interpreter builds its own: each
// operator notes itself with the operands on the stack, then empties the stack.
class RecordingConsumer final : public ContentTokenConsumer {
 public:
  explicit RecordingConsumer(EngineContext& ctx, KeywordTrieView trie)
      : ContentTokenConsumer(ctx, trie) {}
  std::string log;
};

bool Record(TokenConsumer& consumer, const char* op) {
  auto& recorder = static_cast<RecordingConsumer&>(consumer);
  std::string entry = op;
  for (const PdfValue& value : consumer.Stack().Values()) entry += " " + DescribeValue(value);
  recorder.log += "[" + entry + "]";
  consumer.Stack().Clear();
  return true;
}
bool OpSave(TokenConsumer& c) { return Record(c, "q"); }
bool OpRestore(TokenConsumer& c) { return Record(c, "Q"); }
bool OpGray(TokenConsumer& c) { return Record(c, "g"); }
bool OpFillStar(TokenConsumer& c) { return Record(c, "f*"); }
bool OpBeginCompat(TokenConsumer& c) {
  static_cast<ContentTokenConsumer&>(c).AdjustCompatibilityDepth(1);
  return true;
}
bool OpEndCompat(TokenConsumer& c) {
  static_cast<ContentTokenConsumer&>(c).AdjustCompatibilityDepth(-1);
  return true;
}
bool OpBeginImage(TokenConsumer& c) {
  if (!c.OnOpenDictionary(true)) return false;
  return Record(c, "BI");
}

constexpr TrieRule kContentOperatorRules[] = {
    KeywordRule("q", OpSave),
    KeywordRule("Q", OpRestore),
    KeywordRule("g", OpGray),
    KeywordRule("f*", OpFillStar),
    KeywordRule("BX", OpBeginCompat),
    KeywordRule("EX", OpEndCompat),
    KeywordRule("BI", OpBeginImage),
    KeywordRule("ID", ImageDataKeyword),
};
constexpr auto kContentRules = JoinTrieRules(kValueSyntaxRules, kContentOperatorRules);
constexpr auto kContentTrie =
    BuildKeywordTrie<MeasureKeywordTrie(kContentRules.rules)>(kContentRules.rules);

class ContentTokenConsumerTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  // The operators recorded from `text`, or "error N".
  std::string Scan(std::string_view text, size_t block = 4096) {
    RecordingConsumer consumer(ctx(), kContentTrie.View());
    auto error = testing::CaptureError(ctx(), [&] {
      Arena arena(ctx(), 4096, 1024);
      ChunkedSequence<PdfValue> values(arena, 10);
      OperandStack stack(values, arena);
      consumer.ResetStream(
          MakeCounted<testing::SplitProvider>(ctx(), ctx(), testing::Bytes(text),
                                              std::vector<size_t>{block}),
          0);
      consumer.Scan(stack);
      EXPECT_TRUE(consumer.AtEnd());
    });
    if (error) return consumer.log + "error " + std::to_string(error->code);
    return consumer.log;
  }

  testing::TestEngine engine;
};

TEST_F(ContentTokenConsumerTest, OperatorsSeeTheirOperands) {
  RunInEngine(ctx(), [&] {
    EXPECT_EQ(Scan("q 0.5 g Q"), "[q][g r:32767][Q]");
    EXPECT_EQ(Scan("1 2/N[3]f*"), "[f* 1 2 /N [3]]");
    EXPECT_EQ(Scan("q 1 (str) <</A [1 2 R]>> g", 1), "[q][g 1 <737472> <</A [1 2 R]>>]");
    // A content stream that ends in the middle of an operand list simply ends.
    EXPECT_EQ(Scan("q 1 2"), "[q]");
  });
}

TEST_F(ContentTokenConsumerTest, UnknownTokensAreSkippedOnlyInsideCompatibilitySections) {
  RunInEngine(ctx(), [&] {
    // qQ is one unknown token.
    EXPECT_EQ(Scan("qQ"), "error 2");
    EXPECT_EQ(Scan("BX /A 1 foo EX 0 g"), "[g /A 1 0]");
    EXPECT_EQ(Scan("BX qQ(x) EX q"), "[q <78>]");
    // EX without BX leaves the depth below 0: unknown tokens stay errors.
    EXPECT_EQ(Scan("EX BX foo"), "error 2");
    EXPECT_EQ(Scan("foo"), "error 2");
    // Inside an array object syntax holds, compatibility or not.
    EXPECT_EQ(Scan("BX [foo] EX"), "error 2");
  });
}

TEST_F(ContentTokenConsumerTest, StrayBytesAreSkippedAndIdIsAnError) {
  RunInEngine(ctx(), [&] {
    EXPECT_EQ(Scan(") { } ] q"), "[q]");
    EXPECT_EQ(Scan("> q"), "[q]");
    EXPECT_EQ(Scan(">q Q"), "[Q]");
    EXPECT_EQ(Scan("ID"), "error 2");
  });
}

TEST_F(ContentTokenConsumerTest, AnInlineImageDictionaryEndsAtId) {
  RunInEngine(ctx(), [&] {
    EXPECT_EQ(Scan("BI /W 4 /H 2 /F /AHx ID q"), "[BI <</W 4 /H 2 /F /AHx>>][q]");
    // No stream keyword is looked for after an inline image's dictionary, and a ">>" in it
    // is skipped.
    EXPECT_EQ(Scan("BI /W 4 >> ID stream\n"), "[BI <</W 4>>]error 2");
    EXPECT_EQ(Scan("BI /W 4", 2), "error 2");
  });
}

TEST_F(ContentTokenConsumerTest, ResettingTheStreamSkipsDecodedBytes) {
  RunInEngine(ctx(), [&] {
    RecordingConsumer consumer(ctx(), kContentTrie.View());
    Arena arena(ctx(), 4096, 1024);
    ChunkedSequence<PdfValue> values(arena, 10);
    OperandStack stack(values, arena);
    consumer.ResetStream(MakeCounted<testing::SplitProvider>(ctx(), ctx(), testing::Bytes("q 1 g Q"),
                                                             std::vector<size_t>{2}),
                         2);
    EXPECT_EQ(consumer.OwnedStream()->Position(), 2u);
    consumer.Scan(stack);
    EXPECT_EQ(consumer.log, "[g 1][Q]");
  });
}

}  // namespace
}  // namespace scryva
