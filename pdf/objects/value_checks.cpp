#include "pdf/objects/value_checks.h"

#include "runtime/engine_error.h"

namespace scryva {
namespace {

[[noreturn]] void WrongType(EngineContext& ctx) { ThrowRuntimeError(ctx, kMalformed); }

}  // namespace

bool PdfValueToBool(EngineContext& ctx, const PdfValue& value) {
  if (value.type != kValueBoolean) WrongType(ctx);
  return value.payload.integer != 0;
}

int32_t PdfValueToInt(EngineContext& ctx, const PdfValue& value) {
  if (value.type != kValueInteger) WrongType(ctx);
  return value.payload.integer;
}

int32_t PdfValueToIntSaturated(EngineContext& ctx, const PdfValue& value) {
  if (value.type == kValueInteger) return value.payload.integer;
  if (value.type == kValueOverflowInteger) return *value.payload.overflow;
  WrongType(ctx);
}

Fixed NumberToFixed(EngineContext& ctx, const PdfValue& value) {
  if (value.type == kValueReal) return value.payload.real;
  if (value.type == kValueInteger) return IntegerToFixedClamped(value.payload.integer);
  WrongType(ctx);
}

PdfReference ValueAsReference(EngineContext& ctx, const PdfValue& value) {
  if (value.type != kValueReference) WrongType(ctx);
  return *value.payload.reference;
}

const PdfName& ValueAsName(EngineContext& ctx, const PdfValue& value) {
  if (value.type != kValueName) WrongType(ctx);
  return *value.payload.name;
}

const PdfString& ValueAsString(EngineContext& ctx, const PdfValue& value) {
  if (value.type != kValueString) WrongType(ctx);
  return *value.payload.string;
}

const PdfContainer& ValueAsArray(EngineContext& ctx, const PdfValue& value) {
  if (value.type != kValueArray) WrongType(ctx);
  return *value.payload.container;
}

const PdfContainer& ValueAsDictionary(EngineContext& ctx, const PdfValue& value) {
  if (value.type != kValueDictionary) WrongType(ctx);
  return *value.payload.container;
}

int32_t NarrowInt64(EngineContext& ctx, int64_t value) {
  if (!FitsInt32(value)) ThrowRuntimeError(ctx, kOutOfRange);
  return static_cast<int32_t>(value);
}

}  // namespace scryva
