// Evaluations per second of PDF functions in their value form (16.16) and byte form (8-bit
// samples): an exponential function (a three-component linear blend, and a gamma curve), a
// typical tint transform of twenty calculator operators (two spot inks to CMYK, one
// output clamped), a DeviceN-to-CMYK inversion as generators write it ("1.000000 cvr exch
// sub", rolls, an index per ink), a three-input sampled function (a 17 x 17 x 17 RGB table, 8-bit samples)
// and a stitching function of three blends. Inputs cycle through a table that stays in the
// first-level cache. The calculator's machine is also measured alone, the plain records
// against the fused ones the function runs, on the same program and inputs.

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_timer.h"
#include "content/functions/calculator_function.h"
#include "content/functions/calculator_fused_program.h"
#include "content/functions/function_evaluator.h"
#include "content/functions/parse_function.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "pdf/objects/pdf_object.h"
#include "platform/services.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"

namespace {

using namespace scryva;

constexpr int kPoints = 1024;      // input points per pass
constexpr int kPasses = 2000;      // passes per timed run
constexpr int kRepeats = 5;

// A PDF file in memory whose objects are the functions measured, opened as the renderer
// opens documents, so that functions are read as they will be.
class BenchFile {
 public:
  // Adds a function object (with its stream data, if any) and returns its number.
  int Add(const std::string& dictionary, const std::string& data = {}) {
    std::string body = dictionary;
    if (!data.empty()) {
      body.insert(body.rfind(">>"), " /Length " + std::to_string(data.size()) + " ");
      body += "\nstream\n" + data + "\nendstream";
    }
    objects_.push_back(body);
    return static_cast<int>(objects_.size());
  }
  std::string Bytes() const {
    std::string out = "%PDF-1.7\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects_.size(); ++i) {
      offsets.push_back(out.size());
      out += std::to_string(i + 1) + " 0 obj\n" + objects_[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects_.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
      char line[24];
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
      out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects_.size() + 1) + " >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
  }

 private:
  std::vector<std::string> objects_;
};

void Measure(EngineContext& ctx, const char* name, const PdfFunctionHandle& function) {
  const uint32_t m = function->InputCount();
  const uint32_t n = function->OutputCount();
  std::mt19937 random(3);
  std::vector<Fixed> in(static_cast<size_t>(kPoints) * m);
  std::vector<uint8_t> in_bytes(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    in_bytes[i] = static_cast<uint8_t>(random());
    in[i] = SampleToFixed(in_bytes[i]);
  }
  std::vector<Fixed> out(static_cast<size_t>(kPoints) * n);
  std::vector<uint8_t> out_bytes(out.size());
  const PdfFunctionEvaluator values(ctx, function);
  const PdfFunctionSampleEvaluator bytes(ctx, function);

  const double value_seconds = bench::BestSeconds(kRepeats, [&] {
    for (int pass = 0; pass < kPasses; ++pass) {
      for (int p = 0; p < kPoints; ++p) values.Evaluate(&in[p * m], &out[p * n]);
    }
    bench::KeepAlive(out[0]);
  });
  const double byte_seconds = bench::BestSeconds(kRepeats, [&] {
    for (int pass = 0; pass < kPasses; ++pass) {
      for (int p = 0; p < kPoints; ++p) bytes.Evaluate(&in_bytes[p * m], &out_bytes[p * n]);
    }
    bench::KeepAlive(out_bytes[0]);
  });
  const double evaluations = static_cast<double>(kPoints) * kPasses;
  char line[96];
  std::snprintf(line, sizeof line, "%s, 16.16", name);
  bench::PrintRate(line, evaluations, value_seconds);
  std::snprintf(line, sizeof line, "%s, bytes", name);
  bench::PrintRate(line, evaluations, byte_seconds);
}

// The program's records run by the plain machine and fused, each from the m inputs pushed.
void MeasureCalculatorMachines(EngineContext& ctx, const char* name, const PdfFunctionHandle& function) {
  const auto& calculator = static_cast<const CalculatorFunction&>(*function);
  const uint32_t m = function->InputCount();
  std::mt19937 random(5);
  std::vector<Fixed> in(static_cast<size_t>(kPoints) * m);
  for (Fixed& v : in) v = SampleToFixed(static_cast<uint8_t>(random()));
  std::vector<CalculatorValue> slots(kCalculatorStackLimit);
  CalculatorStack stack(ctx, slots.data());
  const HeapVector<FusedCalculatorRecord> fused = FuseCalculatorProgram(ctx, calculator.Program());
  const std::span<const FusedCalculatorRecord> fused_span(fused.Data(), fused.Size());
  auto run = [&](auto machine) {
    return bench::BestSeconds(kRepeats, [&] {
      for (int pass = 0; pass < kPasses; ++pass) {
        for (int p = 0; p < kPoints; ++p) {
          stack.Clear();
          for (uint32_t i = 0; i < m; ++i) stack.Push(CalculatorReal(in[p * m + i]));
          machine();
        }
      }
      bench::KeepAlive(stack.Count());
    });
  };
  const double plain_seconds = run([&] { RunCalculatorProcedure(calculator.Program(), stack); });
  const double fused_seconds = run([&] { RunFusedCalculatorProgram(fused_span, stack); });
  const double evaluations = static_cast<double>(kPoints) * kPasses;
  char line[96];
  std::snprintf(line, sizeof line, "%s, plain records (%zu)", name, calculator.Program().size());
  bench::PrintRate(line, evaluations, plain_seconds);
  std::snprintf(line, sizeof line, "%s, fused records (%zu)", name, fused.Size());
  bench::PrintRate(line, evaluations, fused_seconds);
  std::snprintf(line, sizeof line, "%s, fused / plain", name);
  bench::PrintRatio(line, 1.0 / fused_seconds, 1.0 / plain_seconds);
}

std::string SampleTable(int size, int outputs) {
  std::mt19937 random(9);
  std::string data;
  for (int i = 0; i < size * size * size * outputs; ++i) data += static_cast<char>(random());
  return data;
}

}  // namespace

