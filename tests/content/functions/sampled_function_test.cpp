#include "content/functions/sampled_function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/content/functions/function_document.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::FunctionDocument;
using testing::StreamText;
using testing::ToFixed;

std::string Text(std::initializer_list<int> bytes) {
  std::string text;
  for (int b : bytes) text += static_cast<char>(b);
  return text;
}

struct BitsCase {
  int bits;
  std::string data;
  std::vector<Fixed> samples;  // the stored fraction of each grid point
};

std::ostream& operator<<(std::ostream& out, const BitsCase& c) { return out << c.bits << " bits"; }

class SampledBitsTest : public ::testing::TestWithParam<BitsCase> {};

TEST_P(SampledBitsTest, UnpacksSamplesMostSignificantBitFirst) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  const BitsCase& c = GetParam();
  const int size = static_cast<int>(c.samples.size());
  // Grid point i at input i, so that every evaluation lands exactly on a sample.
  const std::string text = StreamText(
      "<< /FunctionType 0 /Domain [0 " + std::to_string(size - 1) + "] /Range [0 1] /Size [" +
          std::to_string(size) + "] /BitsPerSample " + std::to_string(c.bits) + " >>",
      c.data);
  for (size_t block : {size_t{4096}, size_t{1}}) {
    document.block_size = block;  // blocks of one byte: the table spans every boundary
    testing::RunInEngine(ctx, [&] {
      const PdfFunctionHandle function = document.ParseFunction(ctx, text);
      for (int i = 0; i < size; ++i) {
        EXPECT_EQ(testing::EvaluateValues(ctx, function, {i * kFixedOne})[0], c.samples[i])
            << "sample " << i << ", blocks of " << block;
      }
    });
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SampledBitsTest,
    ::testing::Values(
        BitsCase{1, Text({0xB2, 0x80}), {65536, 0, 65536, 65536, 0, 0, 65536, 0, 65536}},
        BitsCase{2, Text({0x1B}), {0, 21845, 43690, 65535}},
        BitsCase{4, Text({0x0F, 0x81}), {0, 65535, 34952, 4369}},
        BitsCase{8, Text({0x00, 0xFF, 0x80}), {0, 65535, 32896}},
        // Two 12-bit samples fill three bytes; an odd count ends in half a byte.
        BitsCase{12, Text({0xAB, 0xC1, 0x23, 0xFF, 0xF0}), {43978, 4657, 65535}},
        BitsCase{16, Text({0x00, 0x00, 0xFF, 0xFF, 0x12, 0x34}), {0, 65535, 0x1234}},
        BitsCase{24, Text({0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF}), {0x1234, 0xFFFF}},
        BitsCase{32, Text({0x12, 0x34, 0x56, 0x78, 0xFF, 0xFF, 0xFF, 0xFF}), {0x1234, 0xFFFF}}));

TEST(SampledFunctionTest, RowsAreNotPaddedAndInputZeroVariesFastest) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  testing::RunInEngine(ctx, [&] {
    // 3 x 2 one-bit samples in six bits: 1 0 1 / 0 1 1.
    const PdfFunctionHandle function = document.ParseFunction(
        ctx, StreamText("<< /FunctionType 0 /Domain [0 2 0 1] /Range [0 1] /Size [3 2] /BitsPerSample 1 >>",
                        Text({0xAC})));
    const int expected[2][3] = {{1, 0, 1}, {0, 1, 1}};
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(testing::EvaluateValues(ctx, function, {x * kFixedOne, y * kFixedOne})[0],
                  expected[y][x] * kFixedOne)
            << x << "," << y;
      }
    }
    // Between the four upper-right samples (0 1 / 1 1): bilinear.
    EXPECT_EQ(testing::EvaluateValues(ctx, function, {ToFixed(1.5), kFixedHalf})[0], ToFixed(0.75));
  });
}

