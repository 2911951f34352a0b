#pragma once
// Compiled calculator programs and the machine that runs them.

#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/fixed.h"

namespace scryva {

class EngineContext;

// An operand: a boolean (0 or 1), a signed integer or a 16.16 real.
enum class CalculatorType : int32_t { kBoolean = 1, kInteger = 2, kReal = 3 };

struct CalculatorValue {
  CalculatorType type = CalculatorType::kInteger;
  int32_t value = 0;

  friend bool operator==(const CalculatorValue&, const CalculatorValue&) = default;
};

constexpr CalculatorValue CalculatorBoolean(bool b) { return {CalculatorType::kBoolean, b ? 1 : 0}; }
constexpr CalculatorValue CalculatorInteger(int32_t i) { return {CalculatorType::kInteger, i}; }
constexpr CalculatorValue CalculatorReal(Fixed f) { return {CalculatorType::kReal, f}; }

// What a record does. The operators keep their names; the rest are the literals and the
// control records that braces, "if" and "ifelse" compile into.
enum class CalculatorOp : uint8_t {
  kPushInteger,    // operand: the integer
  kPushReal,       // operand: the 16.16 value
  kPushBoolean,    // operand: 0 or 1
  // A procedure that no "if" or "ifelse" took: running it is runtime code 1. Operand: the
  // number of records of its body, which follow it.
  kProcedure,
  // Pops a boolean; when false, skips `operand` records.
  kJumpUnless,
  // Skips `operand` records.
  kJump,
  kAbs, kAdd, kAnd, kAtan, kBitshift, kCeiling, kCopy, kCos, kCvi, kCvr, kDiv, kDup, kEq,
  kExch, kExp, kFloor, kGe, kGt, kIdiv, kIndex, kLe, kLn, kLog, kLt, kMod, kMul, kNe, kNeg,
  kNot, kOr, kPop, kRoll, kRound, kSin, kSqrt, kTruncate, kXor,
};

struct CalculatorRecord {
  CalculatorOp op;
  int32_t operand = 0;
};

// The operand stack. A program has no loops, but "copy" can double the stack at every step,
// so its depth is bounded like a PostScript interpreter's operand stack: a push beyond
// kCalculatorStackLimit operands is runtime code 1.
inline constexpr uint32_t kCalculatorStackLimit = 100;

class CalculatorStack {
 public:
  // `slots` holds kCalculatorStackLimit values.
  CalculatorStack(EngineContext& ctx, CalculatorValue* slots) : ctx_(ctx), slots_(slots) {}

  EngineContext& Context() const { return ctx_; }
  uint32_t Count() const { return count_; }
  std::span<const CalculatorValue> Values() const { return {slots_, count_}; }
  void Clear() { count_ = 0; }

  void Push(CalculatorValue value);
  // The operand `depth` below the top (0: the top). Runtime code 2 when depth equals the
  // count and code 1 when it exceeds it.
  const CalculatorValue& Peek(uint32_t depth) const;
  // Runtime code 2 when the stack holds fewer than n operands.
  void Require(uint32_t n) const;
  // The top, removed; runtime code 2 on an empty stack.
  CalculatorValue Pop();
  // The top as a boolean / integer, removed; runtime code 2 for another type.
  bool PopBoolean();
  int32_t PopInteger();
  // The top as a 16.16 number, removed: an integer within -32767..32767 exactly, beyond
  // saturated to 0x7FFFFFFF or 0x80000001; runtime code 2 for a boolean.
  Fixed PopNumber();

  // For the machine's in-place operators: the top slots, which exist after Require.
  CalculatorValue* Top(uint32_t depth) { return &slots_[count_ - 1 - depth]; }
  void Drop(uint32_t n) { count_ -= n; }

  // For a machine that keeps the count in a register while it runs: all kCalculatorStackLimit
  // slots, and the count it leaves.
  CalculatorValue* Slots() { return slots_; }
  void SetCount(uint32_t count) { count_ = count; }

 private:
  EngineContext& ctx_;
  CalculatorValue* slots_;
  uint32_t count_ = 0;
};

// An integer taken as a 16.16 real: exact within -32767..32767, saturated beyond.
constexpr Fixed CalculatorIntegerToFixed(int32_t i) {
  if (i > 32767) return kFixedMax;
  if (i < -32767) return -kFixedMax;
  return i * kFixedOne;
}

// The fraction bits of a 16.16 real.
inline constexpr int64_t kCalculatorFractionMask = 0xFFFF;
// Every operand but a boolean is a number.
constexpr bool IsCalculatorNumber(CalculatorValue v) { return v.type != CalculatorType::kBoolean; }
// A number as a 16.16 real.
constexpr Fixed CalculatorAsFixed(CalculatorValue v) {
  return v.type == CalculatorType::kInteger ? CalculatorIntegerToFixed(v.value) : v.value;
}
// The exact value of a number with 16 fraction bits, for comparisons that must not round.
constexpr int64_t CalculatorExact(CalculatorValue v) {
  return v.type == CalculatorType::kInteger ? int64_t{v.value} * 65536 : int64_t{v.value};
}

// Runs the records in order on the stack. Jumps only go forward, so every record runs at
// most once. Runtime codes 1 and 2 as the operators define them.
void RunCalculatorProcedure(std::span<const CalculatorRecord> program, CalculatorStack& stack);

}  // namespace scryva
