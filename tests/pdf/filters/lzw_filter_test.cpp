#include "pdf/filters/lzw_filter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "tests/support/external_tools.h"
#include "tests/support/memory_provider.h"
#include "tests/support/provider_checks.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::Bytes;

// Packs codes most significant bit first: (code, width) pairs.
std::vector<uint8_t> PackCodes(const std::vector<std::pair<int, int>>& codes) {
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  for (auto [code, width] : codes) {
    bits = bits << width | static_cast<uint32_t>(code);
    count += width;
    while (count >= 8) {
      out.push_back(static_cast<uint8_t>(bits >> (count - 8)));
      count -= 8;
    }
  }
  if (count > 0) out.push_back(static_cast<uint8_t>(bits << (8 - count)));
  return out;
}

std::vector<std::pair<int, int>> NineBits(std::initializer_list<int> codes) {
  std::vector<std::pair<int, int>> out;
  for (int code : codes) out.emplace_back(code, 9);
  return out;
}

// A plain LZW encoder: a clear code first; the code width grows once the next free code
// passes 2^width (counting one more with early change); a clear code follows when the table is full
// unless `clear_when_full` is false, in which case the full table is used as it is.
std::vector<uint8_t> EncodeLzw(const std::vector<uint8_t>& data, int early_change,
                               bool clear_when_full = true, bool end_code = true) {
  std::vector<std::pair<int, int>> codes;
  std::map<std::pair<int, uint8_t>, int> table;
  int next = 258;
  int width = 9;
  codes.emplace_back(256, width);
  auto add_entry = [&](int prefix, uint8_t byte) {
    if (next > 4095) return;
    table[{prefix, byte}] = next++;
    if (next + early_change > (1 << width) && width < 12) ++width;
  };
  int current = -1;
  for (uint8_t byte : data) {
    if (current < 0) {
      current = byte;
      continue;
    }
    auto found = table.find({current, byte});
    if (found != table.end()) {
      current = found->second;
      continue;
    }
    codes.emplace_back(current, width);
    add_entry(current, byte);
    current = byte;
    if (next > 4095 && clear_when_full) {
      codes.emplace_back(current, width);
      codes.emplace_back(256, width);
      table.clear();
      next = 258;
      width = 9;
      current = -1;
    }
  }
  if (current >= 0) {
    codes.emplace_back(current, width);
    // The decoder makes an entry for the last code too (its last byte never comes), and
    // reads the end code at the width that follows from it.
    if (next <= 4095 && ++next + early_change > (1 << width) && width < 12) ++width;
  }
  if (end_code) codes.emplace_back(257, width);
  return PackCodes(codes);
}

class LzwFilterTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  ProviderHandle Make(std::vector<uint8_t> encoded, int early_change = 1,
                      std::vector<size_t> blocks = {4096}) {
    ProviderHandle provider =
        testing::MakeMemoryProvider(ctx(), std::move(encoded), std::move(blocks));
    EXPECT_NO_ENGINE_ERROR(ctx(), CreateLzwFilter(ctx(), provider, {early_change}));
    return provider;
  }
  std::vector<uint8_t> Decode(std::vector<uint8_t> encoded, int early_change = 1,
                              std::vector<size_t> blocks = {4096}) {
    ProviderHandle provider = Make(std::move(encoded), early_change, std::move(blocks));
    std::vector<uint8_t> out;
    EXPECT_NO_ENGINE_ERROR(ctx(), out = testing::ReadAllBlocks(*provider));
    return out;
  }
  testing::TestEngine engine;
};