TEST(SampledFunctionTest, EdgesOfTheGrid) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  testing::RunInEngine(ctx, [&] {
    // A Size of 1 in input 1: both of its corners are the same grid point.
    const PdfFunctionHandle flat = document.ParseFunction(
        ctx, StreamText("<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [2 1] /BitsPerSample 8 >>",
                        Text({0x00, 0xFF})));
    for (double y : {0.0, 0.3, 1.0}) {
      EXPECT_EQ(testing::EvaluateValues(ctx, flat, {kFixedOne, ToFixed(y)})[0], 65535) << y;
      EXPECT_EQ(testing::EvaluateValues(ctx, flat, {kFixedHalf, ToFixed(y)})[0], 32767) << y;
    }
    // The Domain's maximum (and beyond) gives the last sample: its upper neighbour is
    // itself.
    const PdfFunctionHandle ramp = document.ParseFunction(
        ctx, StreamText("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [3] /BitsPerSample 8 >>",
                        Text({0x00, 0x10, 0xFF})));
    EXPECT_EQ(testing::EvaluateValues(ctx, ramp, {kFixedOne})[0], 65535);
    EXPECT_EQ(testing::EvaluateValues(ctx, ramp, {5 * kFixedOne})[0], 65535);
    EXPECT_EQ(testing::EvaluateValues(ctx, ramp, {-kFixedOne})[0], 0);
    EXPECT_EQ(testing::EvaluateValues(ctx, ramp, {kFixedHalf})[0], 0x1010);

    // An Encode that reverses the table, and one that stays inside half of it.
    const PdfFunctionHandle reversed = document.ParseFunction(
        ctx, StreamText("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Encode [2 0] /Size [3] /BitsPerSample 8 >>",
                        Text({0x00, 0x10, 0xFF})));
    EXPECT_EQ(testing::EvaluateValues(ctx, reversed, {0})[0], 65535);
    EXPECT_EQ(testing::EvaluateValues(ctx, reversed, {kFixedOne})[0], 0);
    // An Encode reaching outside the grid is clamped to it.
    const PdfFunctionHandle beyond = document.ParseFunction(
        ctx, StreamText("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Encode [-4 6] /Size [3] /BitsPerSample 8 >>",
                        Text({0x00, 0x10, 0xFF})));
    EXPECT_EQ(testing::EvaluateValues(ctx, beyond, {0})[0], 0);
    EXPECT_EQ(testing::EvaluateValues(ctx, beyond, {kFixedOne})[0], 65535);
  });
}

TEST(SampledFunctionTest, DecodeAppliesInBothFormsAndRangeClamps) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  testing::RunInEngine(ctx, [&] {
    const std::string data = Text({0x00, 0xFF});
    // Decode [0 0.5] within Range [0 1]: the full sample range maps to 0..0.5 in the value
    // form and in the byte form alike.
    const PdfFunctionHandle half = document.ParseFunction(
        ctx, StreamText("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Decode [0 0.5] /Size [2] /BitsPerSample 8 >>",
                        data));
    EXPECT_NEAR(testing::EvaluateValues(ctx, half, {kFixedOne})[0], kFixedHalf, 3);
    EXPECT_EQ(testing::EvaluateSamples(ctx, half, {255})[0], 127);
    EXPECT_EQ(testing::EvaluateSamples(ctx, half, {0})[0], 0);
    // Decode beyond the Range: clamped.
    const PdfFunctionHandle wide = document.ParseFunction(
        ctx, StreamText("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Decode [-1 3] /Size [2] /BitsPerSample 8 >>",
                        data));
    EXPECT_EQ(testing::EvaluateValues(ctx, wide, {0})[0], 0);
    EXPECT_EQ(testing::EvaluateValues(ctx, wide, {kFixedOne})[0], kFixedOne);
    EXPECT_NEAR(testing::EvaluateValues(ctx, wide, {kFixedHalf})[0], kFixedOne, 6);
    // A Lab-like Range: the byte form scales each wide pair to 0..255 and leaves 0..1 pairs.
    const PdfFunctionHandle lab = document.ParseFunction(
        ctx, StreamText("<< /FunctionType 0 /Domain [0 1] /Range [0 100 -128 127 0 1] /Size [2] /BitsPerSample 8 >>",
                        Text({0x00, 0x00, 0x40, 0xFF, 0xFF, 0xC0})));
    EXPECT_EQ(testing::EvaluateSamples(ctx, lab, {0}), (std::vector<uint8_t>{0, 0, 0x40}));
    EXPECT_EQ(testing::EvaluateSamples(ctx, lab, {255}), (std::vector<uint8_t>{255, 255, 0xC0}));
    const std::vector<Fixed> values = testing::EvaluateValues(ctx, lab, {kFixedOne});
    EXPECT_NEAR(values[0], 100 * kFixedOne, 100);
    EXPECT_NEAR(values[1], 127 * kFixedOne, 256);
  });
}

