#include "pdf/io/input_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pdf/io/bit_input.h"
#include "pdf/io/data_source_stream.h"
#include "pdf/io/decoded_stream.h"
#include "pdf/io/file_data_source.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/io/search_forward.h"
#include "tests/pdf/io/split_provider.h"
#include "tests/support/engine_scope.h"
#include "tests/support/temp_file.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::Bytes;
using testing::RunInEngine;
using testing::SplitProvider;

class InputStreamTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  // A stream over `text` in blocks of `sizes` (a fresh copy per block).
  DecodedStream Over(std::string_view text, std::vector<size_t> sizes = {4096}) {
    return DecodedStream(MakeCounted<SplitProvider>(ctx(), ctx(), Bytes(text), std::move(sizes)));
  }

  testing::TestEngine engine;
};

std::string AsText(ByteSpan span) {
  return std::string(reinterpret_cast<const char*>(span.data), span.size);
}

// A peek across a page boundary of the file is made contiguous; reading on continues with
// the rest of the second page.
TEST_F(InputStreamTest, APeekAcrossAPageBoundaryIsContiguous) {
  std::string bytes(8192, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  testing::TempFile file("peek_pages", bytes);
  RunInEngine(ctx(), [&] {
    DataSourceStream stream(MakeCounted<FileDataSource>(ctx(), ctx(), file.Utf16Path()), 4090);
    const ByteSpan span = stream.Peek(10);
    ASSERT_GE(span.size, 10u);
    EXPECT_EQ(AsText({span.data, 10}), bytes.substr(4090, 10));
    stream.Advance(10);
    EXPECT_EQ(stream.Position(), 4100u);
    std::string rest;
    while (stream.EnsureData(false)) rest.push_back(static_cast<char>(stream.ReadByte()));
    EXPECT_EQ(rest, bytes.substr(4100));
  });
}

// Every operation, over every way of cutting the data into blocks, sees the bytes of the
// data at its position: a random walk of peeks, scans and skips checked against the text.
TEST_F(InputStreamTest, RandomOperationsOverRandomBlocksSeeTheRightBytes) {
  std::mt19937 random(12345);
  // Looks behind the cursor, apart from the walk's own draws so that the walk stays as it is.
  std::mt19937 back_random(678);
  size_t bytes_seen_behind = 0;
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    const int kind = static_cast<int>(random() % 10);
    text.push_back(kind < 2 ? ' ' : kind < 3 ? '/' : static_cast<char>('a' + random() % 26));
  }
  for (int round = 0; round < 200; ++round) {
    std::vector<size_t> sizes;
    for (int i = 0; i < 5; ++i) sizes.push_back(1 + random() % (round % 4 == 0 ? 3 : 60));
    RunInEngine(ctx(), [&] {
      DecodedStream stream = Over(text, sizes);
      size_t at = 0;
      while (at < text.size()) {
        ASSERT_EQ(stream.Position(), at);
        switch (random() % 5) {
          case 0: {
            const size_t n = 1 + random() % 80;
            const ByteSpan span = stream.Peek(n);
            const size_t expect = std::min(n, text.size() - at);
            ASSERT_GE(span.size, expect);
            ASSERT_LE(span.size, text.size() - at);
            ASSERT_EQ(AsText(span), text.substr(at, span.size));
            const size_t step = random() % (span.size + 1);
            stream.Advance(step);
            at += step;
            break;
          }
          case 1: {
            const size_t skip = random() % 4;
            const ByteSpan span = stream.PeekUntil(skip, kCharacterClasses, kClassTokenEnd);
            size_t end = std::min(at + skip, text.size());
            while (end < text.size() && text[end] != ' ' && text[end] != '/') ++end;
            ASSERT_EQ(AsText(span), text.substr(at, end - at));
            stream.Advance(span.size);
            at += span.size;
            break;
          }
          case 2: {
            const bool found = stream.SkipUntilClass(kCharacterClasses, kClassDelimiter);
            const size_t slash = text.find('/', at);
            at = slash == std::string::npos ? text.size() : slash;
            ASSERT_EQ(found, slash != std::string::npos);
            break;
          }
          case 3: {
            ASSERT_EQ(stream.ReadByte(), static_cast<uint8_t>(text[at]));
            ++at;
            break;
          }
          default: {
            // Advancing past the window: the next read goes through to the position.
            const size_t step = std::min<size_t>(random() % 200, text.size() - at);
            stream.Advance(step);
            at += step;
            break;
          }
        }
        // What the window still holds behind the cursor is what was just read.
        const size_t back = back_random() % 40;
        const ByteSpan behind = stream.Behind(back);
        if (behind.size != 0) {
          ASSERT_EQ(behind.size, back);
          ASSERT_LE(back, at);
          ASSERT_EQ(AsText(behind), text.substr(at - back, back));
          bytes_seen_behind += back;
        }
      }
      EXPECT_FALSE(stream.EnsureData(false));
    });
  }
  EXPECT_GT(bytes_seen_behind, 10'000u);
}

TEST_F(InputStreamTest, ReadsAtTheEndAreCode2AndQuietOperationsReturn) {
  RunInEngine(ctx(), [&] {
    DecodedStream stream = Over("ab", {1});
    EXPECT_EQ(stream.ReadUInt16BE(), 0x6162);
    EXPECT_RUNTIME_ERROR(ctx(), stream.ReadByte(), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), stream.ReadExact(1), kMalformed);
    EXPECT_RUNTIME_ERROR(ctx(), stream.ExpectKeyword("x"), kMalformed);
    EXPECT_EQ(stream.Peek(4).size, 0u);
    EXPECT_FALSE(stream.SkipWhileClass(kCharacterClasses, kClassWhitespace));
    stream.SkipWhitespaceAndComments();
    stream.SkipLine();
    EXPECT_EQ(stream.Position(), 2u);
  });
}

