#include "pdf/objects/operand_stack.h"

#include <new>

#include "runtime/arena.h"
#include "runtime/engine_error.h"
#include "runtime/size_checks.h"

namespace scryva {
namespace {

// The payload cells of reference and out-of-range integer values.
constexpr int32_t kOverflowPositive = 2147483647;
constexpr int32_t kOverflowNegative = -2147483647 - 1;

template <class Text>
Text* NewText(Arena& arena, size_t length) {
  // Lengths are counted in 32 bits; a token cannot be longer than a block anyway.
  if (length > static_cast<size_t>(INT32_MAX) - sizeof(Text) - 1) {
    ThrowRuntimeError(arena.Context(), kOutOfRange);
  }
  void* memory = arena.Allocate(sizeof(Text) + length + 1);
  Text* text = ::new (memory) Text{static_cast<int32_t>(length)};
  text->MutableBytes()[length] = 0;
  return text;
}

Operand TopOfType(OperandStack& stack, uint32_t type) {
  const PdfValue& top = stack.Top();
  if (top.type != type) ThrowRuntimeError(stack.Context(), kMalformed);
  return Operand{&top, &stack.Context()};
}

}  // namespace

OperandStack::OperandStack(ChunkedSequence<PdfValue>& values, Arena& arena)
    : values_(&values), arena_(&arena) {}

void OperandStack::PushReference(int32_t number, int32_t generation) {
  PdfReference* cell = arena_->New<PdfReference>(PdfReference{number, generation});
  PushValue(MakeReferenceValue(cell));
}

void OperandStack::PushOverflowInteger(bool negative, int64_t exact) {
  OverflowInteger* cell =
      arena_->New<OverflowInteger>(negative ? kOverflowNegative : kOverflowPositive, exact);
  PushValue(MakeOverflowValue(cell));
}

PdfName* OperandStack::NewName(size_t length) { return NewText<PdfName>(*arena_, length); }

PdfString* OperandStack::NewString(size_t length) {
  return NewText<PdfString>(*arena_, length);
}

const PdfValue& ChunkedBack8(ChunkedSequence<PdfValue>& values) { return values.BackChecked(); }

int32_t PopOperandInt(OperandStack& stack) {
  const PdfValue& top = stack.Top();
  if (top.type != kValueInteger) ThrowRuntimeError(stack.Context(), kMalformed);
  const int32_t value = top.payload.integer;
  stack.Pop();
  return value;
}

Fixed PopOperandFixed(OperandStack& stack) {
  const PdfValue& top = stack.Top();
  Fixed value;
  bool clamped = false;
  switch (top.type) {
    case kValueInteger:
      value = IntToFixedSaturated(top.payload.integer);
      clamped = top.payload.integer > 32767 || top.payload.integer < -32767;
      break;
    case kValueOverflowInteger:
      value = IntToFixedSaturated(*top.payload.overflow);
      clamped = true;
      break;
    case kValueReal:
      value = top.payload.real;
      clamped = value == kFixedMax || value == -kFixedMax;
      break;
    default:
      ThrowRuntimeError(stack.Context(), kMalformed);
  }
  if (clamped) stack.NoteClampedNumber();
  stack.Pop();
  return value;
}

Operand TopOperandAsName(OperandStack& stack) { return TopOfType(stack, kValueName); }
Operand TopOperandAsString(OperandStack& stack) { return TopOfType(stack, kValueString); }
Operand TopOperandAsArray(OperandStack& stack) { return TopOfType(stack, kValueArray); }
Operand TopOperandAsDictionary(OperandStack& stack) {
  return TopOfType(stack, kValueDictionary);
}

}  // namespace scryva