TEST_F(LzwFilterTest, DecodesShortCodeSequences) {
  const struct {
    std::vector<std::pair<int, int>> codes;
    std::vector<uint8_t> decoded;
  } cases[] = {
      {NineBits({256, 65, 66, 258, 257}), Bytes("ABAB")},
      {NineBits({256, 65, 258, 257}), Bytes("AAA")},  // a code used as soon as it is made
      {NineBits({65, 66, 258, 260, 257}), Bytes("ABABABA")},  // no clear code at the start
      {NineBits({256, 300, 65, 257}), {}},             // beyond the table: the end, no error
      {NineBits({256, 65, 66, 256, 258, 257}), Bytes("AB")},  // a clear code empties the table
      {NineBits({256, 65, 66}), Bytes("AB")},          // no end code: ends with the input
      {NineBits({256, 65, 257, 66}), Bytes("A")},      // nothing after the end code
      {{{256, 9}, {65, 9}, {66, 9}, {1, 4}}, Bytes("AB")},  // an incomplete last code
      {{}, {}},
  };
  for (const auto& c : cases) {
    for (size_t block : {1, 4096}) {
      SCOPED_TRACE(::testing::PrintToString(c.codes));
      EXPECT_EQ(Decode(PackCodes(c.codes), 1, {block}), c.decoded);
    }
  }
}

TEST_F(LzwFilterTest, CodesWidenAfterTheRightEntry) {
  // 253 distinct pairs make entries 258 to 510 (with the code before them: 254 codes). With
  // early change the code that makes entry 511 is the last of 9 bits; without, the one that
  // makes entry 512.
  for (int early_change : {0, 1}) {
    SCOPED_TRACE(early_change);
    std::vector<std::pair<int, int>> codes = {{256, 9}};
    std::vector<uint8_t> expected;
    const int nine_bit_codes = early_change ? 254 : 255;
    for (int i = 0; i < nine_bit_codes; ++i) {
      codes.emplace_back(i, 9);
      expected.push_back(static_cast<uint8_t>(i));
    }
    codes.emplace_back('x', 10);
    codes.emplace_back(257, 10);
    expected.push_back('x');
    EXPECT_EQ(Decode(PackCodes(codes), early_change), expected);
  }
}

TEST_F(LzwFilterTest, RoundTripsAnEncoderWithBothWidthRules) {
  std::mt19937 random(12);
  std::vector<uint8_t> text;
  const std::string words[] = {"stream ", "endobj ", "BT ", "Tj ", "0 0 1 rg ", "q ", "Q\n"};
  while (text.size() < 60000) {
    if (random() % 10 == 0) {
      text.push_back(static_cast<uint8_t>(random()));
    } else {
      const std::string& word = words[random() % 7];
      text.insert(text.end(), word.begin(), word.end());
    }
  }
  std::vector<uint8_t> zeros(100000, 0);  // strings far longer than one block's room
  for (int early_change : {0, 1}) {
    for (const std::vector<uint8_t>* data : {&text, &zeros}) {
      const std::vector<uint8_t> encoded = EncodeLzw(*data, early_change);
      for (size_t block : {1, 4096}) {
        SCOPED_TRACE(::testing::Message() << "early change " << early_change << " block "
                                          << block << " size " << data->size());
        EXPECT_TRUE(Decode(encoded, early_change, {block}) == *data);
      }
    }
  }
  // The setting matters: data encoded without early change does not decode with it.
  EXPECT_FALSE(Decode(EncodeLzw(text, 0), 1) == text);
}

TEST_F(LzwFilterTest, AFullTableIsUsedAsItIsUntilAClearCode) {
  std::mt19937 random(3);
  std::vector<uint8_t> data(80000);
  for (auto& byte : data) byte = static_cast<uint8_t>('a' + random() % 6);
  for (int early_change : {0, 1}) {
    SCOPED_TRACE(early_change);
    EXPECT_TRUE(Decode(EncodeLzw(data, early_change, false), early_change) == data);
    EXPECT_TRUE(Decode(EncodeLzw(data, early_change, false, false), early_change) == data);
  }
}

TEST_F(LzwFilterTest, PredictorFollowsWhenAskedFor) {
  // Rows of three bytes, each a PNG Up row (tag 2): LZW data takes predictors as Flate does.
  const std::vector<uint8_t> rows = {2, 1, 2, 3, 2, 1, 1, 1};
  ProviderHandle provider = testing::MakeMemoryProvider(ctx(), EncodeLzw(rows, 1));
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    CreateLzwFilter(ctx(), provider, {}, {12, 3, 8, 1});
    EXPECT_EQ(testing::ReadAllBlocks(*provider), (std::vector<uint8_t>{1, 2, 3, 2, 3, 4}));
  });
}

