#pragma once
// Evaluating a function in its value form (16.16) or its byte form (8-bit samples).

#include <cstddef>
#include <cstdint>

#include "content/functions/pdf_function.h"
#include "runtime/chunked_sequence.h"

namespace scryva {

// The routine an evaluator runs, chosen once by the function's type when it is bound. It
// reads m inputs starting at `in`, `in_step` bytes apart, and writes n outputs starting at
// `out`, `out_step` bytes apart (4 for adjacent 16.16 values, 1 for adjacent bytes; any
// step works, 0 included). Values are 16.16 words in the value form and bytes in the byte
// form.
using FunctionRoutine = void (*)(PdfFunction& function, std::byte* out, ptrdiff_t out_step,
                                 const std::byte* in, ptrdiff_t in_step);

// Holds a reference on its function. Binding a function of an unknown type is runtime
// code 2.
class PdfFunctionEvaluator {
 public:
  PdfFunctionEvaluator(EngineContext& ctx, PdfFunctionHandle function);

  void Evaluate(Fixed* out, ptrdiff_t out_step, const Fixed* in, ptrdiff_t in_step) const {
    routine_(*function_, reinterpret_cast<std::byte*>(out), out_step,
             reinterpret_cast<const std::byte*>(in), in_step);
  }
  // Adjacent values.
  void Evaluate(const Fixed* in, Fixed* out) const {
    Evaluate(out, sizeof(Fixed), in, sizeof(Fixed));
  }
  PdfFunction& Function() const { return *function_; }
  EngineContext& Context() const { return *ctx_; }

 private:
  EngineContext* ctx_;
  PdfFunctionHandle function_;
  FunctionRoutine routine_;
};

class PdfFunctionSampleEvaluator {
 public:
  PdfFunctionSampleEvaluator(EngineContext& ctx, PdfFunctionHandle function);

  void Evaluate(uint8_t* out, ptrdiff_t out_step, const uint8_t* in, ptrdiff_t in_step) const {
    routine_(*function_, reinterpret_cast<std::byte*>(out), out_step,
             reinterpret_cast<const std::byte*>(in), in_step);
  }
  void Evaluate(const uint8_t* in, uint8_t* out) const { Evaluate(out, 1, in, 1); }
  PdfFunction& Function() const { return *function_; }
  EngineContext& Context() const { return *ctx_; }

 private:
  EngineContext* ctx_;
  PdfFunctionHandle function_;
  FunctionRoutine routine_;
};

// Appends an evaluator bound to `function` (the shading function set keeps one per
// function).
PdfFunctionEvaluator& AppendFunctionEvaluator(ChunkedSequence<PdfFunctionEvaluator>& list,
                                              EngineContext& ctx, PdfFunctionHandle function);

}  // namespace scryva
