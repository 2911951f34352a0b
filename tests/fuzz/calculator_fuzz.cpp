// Fuzzes the calculator: compiler and machine. The first byte of an input chooses the input
// count (bits 0-1), the output count (bits 2-3, plus one) and the block size the program is
// read in (bits 4-7); the rest is the program text. Every program is compiled twice, from
// one block and from small blocks, and both must agree exactly (the same records, or the same
// error). A program that compiles is run on a few inputs in both forms: errors must be the
// machine's own, outputs must lie within the Range, and the byte form must agree with the
// value form within one step. The fused records the function runs must leave exactly the
// stack the plain machine leaves, or fail with its code, from any starting stack.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/functions/calculator_function.h"
#include "content/functions/calculator_fused_program.h"
#include "content/functions/function_evaluator.h"
#include "pdf/objects/object_parser.h"
#include "pdf/objects/pdf_object.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/fuzz_context.h"
#include "tests/pdf/io/split_provider.h"

namespace {

using namespace scryva;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

PdfObject ParseArray(EngineContext& ctx, const std::string& text) {
  return PdfObject::FromLoaded(
      ctx, ParseObjectFromBytes(ctx, reinterpret_cast<const uint8_t*>(text.data()), text.size()), nullptr);
}

struct Compiled {
  std::optional<ErrorRecord> error;
  PdfFunctionHandle function;
};

Compiled Compile(EngineContext& ctx, const PdfObject& domain, const PdfObject& range,
                 const uint8_t* data, size_t size, size_t block) {
  Compiled compiled;
  compiled.error = TryRun(ctx, [&] {
    compiled.function = CompileCalculatorFunction(
        ctx, domain, range,
        MakeCounted<testing::SplitProvider>(ctx, ctx, std::vector<uint8_t>(data, data + size),
                                            std::vector<size_t>{block, block + 2, 1}));
  });
  return compiled;
}

// Runs the plain and the fused records from the same stack: `depth` copies of the inputs
// cycled, so that the stack limit is met too.
void CheckFusedAgainstPlain(EngineContext& ctx, const CalculatorFunction& function,
                            std::span<const FusedCalculatorRecord> fused, const Fixed* in, uint32_t depth) {
  CalculatorValue plain_slots[kCalculatorStackLimit];
  CalculatorValue fused_slots[kCalculatorStackLimit];
  CalculatorStack plain(ctx, plain_slots);
  CalculatorStack fast(ctx, fused_slots);
  for (uint32_t i = 0; i < depth; ++i) {
    const CalculatorValue v = i % 4 == 3 ? CalculatorInteger(static_cast<int32_t>(i)) : CalculatorReal(in[i % 3]);
    plain.Push(v);
    fast.Push(v);
  }
  auto plain_error = TryRun(ctx, [&] { RunCalculatorProcedure(function.Program(), plain); });
  auto fused_error = TryRun(ctx, [&] { RunFusedCalculatorProgram(fused, fast); });
  Check(plain_error.has_value() == fused_error.has_value());
  if (plain_error) {
    Check(plain_error->code == fused_error->code);
    return;
  }
  Check(plain.Count() == fast.Count());
  for (uint32_t i = 0; i < plain.Count(); ++i) Check(plain.Values()[i] == fast.Values()[i]);
}

bool SameProgram(const PdfFunction& a, const PdfFunction& b) {
  const auto pa = static_cast<const CalculatorFunction&>(a).Program();
  const auto pb = static_cast<const CalculatorFunction&>(b).Program();
  if (pa.size() != pb.size()) return false;
  for (size_t i = 0; i < pa.size(); ++i) {
    if (pa[i].op != pb[i].op || pa[i].operand != pb[i].operand) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EngineContext& ctx = fuzz::FuzzContext();
  if (size == 0) return 0;
  const int m = data[0] & 3;
  const int n = 1 + ((data[0] >> 2) & 3);
  const size_t block = 1 + (data[0] >> 4);
  ++data;
  --size;

  auto error = TryRun(ctx, [&] {
    std::string domain_text = "[";
    for (int i = 0; i < m; ++i) domain_text += "-2 2 ";
    std::string range_text = "[";
    for (int k = 0; k < n; ++k) range_text += k == 1 ? "-100 100 " : "0 1 ";
    const PdfObject domain = ParseArray(ctx, domain_text + "]");
    const PdfObject range = ParseArray(ctx, range_text + "]");

    const Compiled whole = Compile(ctx, domain, range, data, size, size + 1);
    const Compiled split = Compile(ctx, domain, range, data, size, block);
    Check(whole.error.has_value() == split.error.has_value());
    if (whole.error) {
      Check(whole.error->code == split.error->code);
      Check(whole.error->IsRuntime(kOutOfMemory) || whole.error->IsRuntime(kOutOfRange) ||
            whole.error->IsRuntime(kMalformed));
      return;
    }
    Check(SameProgram(*whole.function, *split.function));

    const auto& calculator = static_cast<const CalculatorFunction&>(*whole.function);
    const HeapVector<FusedCalculatorRecord> fused = FuseCalculatorProgram(ctx, calculator.Program());
    const std::span<const FusedCalculatorRecord> fused_span(fused.Data(), fused.Size());

    const PdfFunctionEvaluator values(ctx, whole.function);
    const PdfFunctionSampleEvaluator bytes(ctx, whole.function);
    const uint8_t samples[] = {0, 1, 77, 128, 200, 255};
    for (uint8_t b : samples) {
      uint8_t in_bytes[3] = {b, static_cast<uint8_t>(255 - b), static_cast<uint8_t>(b * 7)};
      Fixed in[3];
      for (int i = 0; i < 3; ++i) in[i] = SampleToFixed(in_bytes[i]);
      for (uint32_t depth : {static_cast<uint32_t>(m), 2u + b % 5, 97u + b % 4}) {
        CheckFusedAgainstPlain(ctx, calculator, fused_span, in, depth);
      }
      Fixed out[4] = {};
      uint8_t out_bytes[4] = {};
      auto value_error = TryRun(ctx, [&] { values.Evaluate(in, out); });
      auto byte_error = TryRun(ctx, [&] { bytes.Evaluate(in_bytes, out_bytes); });
      // Both forms run the same program on the same values.
      Check(value_error.has_value() == byte_error.has_value());
      if (value_error) {
        Check(value_error->code == byte_error->code);
        Check(value_error->IsRuntime(kOutOfRange) || value_error->IsRuntime(kMalformed));
        continue;
      }
      for (int k = 0; k < n; ++k) {
        const FixedInterval pair = whole.function->Range()[static_cast<size_t>(k)];
        Check(out[k] >= pair.min && out[k] <= pair.max);
        // The Range has a wide pair, so every output is scaled to its pair.
        const double fraction =
            n > 1 ? (out[k] - pair.min) / static_cast<double>(pair.max - pair.min) : out[k] / 65536.0;
        const double step = out_bytes[k] - fraction * 255;
        Check(step <= 1.0 && step >= -1.0);
      }
    }
  });
  if (error) Check(error->IsRuntime(kOutOfMemory));
  return 0;
}