// A little-endian, one-strip, 8-bit grey TIFF file around `pixels`.
std::vector<uint8_t> MakeTiff(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> file = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  const struct { uint16_t tag, type; uint32_t value; } entries[] = {
      {256, 4, width}, {257, 4, height}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1},
      {273, 4, 8 + 2 + 9 * 12 + 4}, {277, 3, 1}, {278, 4, height}, {279, 4, width * height}};
  put(9, 2);
  for (const auto& entry : entries) {
    put(entry.tag, 2);
    put(entry.type, 2);
    put(1, 4);
    put(entry.value, 4);
  }
  put(0, 4);
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

// The bytes of the only strip of a little-endian TIFF file; empty when there are more.
std::vector<uint8_t> OnlyStrip(const std::vector<uint8_t>& file) {
  auto get = [&](size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | file.at(at + static_cast<size_t>(i));
    return value;
  };
  const uint32_t directory = get(4, 4);
  uint32_t offset = 0, length = 0;
  for (uint32_t i = 0, count = get(directory, 2); i < count; ++i) {
    const size_t entry = directory + 2 + 12 * i;
    if (get(entry + 4, 4) != 1) continue;
    const uint32_t value = get(entry + 2, 2) == 3 ? get(entry + 8, 2) : get(entry + 8, 4);
    if (get(entry, 2) == 273) offset = value;
    if (get(entry, 2) == 279) length = value;
  }
  if (length == 0) return {};
  return std::vector<uint8_t>(file.begin() + offset, file.begin() + offset + length);
}

TEST_F(LzwFilterTest, DecodesWhatLibtiffWrites) {
  // TIFF's LZW is this format with early change; its horizontal predictor is predictor 2.
  if (!testing::ToolAvailable("tiffcp")) GTEST_SKIP() << "tiffcp (libtiff-tools) missing";
  const uint32_t width = 500, height = 400;
  std::vector<uint8_t> pixels;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x)
      pixels.push_back(static_cast<uint8_t>((x / 7 * 13 + y / 5 * 29 + (x / 50) * (y / 40)) % 256));
  }
  testing::ScratchDirectory scratch;
  const std::string in = scratch.File("in.tif");
  const std::string out = scratch.File("out.tif");
  const std::vector<uint8_t> tiff = MakeTiff(width, height, pixels);
  std::ofstream(in, std::ios::binary)
      .write(reinterpret_cast<const char*>(tiff.data()), static_cast<std::streamsize>(tiff.size()));
  for (int predictor : {1, 2}) {
    SCOPED_TRACE(predictor);
    const std::string command = "tiffcp -c lzw:" + std::to_string(predictor) + " -r " +
                                std::to_string(height) + " " + testing::ShellQuote(in) + " " +
                                testing::ShellQuote(out);
    ASSERT_EQ(testing::RunCommand(command).exit_code, 0);
    const std::string written = testing::ReadFileBytes(out);
    const std::vector<uint8_t> strip = OnlyStrip(std::vector<uint8_t>(written.begin(), written.end()));
    ASSERT_FALSE(strip.empty());
    ASSERT_LT(strip.size(), pixels.size());
    ProviderHandle provider = testing::MakeMemoryProvider(ctx(), strip, {777});
    EXPECT_NO_ENGINE_ERROR(ctx(), {
      CreateLzwFilter(ctx(), provider, {1}, {predictor, static_cast<int32_t>(width), 8, 1});
      EXPECT_TRUE(testing::ReadAllBlocks(*provider) == pixels);
    });
  }
}

TEST_F(LzwFilterTest, RewindIsExact) {
  std::vector<uint8_t> data(30000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * i) % 7 + i / 500);
  ProviderHandle provider = Make(EncodeLzw(data, 1), 1, {100, 1, 4096});
  EXPECT_NO_ENGINE_ERROR(ctx(), testing::ExpectExactRewind(*provider, data));
}

}  // namespace
}  // namespace scryva
