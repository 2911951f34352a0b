#pragma once
// FunctionType 3: one input divided into intervals, each served by a one-input sub-function.

#include <cstdint>

#include "content/functions/pdf_function.h"
#include "pdf/objects/optional_object.h"
#include "runtime/heap_vector.h"  // ArenaVector

namespace scryva {

// k sub-functions over the Domain cut at k - 1 Bounds; an input in interval i is mapped by
// Encode pair i onto sub-function i's input. An input equal to a bound belongs to the
// interval on its right.
class StitchingFunction final : public PdfFunction {
 public:
  // Reads the Domain (runtime code 2 unless it has one pair). The rest follows with
  // ReadParts once the object exists, so that the sub-functions are not parsed while this
  // object's own allocation is still open: ten nested levels would otherwise hold ten
  // allocation guards at once.
  StitchingFunction(EngineContext& ctx, const PdfObject& domain);

  // Parses the Functions (each at nesting `depth`), then reads the Range (its output count
  // is the sub-functions'), Bounds and Encode. Runtime code 2 unless there is at least one
  // sub-function; every one is a dictionary or stream with one input and the first one's
  // output count; the Range (when given) has a pair per output; Bounds holds k - 1 ascending
  // values within the Domain; Encode holds 2k values.
  void ReadParts(const PdfObject& functions, const OptionalObject& range, const PdfObject& bounds,
                 const PdfObject& encode, int depth);

  void Compute(const Fixed* in, Fixed* out) final;
  void ComputeFractions(const Fixed* in, Fixed* out) final;
  size_t MemorySize() const final;

  // The sub-function that serves x and the input it receives there.
  struct Selection {
    uint32_t index;
    Fixed input;
  };
  Selection Select(Fixed x) const;
  uint32_t SubFunctionCount() const { return static_cast<uint32_t>(functions_.Size()); }
  const PdfFunction& SubFunction(uint32_t i) const { return *functions_[i]; }

 private:
  ArenaVector<PdfFunctionHandle> functions_;
  Fixed* bounds_ = nullptr;         // k - 1 values
  FixedInterval* encode_ = nullptr;  // k pairs
};

}  // namespace scryva
