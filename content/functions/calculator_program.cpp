#include "content/functions/calculator_program.h"

#include <algorithm>

#include "content/functions/calculator_math.h"
#include "runtime/engine_error.h"

namespace scryva {

void CalculatorStack::Push(CalculatorValue value) {
  if (count_ >= kCalculatorStackLimit) ThrowRuntimeError(ctx_, kOutOfRange);
  slots_[count_++] = value;
}

const CalculatorValue& CalculatorStack::Peek(uint32_t depth) const {
  if (depth >= count_) ThrowRuntimeError(ctx_, depth == count_ ? kMalformed : kOutOfRange);
  return slots_[count_ - 1 - depth];
}

void CalculatorStack::Require(uint32_t n) const {
  if (count_ < n) ThrowRuntimeError(ctx_, kMalformed);
}

CalculatorValue CalculatorStack::Pop() {
  Require(1);
  return slots_[--count_];
}

bool CalculatorStack::PopBoolean() {
  const CalculatorValue top = Pop();
  if (top.type != CalculatorType::kBoolean) ThrowRuntimeError(ctx_, kMalformed);
  return top.value != 0;
}

int32_t CalculatorStack::PopInteger() {
  const CalculatorValue top = Pop();
  if (top.type != CalculatorType::kInteger) ThrowRuntimeError(ctx_, kMalformed);
  return top.value;
}

Fixed CalculatorStack::PopNumber() {
  const CalculatorValue top = Pop();
  switch (top.type) {
    case CalculatorType::kInteger: return CalculatorIntegerToFixed(top.value);
    case CalculatorType::kReal: return top.value;
    default: ThrowRuntimeError(ctx_, kMalformed);
  }
}

namespace {

class Machine {
 public:
  explicit Machine(CalculatorStack& stack) : stack_(stack), ctx_(stack.Context()) {}

  [[noreturn]] void Fail(int32_t code) { ThrowRuntimeError(ctx_, code); }

  // The two top operands (a below b), both numbers.
  void Numbers(CalculatorValue*& a, CalculatorValue*& b) {
    stack_.Require(2);
    a = stack_.Top(1);
    b = stack_.Top(0);
    if (!IsCalculatorNumber(*a) || !IsCalculatorNumber(*b)) Fail(kMalformed);
  }
  CalculatorValue* Number() {
    stack_.Require(1);
    CalculatorValue* v = stack_.Top(0);
    if (!IsCalculatorNumber(*v)) Fail(kMalformed);
    return v;
  }
  // Replaces the two top operands by one.
  void Replace2(CalculatorValue result) {
    *stack_.Top(1) = result;
    stack_.Drop(1);
  }

