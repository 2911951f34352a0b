#include "pdf/filters/ascii85_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "tests/support/external_tools.h"
#include "tests/support/memory_provider.h"
#include "tests/support/provider_checks.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::Bytes;

class Ascii85FilterTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  ProviderHandle Make(std::vector<uint8_t> encoded, std::vector<size_t> blocks = {4096}) {
    ProviderHandle provider =
        testing::MakeMemoryProvider(ctx(), std::move(encoded), std::move(blocks));
    EXPECT_NO_ENGINE_ERROR(ctx(), CreateAscii85Filter(ctx(), provider));
    return provider;
  }
  std::vector<uint8_t> Decode(std::vector<uint8_t> encoded, std::vector<size_t> blocks = {4096}) {
    ProviderHandle provider = Make(std::move(encoded), std::move(blocks));
    std::vector<uint8_t> out;
    EXPECT_NO_ENGINE_ERROR(ctx(), out = testing::ReadAllBlocks(*provider));
    return out;
  }
  testing::TestEngine engine;
};

TEST_F(Ascii85FilterTest, DecodesGroupsAndEnds) {
  const struct {
    const char* encoded;
    std::vector<uint8_t> decoded;
  } cases[] = {
      {"z~>", {0, 0, 0, 0}},
      {"9jqo^~>", Bytes("Man ")},
      {"9jqo^Bla~>", Bytes("Man is")},            // a partial group of 3 digits: 2 bytes
      {"9j q\no\t^\r\f\b\x0B~>", Bytes("Man ")},  // BS to CR and space are skipped
      {"@:E^~>", Bytes("abc")},                  // 4 digits: 3 bytes
      {"/c~>", Bytes(".")},
      {"9jqo^/c~> trailing", Bytes("Man .")},
      {"9jqo^/", Bytes("Man ")},                  // no "~": a partial group is dropped
      {"9jqo^/~>", Bytes("Man ")},                // a group of one digit gives nothing
      {"s8W-!~>", {0xFF, 0xFF, 0xFF, 0xFF}},
      {"~>", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    for (size_t block : {1, 4096}) {
      SCOPED_TRACE(c.encoded);
      EXPECT_EQ(Decode(Bytes(c.encoded), {block}), c.decoded);
    }
  }
  // NUL ends the data as "~" does.
  EXPECT_EQ(Decode({'9', 'j', 'q', 'o', '^', 0, '9', 'j', 'q', 'o', '^'}), Bytes("Man "));
}

TEST_F(Ascii85FilterTest, MalformedGroupsAreCodeTwo) {
  for (const char* encoded : {"!!z~>", "uuuuu~>", "s8W-\"~>", "uuuu~>", "s8W.~>"}) {
    SCOPED_TRACE(encoded);
    ProviderHandle provider = Make(Bytes(encoded));
    EXPECT_RUNTIME_ERROR(ctx(), testing::ReadAllBlocks(*provider), kMalformed);
  }
}

TEST_F(Ascii85FilterTest, EndCharacterAtTheEndOfABlockEndsTheData) {
  // "~" is the last byte of its block: the filter reads one more block before it ends, and
  // nothing of that block comes out.
  ProviderHandle provider = Make(Bytes("9jqo^/c~>9jqo^"), {8, 100});
  EXPECT_NO_ENGINE_ERROR(ctx(), EXPECT_EQ(testing::ReadAllBlocks(*provider), Bytes("Man .")));
  EXPECT_NO_ENGINE_ERROR(ctx(), testing::ExpectExactRewind(*provider, Bytes("Man .")));
}

TEST_F(Ascii85FilterTest, RoundTripsThePythonEncoding) {
  if (!testing::ToolAvailable("python3")) GTEST_SKIP() << "python3 missing";
  // Every length from 0 to 39 (so every kind of partial last group), with runs of zero
  // bytes that the encoder writes as "z"; one python run encodes them all, one per line.
  std::mt19937 random(85);
  std::vector<std::vector<uint8_t>> inputs;
  std::vector<uint8_t> all;
  for (size_t length = 0; length < 40; ++length) {
    std::vector<uint8_t> data(length);
    for (auto& byte : data) byte = random() % 4 == 0 ? 0 : static_cast<uint8_t>(random());
    all.insert(all.end(), data.begin(), data.end());
    inputs.push_back(std::move(data));
  }
  auto lines = testing::RunWithInput(
      "python3 -c 'import sys,base64\n"
      "data = sys.stdin.buffer.read(); at = 0\n"
      "for n in range(40):\n"
      "  sys.stdout.buffer.write(base64.a85encode(data[at:at + n], adobe=False) + b\"~>\\n\")\n"
      "  at += n'",
      all);
  ASSERT_TRUE(lines.has_value());
  auto line = lines->begin();
  for (const auto& data : inputs) {
    auto end = std::find(line, lines->end(), '\n');
    ASSERT_NE(end, lines->end());
    const std::vector<uint8_t> encoded(line, end);
    line = end + 1;
    for (size_t block : {1, 4096}) {
      SCOPED_TRACE(::testing::Message() << "length " << data.size() << " block " << block);
      EXPECT_EQ(Decode(encoded, {block}), data);
    }
  }

  std::vector<uint8_t> large(50000);
  for (size_t i = 0; i < large.size(); ++i)
    large[i] = i % 1000 < 50 ? 0 : static_cast<uint8_t>(random());
  auto encoded = testing::RunWithInput(
      "python3 -c 'import sys,base64; sys.stdout.buffer.write("
      "base64.a85encode(sys.stdin.buffer.read(), wrapcol=75, adobe=False) + b\"~>\")'",
      large);
  ASSERT_TRUE(encoded.has_value());
  EXPECT_EQ(Decode(*encoded, {7}), large);
  ProviderHandle provider = Make(*encoded, {4096, 3});
  EXPECT_NO_ENGINE_ERROR(ctx(), testing::ExpectExactRewind(*provider, large));
}

}  // namespace
}  // namespace scryva