// Multilinear interpolation in doubles over the stored fractions.
double Reference(const std::vector<double>& fractions, const std::vector<int>& sizes, int n, int k,
                 const std::vector<double>& e) {
  const size_t m = sizes.size();
  double total = 0;
  for (uint32_t corner = 0; corner < (1u << m); ++corner) {
    double weight = 1;
    size_t offset = 0;
    size_t stride = static_cast<size_t>(n);
    for (size_t i = 0; i < m; ++i) {
      const int g = static_cast<int>(std::floor(e[i]));
      const double f = e[i] - g;
      const bool up = ((corner >> i) & 1) != 0;
      weight *= up ? f : 1 - f;
      offset += static_cast<size_t>(std::min(g + (up ? 1 : 0), sizes[i] - 1)) * stride;
      stride *= static_cast<size_t>(sizes[i]);
    }
    if (weight != 0) total += weight * fractions[offset + static_cast<size_t>(k)];
  }
  return total;
}

TEST(SampledFunctionTest, InterpolatesMultilinearlyLikeADoubleReference) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  std::mt19937 random(12);
  for (int trial = 0; trial < 60; ++trial) {
    const int m = 1 + trial % 4;
    const int n = 1 + trial % 3;
    const int bits = trial % 2 == 0 ? 8 : 16;
    std::vector<int> sizes;
    std::string domain, size_text;
    size_t grid = 1;
    for (int i = 0; i < m; ++i) {
      sizes.push_back(2 + static_cast<int>(random() % 4));
      grid *= static_cast<size_t>(sizes.back());
      domain += "0 " + std::to_string(1 + i) + " ";
      size_text += std::to_string(sizes.back()) + " ";
    }
    std::string range;
    for (int k = 0; k < n; ++k) range += "0 1 ";
    std::string data;
    std::vector<double> fractions;
    for (size_t s = 0; s < grid * static_cast<size_t>(n); ++s) {
      const uint32_t v = random() % (bits == 8 ? 256 : 65536);
      if (bits == 8) {
        data += static_cast<char>(v);
        fractions.push_back(v * 257 / 65536.0);
      } else {
        data += static_cast<char>(v >> 8);
        data += static_cast<char>(v & 0xFF);
        fractions.push_back(v / 65536.0);
      }
    }
    const std::string text = StreamText("<< /FunctionType 0 /Domain [" + domain + "] /Range [" + range +
                                            "] /Size [" + size_text + "] /BitsPerSample " +
                                            std::to_string(bits) + " >>",
                                        data);
    testing::RunInEngine(ctx, [&] {
      const PdfFunctionHandle function = document.ParseFunction(ctx, text);
      for (int sample = 0; sample < 20; ++sample) {
        std::vector<Fixed> in;
        std::vector<double> e;
        for (int i = 0; i < m; ++i) {
          // Input i spans [0, i + 1]; the grid spans [0, Size - 1].
          const auto x = static_cast<Fixed>(random() % static_cast<uint32_t>((i + 1) * kFixedOne + 1));
          in.push_back(x);
          e.push_back(x / 65536.0 / (i + 1) * (sizes[static_cast<size_t>(i)] - 1));
        }
        const std::vector<Fixed> out = testing::EvaluateValues(ctx, function, in);
        for (int k = 0; k < n; ++k) {
          // A unit per truncated product, one per input level and the decode.
          EXPECT_NEAR(out[static_cast<size_t>(k)] / 65536.0, Reference(fractions, sizes, n, k, e),
                      (m + 3) / 65536.0)
              << "trial " << trial << " output " << k;
        }
      }
    });
  }
}

}  // namespace
}  // namespace scryva
