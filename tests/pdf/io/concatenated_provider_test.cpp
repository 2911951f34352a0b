#include "pdf/io/concatenated_provider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/pdf/io/split_provider.h"
#include "tests/pdf/objects/object_table.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RunInEngine;

// Stands in for the document: a "stream" is a string object, and its data are the string's
// bytes, handed out in blocks of two.
class StringStreamOpener final : public StreamOpener {
 public:
  explicit StringStreamOpener(EngineContext& ctx) : ctx_(ctx) {}
  ProviderHandle OpenStreamData(const PdfObject& stream, bool abbreviations) override {
    ++opened;
    last_abbreviations = abbreviations;
    const std::string_view bytes = stream.StringBytes();
    auto provider = MakeCounted<testing::SplitProvider>(ctx_, ctx_, testing::Bytes(bytes),
                                                        std::vector<size_t>{2});
    provider->lazy_end = lazy_end;
    return provider;
  }
  int opened = 0;
  bool lazy_end = false;
  bool last_abbreviations = false;

 private:
  EngineContext& ctx_;
};

std::string ReadAll(BlockProvider& provider) {
  std::string text;
  for (;;) {
    BlockHandle block = provider.NextBlock();
    if (block->Length() == 0) break;
    text.append(reinterpret_cast<const char*>(block->Data()), block->Length());
  }
  EXPECT_TRUE(provider.IsAtEnd());
  EXPECT_EQ(provider.NextBlock()->Length(), 0u);
  return text;
}

class ConcatenatedProviderTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  std::string Concatenate(std::vector<const char*> streams, bool separator) {
    ConcatenatedProvider provider(ctx(), opener, separator);
    for (const char* text : streams) provider.AddStream(table.Parse(ctx(), text), true);
    std::string first = ReadAll(provider);
    provider.Rewind();
    EXPECT_EQ(ReadAll(provider), first);
    return first;
  }

  testing::TestEngine engine;
  testing::ObjectTable table;
  StringStreamOpener opener{engine.Context()};
};

TEST_F(ConcatenatedProviderTest, StreamsFollowOneAnotherWithOneSpaceBetween) {
  RunInEngine(ctx(), [&] {
    EXPECT_EQ(Concatenate({"(q)", "(Q)"}, true), "q Q");
    EXPECT_EQ(Concatenate({"(q)", "(Q)"}, false), "qQ");
    // An empty stream in the middle still brings its two separators.
    EXPECT_EQ(Concatenate({"(abc)", "()", "(def)"}, true), "abc  def");
    EXPECT_EQ(Concatenate({"(0 0 m)", "(10 10 l)", "(S)"}, true), "0 0 m 10 10 l S");
    EXPECT_EQ(Concatenate({"(only)"}, true), "only");
    EXPECT_EQ(Concatenate({}, true), "");
    EXPECT_TRUE(opener.last_abbreviations);
  });
}

// A stream whose provider learns of its end only from an empty block still passes on to the
// next stream: the empty block is no end of the whole.
TEST_F(ConcatenatedProviderTest, AnEmptyBlockEndsOnlyTheCurrentStream) {
  opener.lazy_end = true;
  RunInEngine(ctx(), [&] {
    EXPECT_EQ(Concatenate({"(q)", "(Q)"}, true), "q Q");
    EXPECT_EQ(Concatenate({"(abc)", "()", "(def)"}, false), "abcdef");
  });
}

TEST_F(ConcatenatedProviderTest, StreamsAreOpenedWhenReached) {
  RunInEngine(ctx(), [&] {
    ConcatenatedProvider provider(ctx(), opener, true);
    EXPECT_TRUE(provider.IsAtEnd());
    provider.AddStream(table.Parse(ctx(), "(ab)"), false);
    provider.AddStream(table.Parse(ctx(), "(cd)"), false);
    EXPECT_FALSE(provider.IsAtEnd());
    EXPECT_EQ(opener.opened, 0);
    EXPECT_EQ(provider.NextBlock()->Length(), 2u);
    EXPECT_EQ(opener.opened, 1);
    EXPECT_EQ(provider.NextBlock()->Length(), 1u);  // the separator
    EXPECT_EQ(opener.opened, 1);
    EXPECT_EQ(provider.NextBlock()->Length(), 2u);
    EXPECT_EQ(opener.opened, 2);
    EXPECT_TRUE(provider.IsAtEnd());
    EXPECT_GT(provider.MemorySize(), sizeof(ConcatenatedProvider));
  });
}

}  // namespace
}  // namespace scryva
