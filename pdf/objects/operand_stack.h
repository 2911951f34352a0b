#pragma once
// The stack the lexer pushes values onto, and the checked operations that read operands.

#include <cstddef>
#include <cstdint>

#include "pdf/objects/pdf_value.h"
#include "runtime/chunked_sequence.h"
#include "runtime/fixed.h"

namespace scryva {

class Arena;
class EngineContext;
class NameInterner;
struct PdfContainer;

// A view of a sequence of values and of the arena that holds their payloads: the parse
// stack of an object, the values of a container being parsed, or the operand stack of a
// content stream. The top is the last element. Pushes that allocate (names, strings,
// containers, cells) take their memory from the arena; runtime code 0 when it cannot grow.
class OperandStack {
 public:
  OperandStack(ChunkedSequence<PdfValue>& values, Arena& arena);

  EngineContext& Context() const { return values_->Context(); }
  Arena& ValueArena() const { return *arena_; }
  ChunkedSequence<PdfValue>& Values() const { return *values_; }
  size_t Count() const { return values_->Count(); }
  bool IsEmpty() const { return values_->IsEmpty(); }

  // The top value, left on the stack; runtime code 2 when the stack is empty.
  const PdfValue& Top() const { return values_->BackChecked(); }
  // Removes the top value; runtime code 2 when the stack is empty.
  void Pop() { values_->PopBackChecked(); }
  void Clear() { values_->Clear(); }

  void PushValue(const PdfValue& value) { values_->PushBack(value); }
  void PushNull() { PushValue(MakeNullValue()); }
  void PushBoolean(bool value) { PushValue(MakeBooleanValue(value)); }
  void PushInteger(int32_t value) { PushValue(MakeIntegerValue(value)); }
  void PushReal(Fixed value) { PushValue(MakeRealValue(value)); }
  // A reference in a fresh cell on the arena.
  void PushReference(int32_t number, int32_t generation);
  // An integer token beyond the 32-bit range: a fresh cell holding 2147483647, or
  // -2147483648 for a negative token, and `exact`, the token's value clamped to 64 bits.
  void PushOverflowInteger(bool negative, int64_t exact);
  // Room for a name or string of `length` bytes (and the terminating zero) on the arena;
  // the caller writes the bytes, then pushes it.
  PdfName* NewName(size_t length);
  PdfString* NewString(size_t length);

  // Names of the object being parsed that repeated names may share (see NameInterner);
  // null, the default, gives every name its own copy.
  NameInterner* Names() const { return names_; }
  void SetNameInterner(NameInterner* names) { names_ = names; }

  // Whether a number read as 16.16 was clamped since the last call, which clears it.
  void NoteClampedNumber() { clamped_number_ = true; }
  bool TakeClampedNumber() {
    const bool clamped = clamped_number_;
    clamped_number_ = false;
    return clamped;
  }

 private:
  ChunkedSequence<PdfValue>* values_;
  Arena* arena_;
  NameInterner* names_ = nullptr;
  bool clamped_number_ = false;
};

// A value on an operand stack together with the context to report its errors with.
struct Operand {
  const PdfValue* value = nullptr;
  EngineContext* ctx = nullptr;
};

// Checked top of a sequence of values: runtime code 2 when it is empty.
const PdfValue& ChunkedBack8(ChunkedSequence<PdfValue>& values);

// The top must be an integer (type 2): it is popped and returned. Runtime code 2 otherwise,
// or on an empty stack, and the stack is left as it was.
int32_t PopOperandInt(OperandStack& stack);
// The top as a 16.16 number, popped: an integer i gives i x 65536 for -32767 <= i <= 32767
// and saturates beyond (0x7FFFFFFF, or 0x80000001 for a negative i: -32768 saturates too);
// an out-of-range integer saturates the same way; a real is taken as it is (the lexer has
// saturated one beyond 32767 to +-0x7FFFFFFF). A saturated value is noted on the stack
// (NoteClampedNumber). Runtime code 2 for any other type or an empty stack, leaving the
// stack as it was.
Fixed PopOperandFixed(OperandStack& stack);
// The top operand checked for type 4, 5, 6 or 7 and left on the stack: the caller removes
// an operator's operands once it has used them. Runtime code 2 for another type or an empty
// stack.
Operand TopOperandAsName(OperandStack& stack);
Operand TopOperandAsString(OperandStack& stack);
Operand TopOperandAsArray(OperandStack& stack);
Operand TopOperandAsDictionary(OperandStack& stack);

}  // namespace scryva
