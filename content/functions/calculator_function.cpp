#include "content/functions/calculator_function.h"

#include <algorithm>
#include <cstring>

#include "content/functions/calculator_compiler.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

// A program runs per pixel or per image sample where a colour space or a shading calls it,
// and a long one over a large area holds the user interface up: an evaluation is charged by
// its records, about 250,000 records to a work budget, besides the gathering and clamping.
constexpr int32_t kWorkPerRecord = 4;
constexpr int32_t kWorkPerEvaluation = 16;
constexpr size_t kLargestChargedProgram = size_t{1} << 20;

}  // namespace

CalculatorFunction::CalculatorFunction(EngineContext& ctx, const PdfObject& domain,
                                       const PdfObject& range, ProviderHandle program)
    : PdfFunction(ctx, 4),
      stack_(ctx, static_cast<CalculatorValue*>(
                      FunctionArena().Allocate(sizeof(CalculatorValue) * kCalculatorStackLimit))) {
  ReadDomain(domain);
  ReadRange(range);
  if (OutputCount() == 0) ThrowRuntimeError(ctx, kMalformed);
  SetByteScale(/*all_when_any=*/true);
  AllocateScratch();

  CalculatorCompiler compiler(ctx);
  HeapVector<CalculatorRecord> code = compiler.Compile(std::move(program));
  program_size_ = code.Size();
  program_ = AllocateArray<CalculatorRecord>(program_size_);
  if (program_size_ != 0) std::memcpy(program_, code.Data(), program_size_ * sizeof(CalculatorRecord));
  HeapVector<FusedCalculatorRecord> fused = FuseCalculatorProgram(ctx, Program());
  fused_size_ = fused.Size();
  fused_ = AllocateArray<FusedCalculatorRecord>(fused_size_);
  if (fused_size_ != 0) std::memcpy(fused_, fused.Data(), fused_size_ * sizeof(FusedCalculatorRecord));
  SetEvaluationWork(kWorkPerEvaluation +
                    static_cast<int32_t>(std::min(program_size_, kLargestChargedProgram)) *
                        kWorkPerRecord);
}

void CalculatorFunction::Execute(const Fixed* in) {
  stack_.Clear();
  const uint32_t m = InputCount();
  for (uint32_t i = 0; i < m; ++i) stack_.Push(CalculatorReal(ClampToDomain(in[i], i)));
  RunFusedCalculatorProgram({fused_, fused_size_}, stack_);
}

void CalculatorFunction::Compute(const Fixed* in, Fixed* out) {
  Execute(in);
  // The outputs are the top n operands, output 0 the deepest. Popping them one by one fails
  // with code 2 at a missing or boolean one, and code 2 is all it can fail with, so they are
  // read in place.
  const uint32_t n = OutputCount();
  const uint32_t count = stack_.Count();
  if (count < n) ThrowRuntimeError(Context(), kMalformed);
  const CalculatorValue* top = stack_.Values().data() + (count - n);
  for (uint32_t i = 0; i < n; ++i) {
    switch (top[i].type) {
      case CalculatorType::kInteger: out[i] = CalculatorIntegerToFixed(top[i].value); break;
      case CalculatorType::kReal: out[i] = top[i].value; break;
      default: ThrowRuntimeError(Context(), kMalformed);
    }
  }
  stack_.SetCount(count - n);
  ClampToRange(out);
}

void CalculatorFunction::ComputeFractions(const Fixed* in, Fixed* out) {
  Compute(in, out);
  ScaleForBytes(out);
}

PdfFunctionHandle CompileCalculatorFunction(EngineContext& ctx, const PdfObject& domain,
                                            const PdfObject& range, ProviderHandle program) {
  return MakeCounted<CalculatorFunction>(ctx, ctx, domain, range, std::move(program));
}

}  // namespace scryva