int main() {
  platform::SystemServices services;
  auto ctx_owner = EngineContext::Create(nullptr, services.Get());
  EngineContext& ctx = *ctx_owner;
  BenchFile file;
  const int linear = file.Add("<< /FunctionType 2 /Domain [0 1] /C0 [1 0.9 0.2] /C1 [0 0.3 0.8] /N 1 >>");
  const int gamma = file.Add("<< /FunctionType 2 /Domain [0 1] /C0 [1 0.9 0.2] /C1 [0 0.3 0.8] /N 2.2 >>");
  const int tint = file.Add("<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>",
                            "{ 2 copy 0.1 mul exch 0.9 mul add 3 1 roll 2 copy 0.7 mul exch 0.2 mul add 3 1 roll "
                            "0.4 mul exch 0.05 mul add dup 1 gt { pop 1 } if 0 }");
  const int inversion = file.Add(
      "<< /FunctionType 4 /Domain [0 1 0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>",
      "{2 index 1.000000 cvr exch sub 4 1 roll 1 index 1.000000 cvr exch sub \n4 1 roll 0 index "
      "1.000000 cvr exch sub 4 1 roll 1.000000 4 1 roll pop pop pop }");
  const int table = file.Add(
      "<< /FunctionType 0 /Domain [0 1 0 1 0 1] /Range [0 1 0 1 0 1] /Size [17 17 17] /BitsPerSample 8 >>",
      SampleTable(17, 3));
  const int stitching = file.Add(
      "<< /FunctionType 3 /Domain [0 1] /Bounds [0.3 0.7] /Encode [0 1 0 1 0 1] /Functions ["
      "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 1 0] /N 1 >> "
      "<< /FunctionType 2 /Domain [0 1] /C0 [0 1 0] /C1 [0 0 1] /N 1 >> "
      "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 1] /C1 [1 1 1] /N 1 >>] >>");
  const std::string bytes = file.Bytes();

  auto error = TryRun(ctx, [&] {
    PdfDocument document(ctx, MakeCounted<MemoryDataSource>(
                                  ctx, ctx, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    auto function = [&](int number) {
      return ParseFunction(ctx, document.GetObject(PdfReference{number, 0}), 0);
    };
    std::printf("evaluations per second (m inputs -> n outputs)\n");
    Measure(ctx, "type 2 linear blend 1 -> 3", function(linear));
    Measure(ctx, "type 2 gamma 2.2, 1 -> 3", function(gamma));
    Measure(ctx, "type 4 tint, 20 operators, 2 -> 4", function(tint));
    MeasureCalculatorMachines(ctx, "type 4 tint machine", function(tint));
    Measure(ctx, "type 4 inversion, 3 -> 4", function(inversion));
    MeasureCalculatorMachines(ctx, "type 4 inversion machine", function(inversion));
    Measure(ctx, "type 0 17x17x17 8-bit, 3 -> 3", function(table));
    Measure(ctx, "type 3 of three blends, 1 -> 3", function(stitching));
  });
  if (error) {
    std::fprintf(stderr, "error: %s %d\n", error->domain, error->code);
    return 1;
  }
  return 0;
}
