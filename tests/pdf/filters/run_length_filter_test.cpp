#include "pdf/filters/run_length_filter.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/memory_provider.h"
#include "tests/support/provider_checks.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::Bytes;

// A straightforward encoder: repeats of two or more bytes become repeat runs, the rest
// literal runs, each at most 128 bytes; then the end byte.
std::vector<uint8_t> EncodeRunLength(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < data.size()) {
    size_t run = 1;
    while (i + run < data.size() && run < 128 && data[i + run] == data[i]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<uint8_t>(257 - run));
      out.push_back(data[i]);
      i += run;
      continue;
    }
    size_t literal = 1;
    while (i + literal < data.size() && literal < 128 &&
           !(i + literal + 1 < data.size() && data[i + literal] == data[i + literal + 1]))
      ++literal;
    out.push_back(static_cast<uint8_t>(literal - 1));
    out.insert(out.end(), data.begin() + static_cast<ptrdiff_t>(i),
               data.begin() + static_cast<ptrdiff_t>(i + literal));
    i += literal;
  }
  out.push_back(128);
  return out;
}

class RunLengthFilterTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  std::vector<uint8_t> Decode(std::vector<uint8_t> encoded, std::vector<size_t> blocks = {4096}) {
    std::vector<uint8_t> out;
    EXPECT_NO_ENGINE_ERROR(ctx(), {
      ProviderHandle provider =
          testing::MakeMemoryProvider(ctx(), std::move(encoded), std::move(blocks));
      CreateRunLengthFilter(ctx(), provider);
      out = testing::ReadAllBlocks(*provider);
    });
    return out;
  }
  testing::TestEngine engine;
};

TEST_F(RunLengthFilterTest, DecodesRunsAndStopsWhereTheDataStops) {
  const struct {
    std::vector<uint8_t> encoded;
    std::vector<uint8_t> decoded;
  } cases[] = {
      {{0xFE, 0x41, 0x80}, std::vector<uint8_t>(3, 0x41)},
      {{0x81, 0x41, 0x80}, std::vector<uint8_t>(128, 0x41)},
      {{0x02, 0x61, 0x62, 0x63, 0x80}, Bytes("abc")},
      {{0x00, 0x61, 0x80, 0x00, 0x62}, Bytes("a")},  // nothing after the end byte
      {{0x01, 0x61, 0x62, 0xFF, 0x63}, Bytes("abcc")},    // no end byte: ends with the input
      {{0x05, 0x61, 0x62}, Bytes("ab")},              // a literal run cut short
      {{0x00, 0x61, 0xF0}, Bytes("a")},               // a repeat run without its byte
      {{0x80}, {}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    for (size_t block : {1, 4096}) {
      SCOPED_TRACE(::testing::PrintToString(c.encoded));
      EXPECT_EQ(Decode(c.encoded, {block}), c.decoded);
    }
  }
}

TEST_F(RunLengthFilterTest, RepeatCountIsTwoFiftySevenMinusTheLengthByte) {
  // 0x81 gives the longest repeat (128), 0xFF the shortest (2); 0xFE gives 3, not 255.
  EXPECT_EQ(Decode({0xFF, 0x41, 0x80}), std::vector<uint8_t>(2, 0x41));
  EXPECT_EQ(Decode({0xFE, 0x41, 0x80}), std::vector<uint8_t>(3, 0x41));
  EXPECT_EQ(Decode({0x81, 0x41, 0x7F}).size(), 128u);
}

TEST_F(RunLengthFilterTest, RoundTripsAcrossBlockBoundaries) {
  std::mt19937 random(7);
  std::vector<uint8_t> data;
  while (data.size() < 20000) {
    const uint8_t value = static_cast<uint8_t>(random());
    const size_t repeat = random() % 3 == 0 ? 1 + random() % 300 : 1;
    data.insert(data.end(), repeat, value);
  }
  const std::vector<uint8_t> encoded = EncodeRunLength(data);
  for (size_t block : {1, 2, 129, 4096}) {
    SCOPED_TRACE(block);
    EXPECT_EQ(Decode(encoded, {block}), data);
  }
}

TEST_F(RunLengthFilterTest, RewindIsExact) {
  std::vector<uint8_t> data(9000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i / 97 + (i % 5 == 0));
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    ProviderHandle provider = testing::MakeMemoryProvider(ctx(), EncodeRunLength(data), {100});
    CreateRunLengthFilter(ctx(), provider);
    testing::ExpectExactRewind(*provider, data);
  });
}

}  // namespace
}  // namespace scryva
