#include "pdf/filters/predictor_filter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "pdf/filters/flate_filter.h"
#include "tests/support/external_tools.h"
#include "tests/support/memory_provider.h"
#include "tests/support/provider_checks.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

// The encoders, written from the PNG and TIFF descriptions of the predictors.
int PngPaeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

// Rows of `row_bytes` each; row r gets the type tags[r % tags.size()].
std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& data, size_t row_bytes, size_t bpp,
                               const std::vector<int>& tags) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> above(row_bytes, 0);
  for (size_t start = 0, r = 0; start < data.size(); start += row_bytes, ++r) {
    const int tag = tags[r % tags.size()];
    out.push_back(static_cast<uint8_t>(tag));
    for (size_t i = 0; i < row_bytes && start + i < data.size(); ++i) {
      const int x = data[start + i];
      const int a = i >= bpp ? data[start + i - bpp] : 0;
      const int b = above[i];
      const int c = i >= bpp ? above[i - bpp] : 0;
      const int predicted = tag == 0 ? 0 : tag == 1 ? a : tag == 2 ? b : tag == 3 ? (a + b) / 2
                                                                                  : PngPaeth(a, b, c);
      out.push_back(static_cast<uint8_t>(x - predicted));
    }
    for (size_t i = 0; i < row_bytes && start + i < data.size(); ++i) above[i] = data[start + i];
  }
  return out;
}

// Horizontal differencing of 1-, 2-, 4-bit samples packed from the high bit, reset at each
// row (padding bits included, as writers difference them).
std::vector<uint8_t> EncodeSmallTiff(const std::vector<uint8_t>& data, size_t row_bytes,
                                     int colors, int bits) {
  std::vector<uint8_t> out(data.size());
  const int per_byte = 8 / bits;
  const int range = (1 << bits) - 1;
  for (size_t start = 0; start < data.size(); start += row_bytes) {
    int last[4] = {};
    for (size_t i = start; i < std::min(data.size(), start + row_bytes); ++i) {
      for (int j = 0; j < per_byte; ++j) {
        const int shift = 8 - bits * (j + 1);
        const size_t sample = (i - start) * per_byte + j;
        const int now = data[i] >> shift & range;
        int& left = last[sample % static_cast<size_t>(colors)];
        out[i] = static_cast<uint8_t>(out[i] | ((now - left) & range) << shift);
        left = now;
      }
    }
  }
  return out;
}

// Horizontal differencing of 8- or 16-bit samples, reset at each row.
std::vector<uint8_t> EncodeTiff(const std::vector<uint8_t>& data, size_t row_bytes, int colors,
                                int bits) {
  if (bits < 8) return EncodeSmallTiff(data, row_bytes, colors, bits);
  std::vector<uint8_t> out(data);
  const size_t sample = bits / 8;
  const size_t pixel = sample * static_cast<size_t>(colors);
  for (size_t start = 0; start < data.size(); start += row_bytes) {
    const size_t end = std::min(data.size(), start + row_bytes);
    for (size_t i = start + pixel; i + sample <= end; i += sample) {
      if (sample == 1) {
        out[i] = static_cast<uint8_t>(data[i] - data[i - pixel]);
      } else {
        const int now = data[i] << 8 | data[i + 1];
        const int left = data[i - pixel] << 8 | data[i - pixel + 1];
        const int difference = (now - left) & 0xFFFF;
        out[i] = static_cast<uint8_t>(difference >> 8);
        out[i + 1] = static_cast<uint8_t>(difference);
      }
    }
  }
  return out;
}

std::vector<uint8_t> ImageLike(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> data(n);
  int value = 128;
  for (auto& byte : data) {
    value += static_cast<int>(random() % 41) - 20;
    byte = static_cast<uint8_t>(random() % 9 == 0 ? random() : static_cast<uint32_t>(value));
  }
  return data;
}

class PredictorFilterTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  ProviderHandle Make(std::vector<uint8_t> encoded, const PredictorParameters& parameters,
                      std::vector<size_t> blocks = {4096}) {
    ProviderHandle provider =
        testing::MakeMemoryProvider(ctx(), std::move(encoded), std::move(blocks));
    EXPECT_NO_ENGINE_ERROR(ctx(), CreatePredictorFilter(ctx(), provider, parameters));
    return provider;
  }
  std::vector<uint8_t> Decode(std::vector<uint8_t> encoded, const PredictorParameters& parameters,
                              std::vector<size_t> blocks = {4096}) {
    ProviderHandle provider = Make(std::move(encoded), parameters, std::move(blocks));
    std::vector<uint8_t> out;
    EXPECT_NO_ENGINE_ERROR(ctx(), out = testing::ReadAllBlocks(*provider));
    return out;
  }
  testing::TestEngine engine;
};

TEST_F(PredictorFilterTest, PngUpAddsTheRowAbove) {
  // Predictor 12, 3 columns: every row is a tag and three bytes; the first row adds zeros.
  const PredictorParameters parameters{12, 3, 8, 1};
  EXPECT_EQ(Decode({2, 1, 2, 3, 2, 1, 1, 1, 2, 255, 0, 10}, parameters),
            (std::vector<uint8_t>{1, 2, 3, 2, 3, 4, 1, 3, 14}));
}

TEST_F(PredictorFilterTest, PngAverageAndPaethWithLargeBytes) {
  // Worked by hand. Row 2 averages: 200 + (0 + 240) / 2 = 64, 10 + (64 + 250) / 2 = 167 (the
  // sum of left and up passes 255). Row 4 by Paeth: first byte 176 + up 180 = 100; second
  // byte: left 100, up 250, corner 180, p = 170 is nearest the corner: 7 + 180 = 187.
  const PredictorParameters parameters{15, 2, 8, 1};
  EXPECT_EQ(Decode({0, 240, 250, 3, 200, 10, 0, 180, 250, 4, 176, 7}, parameters),
            (std::vector<uint8_t>{240, 250, 64, 167, 180, 250, 100, 187}));
}

TEST_F(PredictorFilterTest, PngRoundTripsEveryLayout) {
  for (int colors : {1, 2, 3, 4}) {
    for (int bits : {1, 2, 4, 8, 16}) {
      for (int columns : {1, 5, 37}) {
        const size_t row_bytes = (static_cast<size_t>(colors * bits * columns) + 7) / 8;
        const size_t bpp = static_cast<size_t>(colors * bits + 7) / 8;
        const std::vector<uint8_t> data = ImageLike(row_bytes * 23, colors * 100 + bits);
        const std::vector<uint8_t> encoded = EncodePng(data, row_bytes, bpp, {0, 1, 2, 3, 4, 4, 3});
        for (size_t block : {1, 4096}) {
          SCOPED_TRACE(::testing::Message() << "colors " << colors << " bits " << bits
                                            << " columns " << columns << " block " << block);
          // The row types come from the data, whatever the predictor number says.
          EXPECT_EQ(Decode(encoded, {10 + colors, columns, bits, colors}, {block}), data);
        }
      }
    }
  }
}

TEST_F(PredictorFilterTest, TiffRoundTripsSamplesOfEverySize) {
  for (int colors : {1, 3, 4}) {
    for (int bits : {1, 2, 4, 8, 16}) {
      // 29 columns: rows of samples below a byte end in padding bits.
      const int columns = 29;
      const size_t row_bytes = static_cast<size_t>((colors * bits * columns + 7) / 8);
      const std::vector<uint8_t> data = ImageLike(row_bytes * 200, colors + bits);
      for (size_t block : {1, 4096}) {
        SCOPED_TRACE(::testing::Message() << "colors " << colors << " bits " << bits << " block "
                                          << block);
        EXPECT_EQ(Decode(EncodeTiff(data, row_bytes, colors, bits), {2, columns, bits, colors},
                         {block}),
                  data);
      }
    }
  }
}

TEST_F(PredictorFilterTest, AStreamEndingInsideARowDeliversItsDecodedBytes) {
  const std::vector<uint8_t> data = ImageLike(10 * 7 + 4, 5);
  std::vector<uint8_t> png = EncodePng(data, 10, 1, {1, 4});
  EXPECT_EQ(Decode(png, {15, 10, 8, 1}), data);
  const std::vector<uint8_t> tiff = EncodeTiff(data, 10, 1, 8);
  EXPECT_EQ(Decode(tiff, {2, 10, 8, 1}), data);
  // A last row of only its tag adds nothing.
  const std::vector<uint8_t> rows(data.begin(), data.begin() + 70);
  std::vector<uint8_t> tagged = EncodePng(rows, 10, 1, {2});
  tagged.push_back(4);
  EXPECT_EQ(Decode(tagged, {15, 10, 8, 1}), rows);
}

