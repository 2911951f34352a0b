#pragma once
// Typed checks that turn a value into a plain number, flag, reference or text, or throw.

#include <cstdint>
#include <optional>

#include "pdf/objects/pdf_value.h"
#include "runtime/fixed.h"

namespace scryva {

class EngineContext;

// Every check raises runtime code 2 for a value of another type: malformed files reach them.

// A boolean's truth.
bool PdfValueToBool(EngineContext& ctx, const PdfValue& value);
// An integer (type 2 only: reals and out-of-range integers are code 2).
int32_t PdfValueToInt(EngineContext& ctx, const PdfValue& value);
// An integer, or an out-of-range integer's saturated value.
int32_t PdfValueToIntSaturated(EngineContext& ctx, const PdfValue& value);
// A number as 16.16: a real unchanged; an integer clamped to -32768..32767 first, so 40000
// gives 0x7FFF0000 and -40000 gives 0x80000000.
Fixed NumberToFixed(EngineContext& ctx, const PdfValue& value);
inline Fixed PdfValueToFixed(EngineContext& ctx, const PdfValue& value) {
  return NumberToFixed(ctx, value);
}
PdfReference ValueAsReference(EngineContext& ctx, const PdfValue& value);
const PdfName& ValueAsName(EngineContext& ctx, const PdfValue& value);
const PdfString& ValueAsString(EngineContext& ctx, const PdfValue& value);
const PdfContainer& ValueAsArray(EngineContext& ctx, const PdfValue& value);
const PdfContainer& ValueAsDictionary(EngineContext& ctx, const PdfValue& value);

// Whether a 64-bit quantity fits a signed 32-bit one.
constexpr bool FitsInt32(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }
// The 32-bit value; runtime code 1 when it does not fit.
int32_t NarrowInt64(EngineContext& ctx, int64_t value);
constexpr int64_t WidenToInt64(int32_t value) { return value; }

}  // namespace scryva
