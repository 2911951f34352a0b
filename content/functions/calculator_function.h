#pragma once
// FunctionType 4: a program in a small subset of PostScript, compiled once.

#include <cstdint>
#include <span>

#include "content/functions/calculator_fused_program.h"
#include "content/functions/calculator_program.h"
#include "content/functions/pdf_function.h"
#include "pdf/io/block_provider.h"

namespace scryva {

// Evaluation pushes the m inputs (clamped to the Domain) as reals, runs the program and
// pops n numbers, the last popped being output 0; the outputs are clamped to the Range. The
// stack starts empty at every evaluation, so what an unbalanced program leaves behind never
// accumulates. The byte form scales every output to its Range pair as soon as one pair
// reaches outside 0..1.
class CalculatorFunction final : public PdfFunction {
 public:
  // Runtime code 2 for an odd Domain or Range, a non-number in them, a Range pair with
  // max < min or no pair at all; compilation errors as CalculatorCompiler raises them.
  CalculatorFunction(EngineContext& ctx, const PdfObject& domain, const PdfObject& range,
                     ProviderHandle program);

  void Compute(const Fixed* in, Fixed* out) final;
  void ComputeFractions(const Fixed* in, Fixed* out) final;

  // Runs the program on the m inputs and leaves the stack as the program leaves it.
  void Execute(const Fixed* in);
  // The operand stack, bottom first.
  std::span<const CalculatorValue> Stack() const { return stack_.Values(); }
  std::span<const CalculatorRecord> Program() const { return {program_, program_size_}; }

 private:
  CalculatorStack stack_;
  CalculatorRecord* program_ = nullptr;
  size_t program_size_ = 0;
  // What runs: the program's records fused (calculator_fused_program.h).
  FusedCalculatorRecord* fused_ = nullptr;
  size_t fused_size_ = 0;
};

// Makes a calculator function of the program in `program` (the stream's decoded data).
PdfFunctionHandle CompileCalculatorFunction(EngineContext& ctx, const PdfObject& domain,
                                            const PdfObject& range, ProviderHandle program);

}  // namespace scryva
