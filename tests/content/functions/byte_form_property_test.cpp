// The byte form of every function type agrees with its value form within one step: for random
// functions and random input bytes, each output byte is the value form's output on the bytes'
// 16.16 values, taken as a fraction of its Range pair where that pair is wide, to within one.

#include <gtest/gtest.h>

#include <cmath>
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

std::string Number(std::mt19937& random, double lo, double hi) {
  const double v = lo + (hi - lo) * (random() % 10001) / 10000.0;
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

// Random functions of every type; `wide` gives them Range pairs beyond 0..1.
std::vector<std::string> RandomFunctions(std::mt19937& random, bool wide) {
  std::vector<std::string> functions;
  const std::string pair = wide ? "-50 150" : "0 1";
  const double lo = wide ? -50 : 0;
  const double hi = wide ? 150 : 1;
  for (int i = 0; i < 6; ++i) {
    // Exponential.
    std::string c0, c1;
    for (int k = 0; k < 3; ++k) {
      c0 += Number(random, lo, hi) + " ";
      c1 += Number(random, lo, hi) + " ";
    }
    const char* exponents[] = {"1", "0.5", "2.2", "3"};
    const std::string exponential = "<< /FunctionType 2 /Domain [0 1] /Range [" + testing::RepeatPair(pair, 3) +
                                    "] /C0 [" + c0 + "] /C1 [" + c1 + "] /N " + exponents[i % 4] + " >>";
    functions.push_back(exponential);
    // Stitching of two exponential functions with a random bound and Encode.
    functions.push_back("<< /FunctionType 3 /Domain [0 1] /Range [" + testing::RepeatPair(pair, 3) + "] /Functions [" +
                        exponential + " " + exponential + "] /Bounds [" + Number(random, 0, 1) + "] /Encode [" +
                        Number(random, 0, 1) + " " + Number(random, 0, 1) + " 1 0] >>");
    // Sampled: m inputs, 3 outputs, random samples and Decode.
    const int m = 1 + i % 3;
    const int bits = i % 2 == 0 ? 8 : 16;
    std::string size, domain, decode;
    int grid = 1;
    for (int j = 0; j < m; ++j) {
      const int s = 2 + static_cast<int>(random() % 5);
      grid *= s;
      size += std::to_string(s) + " ";
      domain += "0 1 ";
    }
    for (int k = 0; k < 3; ++k) decode += Number(random, lo, (lo + hi) / 2) + " " + Number(random, (lo + hi) / 2, hi) + " ";
    std::string data;
    for (int s = 0; s < grid * 3 * bits / 8; ++s) data += static_cast<char>(random());
    functions.push_back(StreamText("<< /FunctionType 0 /Domain [" + domain + "] /Range [" +
                                       testing::RepeatPair(pair, 3) + "] /Decode [" + decode + "] /Size [" + size +
                                       "] /BitsPerSample " + std::to_string(bits) + " >>",
                                   data));
  }
  // Calculator: tint transforms to three components.
  const std::string scale = wide ? " 200 mul 50 sub" : "";
  for (const char* body : {"dup 0.8 mul exch dup dup mul exch 1 exch sub", "dup sin exch 360 mul cos 1 add 2 div 2 copy add 2 div",
                           "0.3 gt { 0.2 0.4 0.6 } { 1 0.5 0 } ifelse"}) {
    std::string program = std::string("{ ") + body;
    // Each of the three outputs goes through the scale, then they are put back in order.
    if (wide) program += scale + " 3 1 roll" + scale + " 3 1 roll" + scale + " 3 1 roll";
    functions.push_back(StreamText("<< /FunctionType 4 /Domain [0 1] /Range [" + testing::RepeatPair(pair, 3) + "] >>",
                                   program + " }"));
  }
  return functions;
}

void CheckAgreement(bool wide) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  FunctionDocument document;
  std::mt19937 random(wide ? 99 : 42);
  testing::RunInEngine(ctx, [&] {
    for (const std::string& text : RandomFunctions(random, wide)) {
      SCOPED_TRACE(text.substr(0, 160));
      PdfFunctionHandle function;
      EXPECT_NO_ENGINE_ERROR(ctx, function = document.ParseFunction(ctx, text));
      if (!function) continue;
      const PdfFunctionEvaluator values(ctx, function);
      const PdfFunctionSampleEvaluator bytes(ctx, function);
      const uint32_t m = function->InputCount();
      const uint32_t n = function->OutputCount();
      for (int trial = 0; trial < 400; ++trial) {
        std::vector<uint8_t> in_bytes(m);
        std::vector<Fixed> in(m);
        for (uint32_t i = 0; i < m; ++i) {
          in_bytes[i] = static_cast<uint8_t>(random());
          in[i] = SampleToFixed(in_bytes[i]);
        }
        std::vector<Fixed> out(n);
        std::vector<uint8_t> out_bytes(n);
        EXPECT_NO_ENGINE_ERROR(ctx, values.Evaluate(in.data(), out.data()));
        EXPECT_NO_ENGINE_ERROR(ctx, bytes.Evaluate(in_bytes.data(), out_bytes.data()));
        for (uint32_t k = 0; k < n; ++k) {
          const FixedInterval pair = function->Range()[k];
          const double fraction =
              wide ? (out[k] - pair.min) / static_cast<double>(pair.max - pair.min) : out[k] / 65536.0;
          ASSERT_NEAR(out_bytes[k], fraction * 255, 1.0) << "inputs " << int(in_bytes[0]) << ", output " << k;
        }
      }
    }
  });
}

TEST(ByteFormPropertyTest, AgreesWithTheValueFormWithinOneStep) { CheckAgreement(false); }

TEST(ByteFormPropertyTest, AgreesWithTheValueFormScaledToWideRanges) { CheckAgreement(true); }

}  // namespace
}  // namespace scryva