TEST_F(InputStreamTest, ExpectKeywordConsumesOnlyAMatch) {
  RunInEngine(ctx(), [&] {
    DecodedStream stream = Over("xref\nabc", {2});
    EXPECT_NO_ENGINE_ERROR(ctx(), stream.ExpectKeyword("xref"));
    EXPECT_EQ(stream.Position(), 4u);
    EXPECT_RUNTIME_ERROR(ctx(), stream.ExpectKeyword("\nabd"), kMalformed);
    // A keyword cut short by the end of the data.
    DecodedStream shorter = Over("tra");
    EXPECT_RUNTIME_ERROR(ctx(), shorter.ExpectKeyword("trailer"), kMalformed);
  });
}

struct LineCase {
  const char* text;
  char stop;  // the byte the cursor stands on afterwards; 0 at the end
  uint64_t position;
};

class SkipLineTest : public InputStreamTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(SkipLineTest, SkipsPastTheEndOfTheLine) {
  RunInEngine(ctx(), [&] {
    DecodedStream stream = Over(GetParam().text, {1});
    stream.SkipLine();
    EXPECT_EQ(stream.Position(), GetParam().position);
    if (GetParam().stop != 0) {
      ASSERT_TRUE(stream.EnsureData(false));
      EXPECT_EQ(stream.CurrentByte(), static_cast<uint8_t>(GetParam().stop));
    } else {
      EXPECT_FALSE(stream.EnsureData(false));
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Lines, SkipLineTest,
                         ::testing::Values(LineCase{"abc\rx", 'x', 4}, LineCase{"abc\r\nx", 'x', 5},
                                           LineCase{"abc\nx", 'x', 4}, LineCase{"abc\n\rx", '\r', 4},
                                           LineCase{"abc\r", 0, 4}, LineCase{"abc", 0, 3},
                                           LineCase{"\r\n\n", '\n', 2}));

TEST_F(InputStreamTest, SkipsWhiteSpaceAndComments) {
  RunInEngine(ctx(), [&] {
    static const char text[] = " \t% a comment\r\n%another\n \x0c\x00" "1";
    DecodedStream stream = Over(std::string_view(text, sizeof text - 1), {3});
    stream.SkipWhitespaceAndComments();
    ASSERT_TRUE(stream.EnsureData(false));
    EXPECT_EQ(stream.CurrentByte(), '1');
    DecodedStream comment_at_end = Over("  % no end of line");
    comment_at_end.SkipWhitespaceAndComments();
    EXPECT_FALSE(comment_at_end.EnsureData(false));
  });
}

TEST_F(InputStreamTest, ReadsBigEndianFieldsOfGivenWidths) {
  RunInEngine(ctx(), [&] {
    DecodedStream stream = Over("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c", {5});
    const uint8_t widths[] = {1, 0, 3, 8};
    uint64_t fields[4] = {9, 9, 9, 9};
    stream.ReadFields(fields, widths, 4);
    EXPECT_EQ(fields[0], 0x01u);
    EXPECT_EQ(fields[1], 0u);
    EXPECT_EQ(fields[2], 0x020304u);
    EXPECT_EQ(fields[3], 0x05060708090a0b0cu);
    EXPECT_RUNTIME_ERROR(ctx(), stream.ReadFields(fields, widths, 1), kMalformed);
    const uint8_t too_wide[] = {9};
    EXPECT_RUNTIME_ERROR(ctx(), stream.ReadFields(fields, too_wide, 1), kOutOfRange);
  });
}

TEST_F(InputStreamTest, BitsAreReadMostSignificantFirst) {
  RunInEngine(ctx(), [&] {
    DecodedStream stream = Over("\xA5\xFF\x80", {1});
    BitInput bits(stream);
    EXPECT_EQ(bits.ReadBits(3), 5u);
    EXPECT_EQ(bits.ReadBits(3), 1u);
    // The last two bits of 0xA5 and the first of 0xFF.
    EXPECT_EQ(bits.ReadBits(3), 3u);
    EXPECT_EQ(bits.ReadBits(0), 0u);
    bits.AlignToByte();
    EXPECT_EQ(stream.Position(), 2u);
    EXPECT_EQ(bits.ReadBits(1), 1u);
    EXPECT_RUNTIME_ERROR(ctx(), bits.ReadBits(8), kMalformed);
  });
}

TEST_F(InputStreamTest, ThirtyTwoBitsAtOnce) {
  RunInEngine(ctx(), [&] {
    DecodedStream stream = Over("\xF0\xDE\xAD\xBE\xEF", {2});
    BitInput bits(stream);
    EXPECT_EQ(bits.ReadBits(4), 0xFu);
    EXPECT_EQ(bits.ReadBits(32), 0x0DEADBEEu);
    EXPECT_EQ(bits.ReadBits(4), 0xFu);
  });
}

struct SearchCase {
  const char* text;
  uint64_t limit;
  bool found;
  uint64_t position;  // afterwards
};

class SearchForwardTest : public InputStreamTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchForwardTest, FindsTheTextOnlyWithinTheLimit) {
  RunInEngine(ctx(), [&] {
    DecodedStream stream = Over(GetParam().text, {4});
    EXPECT_EQ(SearchForwardInStream("startxref", stream, GetParam().limit), GetParam().found);
    EXPECT_EQ(stream.Position(), GetParam().position);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Searches, SearchForwardTest,
    ::testing::Values(SearchCase{"startxref\n123", 9, true, 9},
                      SearchCase{"startxref\n123", 8, false, 0},
                      SearchCase{" startxref", 9, false, 1},
                      SearchCase{" startxref", 10, true, 10},
                      SearchCase{"xx startxrefstartxref", 100, true, 12},
                      SearchCase{"startxre", 100, false, 0},
                      SearchCase{"", 100, false, 0}));

TEST_F(InputStreamTest, AnEmptyTextMatchesAtOnce) {
  RunInEngine(ctx(), [&] {
    DecodedStream stream = Over("abc");
    EXPECT_TRUE(SearchForwardInStream("", stream, 0));
    EXPECT_EQ(stream.Position(), 0u);
  });
}

// Skipped data is never read from a data source: only the next block's offset moves.
TEST_F(InputStreamTest, ADataSourceStreamSkipsWithoutReadingAndSeeks) {
  RunInEngine(ctx(), [&] {
    std::string text(1000, 'x');
    text[0] = 'a';
    text[900] = 'b';
    text[10] = 'c';
    auto source = MakeCounted<testing::SmallBlockSource>(ctx(), ctx(), Bytes(text), 100);
    DataSourceStream stream(source, 0);
    EXPECT_EQ(stream.ReadByte(), 'a');
    stream.Advance(899);
    EXPECT_EQ(stream.ReadByte(), 'b');
    EXPECT_EQ(source->requests, 2);
    stream.Seek(10);
    EXPECT_EQ(stream.ReadByte(), 'c');
    EXPECT_EQ(stream.Position(), 11u);
    stream.Seek(1000);
    EXPECT_FALSE(stream.EnsureData(false));
    // After the end has been seen, a seek back reads again.
    stream.Seek(0);
    EXPECT_EQ(stream.ReadByte(), 'a');
    // An absurd skip ends the data; it never wraps the position back into the window.
    stream.Advance(UINT64_MAX);
    EXPECT_EQ(stream.Position(), UINT64_MAX);
    EXPECT_FALSE(stream.EnsureData(false));
  });
}

// A decoded stream whose provider failed lets go of its window; the provider is rewound on
// the next fetch and reading goes through to the position, so the bytes read afterwards are
// the bytes at that position, not the provider's first bytes again.
TEST_F(InputStreamTest, ADecodedStreamRecoversFromAFailedFetchAtTheRightPosition) {
  RunInEngine(ctx(), [&] {
    auto* provider = NewAccounted<SplitProvider>(ctx(), ctx(), Bytes("0123456789abcdef"),
                                                 std::vector<size_t>{4});
    DecodedStream stream{ProviderHandle(ctx(), provider)};
    stream.Advance(6);
    EXPECT_EQ(stream.ReadByte(), '6');
    provider->FailAtFetch(provider->fetches + 1, ErrorRecord{"test", 5, 0});
    stream.Advance(1);  // to '8', in the next block
    EXPECT_ENGINE_ERROR(ctx(), stream.EnsureData(true), "test", 5);
    EXPECT_EQ(stream.ReadByte(), '8');
    EXPECT_EQ(provider->rewinds, 1);
    EXPECT_EQ(stream.ReadByte(), '9');
  });
}

// A source that fails while a peek gathers bytes from several blocks leaves the stream
// able to go on: the same peek afterwards gives the right bytes.
TEST_F(InputStreamTest, AFetchFailingInTheMiddleOfAPeekLeavesAConsistentStream) {
  RunInEngine(ctx(), [&] {
    std::string text;
    for (int i = 0; i < 400; ++i) text.push_back(static_cast<char>('A' + i % 26));
    for (int failing = 2; failing <= 6; ++failing) {
      auto source = MakeCounted<testing::SmallBlockSource>(ctx(), ctx(), Bytes(text), 16);
      DataSourceStream stream(source, 5);
      EXPECT_EQ(stream.ReadByte(), static_cast<uint8_t>(text[5]));
      source->fail_at_request = failing;
      EXPECT_RUNTIME_ERROR(ctx(), stream.Peek(100), kOutOfRange);
      const ByteSpan span = stream.Peek(100);
      ASSERT_GE(span.size, 100u);
      EXPECT_EQ(AsText({span.data, 100}), text.substr(6, 100));
      stream.Advance(150);
      EXPECT_EQ(stream.ReadByte(), static_cast<uint8_t>(text[156]));
    }
  });
}

TEST_F(InputStreamTest, OwnBufferGrowsForLongTokensAcrossManyBlocks) {
  RunInEngine(ctx(), [&] {
    std::string token(5000, 'n');
    DecodedStream stream = Over("/" + token + " end", {7, 1, 300});
    const ByteSpan span = stream.PeekUntil(1, kCharacterClasses, kClassTokenEnd);
    ASSERT_EQ(span.size, 5001u);
    EXPECT_EQ(AsText(span), "/" + token);
    stream.Advance(span.size);
    stream.SkipWhileClass(kCharacterClasses, kClassWhitespace);
    EXPECT_EQ(AsText(stream.Peek(3)).substr(0, 3), "end");
  });
}

}  // namespace
}  // namespace scryva