  void Add() {
    CalculatorValue *a, *b;
    Numbers(a, b);
    if (a->type == CalculatorType::kInteger && b->type == CalculatorType::kInteger) {
      Replace2(CalculatorInteger(SaturateInt32(int64_t{a->value} + b->value)));
    } else {
      Replace2(CalculatorReal(FixedAddSaturated(CalculatorAsFixed(*a), CalculatorAsFixed(*b))));
    }
  }
  void Mul() {
    CalculatorValue *a, *b;
    Numbers(a, b);
    if (a->type == CalculatorType::kInteger && b->type == CalculatorType::kInteger) {
      Replace2(CalculatorInteger(SaturateInt32(int64_t{a->value} * b->value)));
    } else {
      // FixedMul's rounding, without its wrap.
      const int64_t product = int64_t{CalculatorAsFixed(*a)} * CalculatorAsFixed(*b);
      Replace2(CalculatorReal(SaturateToFixed(product >> 16)));
    }
  }
  void Div() {
    CalculatorValue *a, *b;
    Numbers(a, b);
    const Fixed x = CalculatorAsFixed(*a);
    const Fixed y = CalculatorAsFixed(*b);
    if (FixedAbs(y) < kFixedOne && FixedMul(kFixedMax, FixedAbs(y)) < FixedAbs(x)) Fail(kOutOfRange);
    Replace2(CalculatorReal(FixedDiv(x, y)));
  }
  void IntegerDivide(bool remainder) {
    stack_.Require(2);
    const CalculatorValue* a = stack_.Top(1);
    const CalculatorValue* b = stack_.Top(0);
    if (a->type != CalculatorType::kInteger || b->type != CalculatorType::kInteger) {
      Fail(kMalformed);
    }
    if (b->value == 0) Fail(kOutOfRange);
    // INT32_MIN / -1 does not fit: the quotient saturates and the remainder is 0.
    const int64_t q = int64_t{a->value} / b->value;
    const int64_t r = int64_t{a->value} % b->value;
    Replace2(CalculatorInteger(remainder ? static_cast<int32_t>(r) : SaturateInt32(q)));
  }
  void Neg() {
    CalculatorValue* v = Number();
    if (v->type == CalculatorType::kInteger) {
      v->value = v->value == INT32_MIN ? INT32_MAX : -v->value;
    } else {
      v->value = FixedNegate(v->value);
    }
  }
  void Abs() {
    CalculatorValue* v = Number();
    if (v->type == CalculatorType::kInteger) {
      if (v->value < 0) v->value = v->value == INT32_MIN ? INT32_MAX : -v->value;
    } else {
      v->value = FixedAbs(v->value);
    }
  }
  // ceiling, floor, round and truncate: integers unchanged; reals with the fraction cleared
  // after adding `bias` (for truncate: 0xFFFF below zero only). Computed in 64 bits, so that
  // values near the top saturate instead of wrapping.
  void Whole(int64_t bias, bool toward_zero) {
    CalculatorValue* v = Number();
    if (v->type == CalculatorType::kInteger) return;
    if (toward_zero) bias = v->value < 0 ? kCalculatorFractionMask : 0;
    // Nothing here goes below the operand, so only the top needs a limit.
    const int64_t whole = (int64_t{v->value} + bias) & ~kCalculatorFractionMask;
    v->value = whole > kFixedMax ? kFixedMax : static_cast<Fixed>(whole);
  }
  void Cvi() {
    CalculatorValue* v = Number();
    if (v->type == CalculatorType::kReal) *v = CalculatorInteger(v->value / 65536);
  }
  void Cvr() {
    CalculatorValue* v = Number();
    if (v->type == CalculatorType::kInteger) *v = CalculatorReal(CalculatorIntegerToFixed(v->value));
  }
  // Replaces the top number by f(its 16.16 value) as a real.
  template <class F>
  void Real1(F f) {
    CalculatorValue* v = Number();
    *v = CalculatorReal(f(CalculatorAsFixed(*v)));
  }
  void Exp() {
    CalculatorValue *a, *b;
    Numbers(a, b);
    const Fixed base = CalculatorAsFixed(*a);
    const Fixed exponent = CalculatorAsFixed(*b);
    if (base < 0 && (exponent & kCalculatorFractionMask) != 0) Fail(kOutOfRange);
    Replace2(CalculatorReal(FixedPow(base, exponent)));
  }
  void Atan() {
    CalculatorValue *a, *b;
    Numbers(a, b);
    const Fixed num = CalculatorAsFixed(*a);
    const Fixed den = CalculatorAsFixed(*b);
    if (num == 0 && den == 0) Fail(kOutOfRange);
    Replace2(CalculatorReal(AtanDegrees(num, den)));
  }
  // eq and ne: two booleans or two numbers compared exactly; a boolean and a number differ.
  void Equal(bool negate) {
    stack_.Require(2);
    const CalculatorValue* a = stack_.Top(1);
    const CalculatorValue* b = stack_.Top(0);
    bool equal = false;
    if (IsCalculatorNumber(*a) && IsCalculatorNumber(*b)) {
      equal = CalculatorExact(*a) == CalculatorExact(*b);
    } else if (!IsCalculatorNumber(*a) && !IsCalculatorNumber(*b)) {
      equal = a->value == b->value;
    }
    Replace2(CalculatorBoolean(equal != negate));
  }
  // ge, gt, le, lt on numbers: sign of a - b, exactly.
  template <class Compare>
  void Order(Compare compare) {
    CalculatorValue *a, *b;
    Numbers(a, b);
    Replace2(CalculatorBoolean(compare(CalculatorExact(*a), CalculatorExact(*b))));
  }
  // and, or, xor: two booleans or two integers.
  template <class Op>
  void Bitwise(Op op) {
    stack_.Require(2);
    const CalculatorValue* a = stack_.Top(1);
    const CalculatorValue* b = stack_.Top(0);
    if (a->type != b->type || a->type == CalculatorType::kReal) Fail(kMalformed);
    Replace2(CalculatorValue{a->type, op(a->value, b->value)});
  }
  void Not() {
    stack_.Require(1);
    CalculatorValue* v = stack_.Top(0);
    switch (v->type) {
      case CalculatorType::kBoolean: v->value = v->value == 0 ? 1 : 0; break;
      case CalculatorType::kInteger: v->value = ~v->value; break;
      default: Fail(kMalformed);
    }
  }
  void Bitshift() {
    const int32_t shift = stack_.PopInteger();
    stack_.Require(1);
    CalculatorValue* v = stack_.Top(0);
    if (v->type != CalculatorType::kInteger) Fail(kMalformed);
    const auto bits = static_cast<uint32_t>(v->value);
    uint32_t shifted = 0;
    if (shift >= 0 && shift < 32) {
      shifted = bits << shift;
    } else if (shift < 0 && shift > -32) {
      shifted = bits >> -shift;
    }
    v->value = static_cast<int32_t>(shifted);
  }
  void Copy() {
    const int32_t n = stack_.PopInteger();
    if (n <= 0) return;
    stack_.Peek(static_cast<uint32_t>(n - 1));
    for (int32_t i = 0; i < n; ++i) stack_.Push(*stack_.Top(static_cast<uint32_t>(n - 1)));
  }
  void Index() {
    const int32_t n = stack_.PopInteger();
    if (n < 0) Fail(kMalformed);
    stack_.Push(stack_.Peek(static_cast<uint32_t>(n)));
  }
  void Roll() {
    const int32_t j = stack_.PopInteger();
    const int32_t n = stack_.PopInteger();
    if (n <= 0) Fail(kMalformed);
    stack_.Peek(static_cast<uint32_t>(n - 1));
    // Toward the top by j: the bottom n - (j mod n) operands move above the others.
    const int32_t shift = ((j % n) + n) % n;
    CalculatorValue* first = stack_.Top(static_cast<uint32_t>(n - 1));
    std::rotate(first, first + (n - shift), first + n);
  }