TEST_F(PredictorFilterTest, ParametersOutOfRangeAreCodeTwoWhenBuilt) {
  const PredictorParameters cases[] = {
      {3, 1, 8, 1},   {0, 1, 8, 1},  {16, 1, 8, 1},  {-1, 1, 8, 1},
      {12, 0, 8, 1},  {12, -5, 8, 1}, {12, 1, 3, 1}, {12, 1, 32, 1},
      {12, 1, 0, 1},  {12, 1, 8, 0}, {12, 1, 8, 5},  {2, 1, 8, 5},
      // Rows past the cap (2^31 - 1 columns of 64-bit pixels, 16 MiB + 1 byte).
      {12, 2147483647, 16, 4}, {12, (1 << 24) + 1, 8, 1},
  };
  for (const auto& parameters : cases) {
    SCOPED_TRACE(::testing::Message() << parameters.predictor << " " << parameters.columns << " "
                                      << parameters.bits_per_component << " "
                                      << parameters.colors);
    ProviderHandle provider = testing::MakeMemoryProvider(ctx(), {0, 1, 2});
    EXPECT_RUNTIME_ERROR(ctx(), CreatePredictorFilter(ctx(), provider, parameters), kMalformed);
  }
  ProviderHandle largest = testing::MakeMemoryProvider(ctx(), {0, 1, 2});
  EXPECT_NO_ENGINE_ERROR(ctx(), CreatePredictorFilter(ctx(), largest, {12, 1 << 24, 8, 1}));
}

TEST_F(PredictorFilterTest, MalformedDataIsAnErrorWhereItIsReached) {
  // A PNG row type above 4: code 2 at that row; an empty TIFF stream gives nothing.
  ProviderHandle bad_tag = Make({0, 1, 2, 5, 1, 2}, {12, 2, 8, 1});
  EXPECT_RUNTIME_ERROR(ctx(), testing::ReadAllBlocks(*bad_tag), kMalformed);
  EXPECT_EQ(Decode({}, {2, 4, 4, 1}), std::vector<uint8_t>{});
}

TEST_F(PredictorFilterTest, RewindIsExactInTheMiddleOfRows) {
  const std::vector<uint8_t> data = ImageLike(37 * 3 * 300, 11);
  ProviderHandle png = Make(EncodePng(data, 37 * 3, 3, {4, 3, 1, 2, 0}), {15, 37, 8, 3}, {999});
  EXPECT_NO_ENGINE_ERROR(ctx(), testing::ExpectExactRewind(*png, data));
  ProviderHandle tiff = Make(EncodeTiff(data, 37 * 6, 3, 16), {2, 37, 16, 3}, {999, 1});
  EXPECT_NO_ENGINE_ERROR(ctx(), testing::ExpectExactRewind(*tiff, data));
}

TEST_F(PredictorFilterTest, FlateWithPredictorRoundTripsPythonCompression) {
  if (!testing::ToolAvailable("python3")) GTEST_SKIP() << "python3 missing";
  const std::vector<uint8_t> data = ImageLike(4 * 300 * 80, 3);
  auto compressed = testing::RunWithInput(
      "python3 -c 'import sys, zlib; "
      "sys.stdout.buffer.write(zlib.compress(sys.stdin.buffer.read()))'",
      EncodePng(data, 4 * 300, 4, {0, 1, 2, 3, 4}));
  ASSERT_TRUE(compressed.has_value());
  ProviderHandle provider = testing::MakeMemoryProvider(ctx(), *compressed, {1000});
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    CreateFlateFilter(ctx(), provider, {12, 300, 8, 4});
    EXPECT_EQ(testing::ReadAllBlocks(*provider), data);
    testing::ExpectExactRewind(*provider, data);
  });
}

}  // namespace
}  // namespace scryva
