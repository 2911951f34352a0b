#include "pdf/filters/ascii_hex_filter.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_provider.h"
#include "tests/support/provider_checks.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::Bytes;

class AsciiHexFilterTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  std::vector<uint8_t> Decode(std::vector<uint8_t> encoded, size_t block = 4096) {
    std::vector<uint8_t> out;
    EXPECT_NO_ENGINE_ERROR(ctx(), {
      ProviderHandle provider = testing::MakeMemoryProvider(ctx(), std::move(encoded), {block});
      CreateAsciiHexFilter(ctx(), provider);
      out = testing::ReadAllBlocks(*provider);
    });
    return out;
  }
  testing::TestEngine engine;
};

TEST_F(AsciiHexFilterTest, DecodesDigitPairsAndEndsWithoutErrors) {
  const struct {
    std::vector<uint8_t> encoded;
    std::vector<uint8_t> decoded;
  } cases[] = {
      {Bytes("4 1 4>"), {0x41, 0x40}},         // a dangling nibble takes a low nibble of 0
      {Bytes("414G42>"), {0x41, 0x40}},        // any other byte ends the data as ">" does
      {Bytes("aBcD>ff"), {0xAB, 0xCD}},        // nothing after ">"
      {Bytes("\t4\n1\f\r 4 2"), {0x41, 0x42}}, // white space; no ">" ends with the input
      {{'4', 0x00, '1', '>'}, {0x41}},         // NUL is white space
      {Bytes("7"), {0x70}},
      {Bytes(">"), {}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    for (size_t block : {1, 4096}) {
      SCOPED_TRACE(::testing::PrintToString(c.encoded));
      EXPECT_EQ(Decode(c.encoded, block), c.decoded);
    }
  }
}

TEST_F(AsciiHexFilterTest, RoundTripsEveryByteAcrossBlockBoundaries) {
  std::vector<uint8_t> data;
  std::string text;
  for (int i = 0; i < 12000; ++i) {
    const uint8_t byte = static_cast<uint8_t>(i * 131 + i / 256);
    data.push_back(byte);
    char pair[4];
    std::snprintf(pair, sizeof(pair), i % 2 ? "%02x" : "%02X", byte);
    text += pair;
    if (i % 37 == 0) text += "\r\n";
  }
  text += '>';
  const std::vector<uint8_t> encoded(text.begin(), text.end());
  for (size_t block : {1, 3, 4096}) EXPECT_EQ(Decode(encoded, block), data);
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    ProviderHandle provider = testing::MakeMemoryProvider(ctx(), encoded, {1001});
    CreateAsciiHexFilter(ctx(), provider);
    testing::ExpectExactRewind(*provider, data);
  });
}

TEST_F(AsciiHexFilterTest, RewindForgetsAPendingNibble) {
  // After reading "4" the filter waits for its low nibble; a rewind must not keep it.
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    ProviderHandle provider = testing::MakeMemoryProvider(ctx(), Bytes("414"), {3});
    CreateAsciiHexFilter(ctx(), provider);
    EXPECT_EQ(testing::ReadAllBlocks(*provider), (std::vector<uint8_t>{0x41, 0x40}));
    provider->Rewind();
    EXPECT_EQ(testing::ReadAllBlocks(*provider), (std::vector<uint8_t>{0x41, 0x40}));
  });
}

}  // namespace
}  // namespace scryva