  void Run(std::span<const CalculatorRecord> program) {
    const CalculatorRecord* code = program.data();
    const size_t size = program.size();
    for (size_t pc = 0; pc < size; ++pc) {
      const CalculatorRecord& record = code[pc];
      switch (record.op) {
        case CalculatorOp::kPushInteger: stack_.Push(CalculatorInteger(record.operand)); break;
        case CalculatorOp::kPushReal: stack_.Push(CalculatorReal(record.operand)); break;
        case CalculatorOp::kPushBoolean: stack_.Push(CalculatorBoolean(record.operand != 0)); break;
        case CalculatorOp::kProcedure: Fail(kOutOfRange);
        case CalculatorOp::kJumpUnless:
          if (!stack_.PopBoolean()) pc += static_cast<size_t>(record.operand);
          break;
        case CalculatorOp::kJump: pc += static_cast<size_t>(record.operand); break;
        case CalculatorOp::kAbs: Abs(); break;
        case CalculatorOp::kAdd: Add(); break;
        case CalculatorOp::kAnd: Bitwise([](int32_t a, int32_t b) { return a & b; }); break;
        case CalculatorOp::kAtan: Atan(); break;
        case CalculatorOp::kBitshift: Bitshift(); break;
        case CalculatorOp::kCeiling: Whole(kCalculatorFractionMask, false); break;
        case CalculatorOp::kCopy: Copy(); break;
        case CalculatorOp::kCos: Real1(CosDegrees); break;
        case CalculatorOp::kCvi: Cvi(); break;
        case CalculatorOp::kCvr: Cvr(); break;
        case CalculatorOp::kDiv: Div(); break;
        case CalculatorOp::kDup: stack_.Push(stack_.Peek(0)); break;
        case CalculatorOp::kEq: Equal(false); break;
        case CalculatorOp::kExch: {
          stack_.Require(2);
          std::swap(*stack_.Top(0), *stack_.Top(1));
          break;
        }
        case CalculatorOp::kExp: Exp(); break;
        case CalculatorOp::kFloor: Whole(0, false); break;
        case CalculatorOp::kGe: Order([](int64_t a, int64_t b) { return a >= b; }); break;
        case CalculatorOp::kGt: Order([](int64_t a, int64_t b) { return a > b; }); break;
        case CalculatorOp::kIdiv: IntegerDivide(false); break;
        case CalculatorOp::kIndex: Index(); break;
        case CalculatorOp::kLe: Order([](int64_t a, int64_t b) { return a <= b; }); break;
        case CalculatorOp::kLn:
        case CalculatorOp::kLog: {
          CalculatorValue* v = Number();
          const Fixed x = CalculatorAsFixed(*v);
          if (x <= 0) Fail(kOutOfRange);
          *v = CalculatorReal(record.op == CalculatorOp::kLn ? FixedLn(x) : FixedLog10(x));
          break;
        }
        case CalculatorOp::kLt: Order([](int64_t a, int64_t b) { return a < b; }); break;
        case CalculatorOp::kMod: IntegerDivide(true); break;
        case CalculatorOp::kMul: Mul(); break;
        case CalculatorOp::kNe: Equal(true); break;
        case CalculatorOp::kNeg: Neg(); break;
        case CalculatorOp::kNot: Not(); break;
        case CalculatorOp::kOr: Bitwise([](int32_t a, int32_t b) { return a | b; }); break;
        case CalculatorOp::kPop: stack_.Pop(); break;
        case CalculatorOp::kRoll: Roll(); break;
        case CalculatorOp::kRound: Whole(0x8000, false); break;
        case CalculatorOp::kSin: Real1(SinDegrees); break;
        case CalculatorOp::kSqrt: {
          CalculatorValue* v = Number();
          const Fixed x = CalculatorAsFixed(*v);
          if (x < 0) Fail(kOutOfRange);
          *v = CalculatorReal(FixedSquareRoot(x));
          break;
        }
        case CalculatorOp::kTruncate: Whole(0, true); break;
        case CalculatorOp::kXor: Bitwise([](int32_t a, int32_t b) { return a ^ b; }); break;
      }
    }
  }

 private:
  CalculatorStack& stack_;
  EngineContext& ctx_;
};

}  // namespace

void RunCalculatorProcedure(std::span<const CalculatorRecord> program, CalculatorStack& stack) {
  Machine(stack).Run(program);
}

}  // namespace scryva
