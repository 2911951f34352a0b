#include "content/functions/calculator_fused_program.h"

#include <algorithm>
#include <cstring>

#include "content/functions/calculator_math.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

using Op = CalculatorOp;
using Form = CalculatorForm;
using Value = CalculatorValue;

// ---------------------------------------------------------------------------------------
// Running: each operator on values, with the checks and codes of the plain machine.

// How far roll moves n > 0 operands toward the top for j: j modulo n, made positive.
constexpr int32_t RollShift(int32_t n, int32_t j) {
  return static_cast<int32_t>(((int64_t{j} % n) + n) % n);
}

[[noreturn, gnu::noinline, gnu::cold]] void Fail(EngineContext& ctx, int32_t code) {
  ThrowRuntimeError(ctx, code);
}

inline bool IsInteger(Value v) { return v.type == CalculatorType::kInteger; }

inline void Numbers(EngineContext& ctx, Value a, Value b) {
  if (!IsCalculatorNumber(a) || !IsCalculatorNumber(b)) Fail(ctx, kMalformed);
}

// The result of a binary operator on a (below) and b (the top).
template <Op kOp>
[[gnu::always_inline]] inline Value Binary(EngineContext& ctx, Value a, Value b) {
  if constexpr (kOp == Op::kAdd) {
    Numbers(ctx, a, b);
    if (IsInteger(a) && IsInteger(b)) return CalculatorInteger(SaturateInt32(int64_t{a.value} + b.value));
    // FixedAddSaturated: a sum that does not fit saturates by the sign of its operands.
    const int64_t sum = int64_t{CalculatorAsFixed(a)} + CalculatorAsFixed(b);
    if (sum > INT32_MAX) return CalculatorReal(kFixedMax);
    if (sum < INT32_MIN) return CalculatorReal(kFixedMin);
    return CalculatorReal(static_cast<Fixed>(sum));
  } else if constexpr (kOp == Op::kMul) {
    Numbers(ctx, a, b);
    if (IsInteger(a) && IsInteger(b)) return CalculatorInteger(SaturateInt32(int64_t{a.value} * b.value));
    const int64_t product = (int64_t{CalculatorAsFixed(a)} * CalculatorAsFixed(b)) >> 16;
    return CalculatorReal(static_cast<Fixed>(std::clamp<int64_t>(product, kFixedMin, kFixedMax)));
  } else if constexpr (kOp == Op::kDiv) {
    Numbers(ctx, a, b);
    const Fixed x = CalculatorAsFixed(a);
    const Fixed y = CalculatorAsFixed(b);
    if (FixedAbs(y) < kFixedOne && FixedMul(kFixedMax, FixedAbs(y)) < FixedAbs(x)) Fail(ctx, kOutOfRange);
    return CalculatorReal(FixedDiv(x, y));
  } else if constexpr (kOp == Op::kIdiv || kOp == Op::kMod) {
    if (!IsInteger(a) || !IsInteger(b)) Fail(ctx, kMalformed);
    if (b.value == 0) Fail(ctx, kOutOfRange);
    if constexpr (kOp == Op::kIdiv) return CalculatorInteger(SaturateInt32(int64_t{a.value} / b.value));
    else return CalculatorInteger(static_cast<int32_t>(int64_t{a.value} % b.value));
  } else if constexpr (kOp == Op::kExp) {
    Numbers(ctx, a, b);
    const Fixed base = CalculatorAsFixed(a);
    const Fixed exponent = CalculatorAsFixed(b);
    if (base < 0 && (exponent & kCalculatorFractionMask) != 0) Fail(ctx, kOutOfRange);
    return CalculatorReal(FixedPow(base, exponent));
  } else if constexpr (kOp == Op::kAtan) {
    Numbers(ctx, a, b);
    const Fixed num = CalculatorAsFixed(a);
    const Fixed den = CalculatorAsFixed(b);
    if (num == 0 && den == 0) Fail(ctx, kOutOfRange);
    return CalculatorReal(AtanDegrees(num, den));
  } else if constexpr (kOp == Op::kEq || kOp == Op::kNe) {
    bool equal = false;
    if (IsCalculatorNumber(a) && IsCalculatorNumber(b)) {
      equal = CalculatorExact(a) == CalculatorExact(b);
    } else if (!IsCalculatorNumber(a) && !IsCalculatorNumber(b)) {
      equal = a.value == b.value;
    }
    return CalculatorBoolean(equal != (kOp == Op::kNe));
  } else if constexpr (kOp == Op::kGe || kOp == Op::kGt || kOp == Op::kLe || kOp == Op::kLt) {
    Numbers(ctx, a, b);
    const int64_t x = CalculatorExact(a);
    const int64_t y = CalculatorExact(b);
    if constexpr (kOp == Op::kGe) return CalculatorBoolean(x >= y);
    else if constexpr (kOp == Op::kGt) return CalculatorBoolean(x > y);
    else if constexpr (kOp == Op::kLe) return CalculatorBoolean(x <= y);
    else return CalculatorBoolean(x < y);
  } else if constexpr (kOp == Op::kAnd || kOp == Op::kOr || kOp == Op::kXor) {
    if (a.type != b.type || a.type == CalculatorType::kReal) Fail(ctx, kMalformed);
    if constexpr (kOp == Op::kAnd) return Value{a.type, a.value & b.value};
    else if constexpr (kOp == Op::kOr) return Value{a.type, a.value | b.value};
    else return Value{a.type, a.value ^ b.value};
  } else {
    static_assert(kOp == Op::kBitshift);
    if (!IsInteger(a) || !IsInteger(b)) Fail(ctx, kMalformed);
    const auto bits = static_cast<uint32_t>(a.value);
    const int32_t shift = b.value;
    uint32_t shifted = 0;
    if (shift >= 0 && shift < 32) {
      shifted = bits << shift;
    } else if (shift < 0 && shift > -32) {
      shifted = bits >> -shift;
    }
    return CalculatorInteger(static_cast<int32_t>(shifted));
  }
}

// ceiling, floor, round and truncate on a real.
inline Fixed Whole(Fixed v, int64_t bias) {
  const int64_t whole = (int64_t{v} + bias) & ~kCalculatorFractionMask;
  return whole > kFixedMax ? kFixedMax : static_cast<Fixed>(whole);
}

// The result of a unary operator on v.
template <Op kOp>
[[gnu::always_inline]] inline Value Unary(EngineContext& ctx, Value v) {
  if constexpr (kOp == Op::kNot) {
    switch (v.type) {
      case CalculatorType::kBoolean: return CalculatorBoolean(v.value == 0);
      case CalculatorType::kInteger: return CalculatorInteger(~v.value);
      default: Fail(ctx, kMalformed);
    }
  } else {
    if (!IsCalculatorNumber(v)) Fail(ctx, kMalformed);
    if constexpr (kOp == Op::kNeg) {
      if (IsInteger(v)) return CalculatorInteger(v.value == INT32_MIN ? INT32_MAX : -v.value);
      return CalculatorReal(FixedNegate(v.value));
    } else if constexpr (kOp == Op::kAbs) {
      if (IsInteger(v)) return CalculatorInteger(v.value >= 0 ? v.value : v.value == INT32_MIN ? INT32_MAX : -v.value);
      return CalculatorReal(FixedAbs(v.value));
    } else if constexpr (kOp == Op::kCeiling) {
      return IsInteger(v) ? v : CalculatorReal(Whole(v.value, kCalculatorFractionMask));
    } else if constexpr (kOp == Op::kFloor) {
      return IsInteger(v) ? v : CalculatorReal(Whole(v.value, 0));
    } else if constexpr (kOp == Op::kRound) {
      return IsInteger(v) ? v : CalculatorReal(Whole(v.value, 0x8000));
    } else if constexpr (kOp == Op::kTruncate) {
      if (IsInteger(v)) return v;
      return CalculatorReal(Whole(v.value, v.value < 0 ? kCalculatorFractionMask : 0));
    } else if constexpr (kOp == Op::kCvi) {
      return IsInteger(v) ? v : CalculatorInteger(v.value / 65536);
    } else if constexpr (kOp == Op::kCvr) {
      return IsInteger(v) ? CalculatorReal(CalculatorIntegerToFixed(v.value)) : v;
    } else if constexpr (kOp == Op::kSin) {
      return CalculatorReal(SinDegrees(CalculatorAsFixed(v)));
    } else if constexpr (kOp == Op::kCos) {
      return CalculatorReal(CosDegrees(CalculatorAsFixed(v)));
    } else if constexpr (kOp == Op::kLn || kOp == Op::kLog) {
      const Fixed x = CalculatorAsFixed(v);
      if (x <= 0) Fail(ctx, kOutOfRange);
      return CalculatorReal(kOp == Op::kLn ? FixedLn(x) : FixedLog10(x));
    } else {
      static_assert(kOp == Op::kSqrt);
      const Fixed x = CalculatorAsFixed(v);
      if (x < 0) Fail(ctx, kOutOfRange);
      return CalculatorReal(FixedSquareRoot(x));
    }
  }
}

// Stores a value as one 64-bit word. Stack operators move values whole, and a load of a
// word that two 32-bit stores wrote stalls until both retire.
[[gnu::always_inline]] inline void Put(Value& slot, Value v) {
  const uint64_t word = static_cast<uint32_t>(v.type) | uint64_t{static_cast<uint32_t>(v.value)} << 32;
  std::memcpy(static_cast<void*>(&slot), &word, sizeof word);
}

// The switch key of an operator in one of its forms.
constexpr uint32_t Key(Op op, Form form) { return static_cast<uint32_t>(op) * 8 + static_cast<uint32_t>(form); }

// The stack as locals: the compiler keeps `count` in a register through the whole run.
struct Registers {
  EngineContext& ctx;
  Value* slots;
  uint32_t count;

  // Room for `n` more operands; the plain machine's push fails with code 1 beyond the limit.
  [[gnu::always_inline]] void Room(uint32_t n) {
    if (count + n > kCalculatorStackLimit) Fail(ctx, kOutOfRange);
  }
  // At least `n` operands.
  [[gnu::always_inline]] void Require(uint32_t n) {
    if (count < n) Fail(ctx, kMalformed);
  }
  [[gnu::always_inline]] Value& Top(uint32_t depth) { return slots[count - 1 - depth]; }
  // Peek's rule: depth equal to the count is code 2, beyond it code 1.
  [[gnu::always_inline]] void Reach(uint32_t depth) {
    if (depth >= count) Fail(ctx, depth == count ? kMalformed : kOutOfRange);
  }
  [[gnu::always_inline]] int32_t PopInteger() {
    Require(1);
    const Value v = slots[--count];
    if (!IsInteger(v)) Fail(ctx, kMalformed);
    return v.value;
  }

  template <Op kOp>
  [[gnu::always_inline]] void BinaryOnStack() {
    Require(2);
    Put(Top(1), Binary<kOp>(ctx, Top(1), Top(0)));
    --count;
  }
  // The literal would have been pushed first, then the operator taken two.
  template <Op kOp>
  [[gnu::always_inline]] void BinaryWithLiteral(Value literal) {
    Room(1);
    Require(1);
    Put(Top(0), Binary<kOp>(ctx, Top(0), literal));
  }
  template <Op kOp>
  [[gnu::always_inline]] bool CompareOnStack() {
    Require(2);
    const bool result = Binary<kOp>(ctx, Top(1), Top(0)).value != 0;
    count -= 2;
    return result;
  }
  template <Op kOp>
  [[gnu::always_inline]] bool CompareWithLiteral(Value literal) {
    Room(1);
    Require(1);
    const bool result = Binary<kOp>(ctx, Top(0), literal).value != 0;
    --count;
    return result;
  }
  // "exch sub": the top minus the operand below it, as exch, neg and add compute it.
  [[gnu::always_inline]] void ExchSubtract() {
    Require(2);
    Put(Top(1), Binary<Op::kAdd>(ctx, Top(0), Unary<Op::kNeg>(ctx, Top(1))));
    --count;
  }
  // "x exch sub": x minus the top.
  [[gnu::always_inline]] void LiteralExchSubtract(Value literal) {
    Room(1);
    Require(1);
    Put(Top(0), Binary<Op::kAdd>(ctx, literal, Unary<Op::kNeg>(ctx, Top(0))));
  }
  template <Op kOp>
  [[gnu::always_inline]] void UnaryOnStack() {
    Require(1);
    Put(Top(0), Unary<kOp>(ctx, Top(0)));
  }

  [[gnu::always_inline]] void Copy(int32_t n) {
    if (n <= 0) return;
    Reach(static_cast<uint32_t>(n - 1));
    Room(static_cast<uint32_t>(n));
    // Programs copy one to four operands; a block copy's setup costs more than that.
    const Value* from = slots + count - n;
    for (int32_t i = 0; i < n; ++i) slots[count + static_cast<uint32_t>(i)] = from[i];
    count += static_cast<uint32_t>(n);
  }
  [[gnu::always_inline]] void Index(int32_t n) {
    if (n < 0) Fail(ctx, kMalformed);
    Reach(static_cast<uint32_t>(n));
    Room(1);
    slots[count] = Top(static_cast<uint32_t>(n));
    ++count;
  }
  [[gnu::always_inline]] void Roll(int32_t n, int32_t j) {
    if (n <= 0) Fail(ctx, kMalformed);
    Reach(static_cast<uint32_t>(n - 1));
    Rotate(n, RollShift(n, j));
  }
  // The top n operands moved toward the top by `shift` (0 <= shift < n), which Reach allowed.
  [[gnu::always_inline]] void Rotate(int32_t n, int32_t shift) {
    Value* first = &Top(static_cast<uint32_t>(n - 1));
    if (n == 3 && shift == 1) {
      // "3 1 roll", the commonest: a b c -> c a b.
      const Value c = first[2];
      first[2] = first[1];
      first[1] = first[0];
      first[0] = c;
    } else {
      std::rotate(first, first + (n - shift), first + n);
    }
  }
};

// ---------------------------------------------------------------------------------------
// Fusing

bool IsLiteral(Op op) { return op == Op::kPushInteger || op == Op::kPushReal || op == Op::kPushBoolean; }

Value LiteralOf(const CalculatorRecord& r) {
  switch (r.op) {
    case Op::kPushInteger: return CalculatorInteger(r.operand);
    case Op::kPushReal: return CalculatorReal(r.operand);
    default: return CalculatorBoolean(r.operand != 0);
  }
}

// The operators of two operands that replace them by one value.
bool IsBinary(Op op) {
  switch (op) {
    case Op::kAdd: case Op::kMul: case Op::kDiv: case Op::kIdiv: case Op::kMod: case Op::kExp:
    case Op::kAtan: case Op::kEq: case Op::kNe: case Op::kGe: case Op::kGt: case Op::kLe:
    case Op::kLt: case Op::kAnd: case Op::kOr: case Op::kXor: case Op::kBitshift:
      return true;
    default:
      return false;
  }
}

// The binary operators whose result is always a boolean.
bool IsComparison(Op op) {
  switch (op) {
    case Op::kEq: case Op::kNe: case Op::kGe: case Op::kGt: case Op::kLe: case Op::kLt: return true;
    default: return false;
  }
}

bool IsJump(Op op) { return op == Op::kJumpUnless || op == Op::kJump; }

// Applies a unary operator to a literal at compile time where it cannot fail: on numbers
// those that reject nothing, and not on booleans and integers. False leaves it to run time.
bool FoldUnary(EngineContext& ctx, Op op, Value& v) {
  const bool number = v.type != CalculatorType::kBoolean;
  switch (op) {
    case Op::kNeg: if (number) v = Unary<Op::kNeg>(ctx, v); return number;
    case Op::kAbs: if (number) v = Unary<Op::kAbs>(ctx, v); return number;
    case Op::kCvi: if (number) v = Unary<Op::kCvi>(ctx, v); return number;
    case Op::kCvr: if (number) v = Unary<Op::kCvr>(ctx, v); return number;
    case Op::kCeiling: if (number) v = Unary<Op::kCeiling>(ctx, v); return number;
    case Op::kFloor: if (number) v = Unary<Op::kFloor>(ctx, v); return number;
    case Op::kRound: if (number) v = Unary<Op::kRound>(ctx, v); return number;
    case Op::kTruncate: if (number) v = Unary<Op::kTruncate>(ctx, v); return number;
    case Op::kNot:
      if (v.type == CalculatorType::kReal) return false;
      v = Unary<Op::kNot>(ctx, v);
      return true;
    default: return false;
  }
}

class Fuser {
 public:
  Fuser(EngineContext& ctx, std::span<const CalculatorRecord> program)
      : ctx_(ctx), program_(program), target_(ctx), start_(ctx), fused_(ctx) {}

  HeapVector<FusedCalculatorRecord> Fuse() {
    const size_t size = program_.size();
    target_.InsertCopies(0, size + 1, false);
    for (size_t pc = 0; pc < size; ++pc) {
      if (IsJump(program_[pc].op)) target_[pc + 1 + static_cast<size_t>(program_[pc].operand)] = true;
    }
    // Where each record's fused record starts; the jumps are rewritten once all are known.
    start_.InsertCopies(0, size + 1, 0);
    HeapVector<size_t> jumps(fused_.Context());
    size_t pc = 0;
    while (pc < size) {
      const size_t first = pc;
      FusedCalculatorRecord record = Next(pc);
      if (IsJump(record.op) || record.form == Form::kOnStackJumpUnless ||
          record.form == Form::kLiteralJumpUnless) {
        jumps.PushBack(fused_.Size());
      }
      for (size_t i = first; i < pc; ++i) start_[i] = fused_.Size();
      fused_.PushBack(record);
    }
    start_[size] = fused_.Size();
    for (size_t at : jumps) {
      // `extra` holds the old index of the jump's target until here.
      FusedCalculatorRecord& jump = fused_[at];
      jump.extra = static_cast<int32_t>(start_[static_cast<size_t>(jump.extra)] - at - 1);
    }
    return std::move(fused_);
  }

 private:
  // Whether record i exists and may join the records before it.
  bool Joinable(size_t i) const { return i < program_.size() && !target_[i]; }

  // The old index a jump at `pc` lands on.
  int32_t TargetOf(size_t pc) const {
    return static_cast<int32_t>(pc + 1 + static_cast<size_t>(program_[pc].operand));
  }

  // Whether "neg add" follows at pc, joinable: with the exch before it, "exch sub".
  bool IsExchSubtract(size_t pc) const {
    return Joinable(pc) && Joinable(pc + 1) && program_[pc].op == Op::kNeg && program_[pc + 1].op == Op::kAdd;
  }

  // The fused record starting at pc; pc moves past the records it takes.
  FusedCalculatorRecord Next(size_t& pc) {
    const CalculatorRecord& r = program_[pc];
    FusedCalculatorRecord out{r.op, Form::kOnStack, CalculatorInteger(r.operand), 0};
    ++pc;
    if (IsJump(r.op)) {
      out.extra = TargetOf(pc - 1);
      return out;
    }
    if (r.op == Op::kExch && IsExchSubtract(pc)) {
      out.form = Form::kExchSubtract;
      pc += 2;
      return out;
    }
    if (IsLiteral(r.op)) {
      Value literal = LiteralOf(r);
      // "x sub" compiles to "x neg add", and files write "1.0 cvr": such operators are
      // folded into the literal.
      while (Joinable(pc) && FoldUnary(ctx_, program_[pc].op, literal)) ++pc;
      out.literal = literal;
      if (Joinable(pc) && program_[pc].op == Op::kExch && IsExchSubtract(pc + 1)) {
        out = {Op::kExch, Form::kLiteralExchSubtract, literal, 0};
        pc += 3;
      } else if (Joinable(pc) && IsBinary(program_[pc].op)) {
        out = {program_[pc].op, Form::kLiteral, literal, 0};
        ++pc;
      } else if (Joinable(pc) && literal.type == CalculatorType::kInteger &&
                 ((program_[pc].op == Op::kIndex && literal.value >= 0) ||
                  (program_[pc].op == Op::kCopy && literal.value > 0))) {
        out = {program_[pc].op, Form::kLiteral, literal, 0};
        ++pc;
      } else if (Joinable(pc) && Joinable(pc + 1) && literal.type == CalculatorType::kInteger &&
                 literal.value > 0 && program_[pc].op == Op::kPushInteger &&
                 program_[pc + 1].op == Op::kRoll) {
        out = {Op::kRoll, Form::kLiteralPair, literal, RollShift(literal.value, program_[pc].operand)};
        pc += 2;
      } else {
        // A plain push: the op says the type.
        out.op = literal.type == CalculatorType::kInteger ? Op::kPushInteger
                 : literal.type == CalculatorType::kReal  ? Op::kPushReal
                                                          : Op::kPushBoolean;
        return out;
      }
    }
    if (IsComparison(out.op) && Joinable(pc) && program_[pc].op == Op::kJumpUnless) {
      out.form = out.form == Form::kLiteral ? Form::kLiteralJumpUnless : Form::kOnStackJumpUnless;
      out.extra = TargetOf(pc);
      ++pc;
    }
    return out;
  }

  EngineContext& ctx_;
  std::span<const CalculatorRecord> program_;
  HeapVector<bool> target_;
  HeapVector<size_t> start_;
  HeapVector<FusedCalculatorRecord> fused_;
};

}  // namespace

HeapVector<FusedCalculatorRecord> FuseCalculatorProgram(EngineContext& ctx,
                                                        std::span<const CalculatorRecord> program) {
  return Fuser(ctx, program).Fuse();
}

void RunFusedCalculatorProgram(std::span<const FusedCalculatorRecord> program, CalculatorStack& stack) {
  Registers s{stack.Context(), stack.Slots(), stack.Count()};
  const FusedCalculatorRecord* r = program.data();
  const FusedCalculatorRecord* const end = r + program.size();
// One case per form of an operator; the form is constant within each.
#define SCRYVA_BINARY(name)                                                                  \
  case Key(Op::k##name, Form::kOnStack): s.BinaryOnStack<Op::k##name>(); break;              \
  case Key(Op::k##name, Form::kLiteral): s.BinaryWithLiteral<Op::k##name>(r->literal); break;
#define SCRYVA_COMPARE(name)                                                                  \
  SCRYVA_BINARY(name)                                                                         \
  case Key(Op::k##name, Form::kOnStackJumpUnless):                                            \
    if (!s.CompareOnStack<Op::k##name>()) r += r->extra;                                      \
    break;                                                                                    \
  case Key(Op::k##name, Form::kLiteralJumpUnless):                                            \
    if (!s.CompareWithLiteral<Op::k##name>(r->literal)) r += r->extra;                        \
    break;
#define SCRYVA_UNARY(name) \
  case Key(Op::k##name, Form::kOnStack): s.UnaryOnStack<Op::k##name>(); break;
  for (; r < end; ++r) {
    switch (Key(r->op, r->form)) {
      case Key(Op::kPushInteger, Form::kOnStack):
      case Key(Op::kPushReal, Form::kOnStack):
      case Key(Op::kPushBoolean, Form::kOnStack):
        s.Room(1);
        s.slots[s.count++] = r->literal;
        break;
      case Key(Op::kProcedure, Form::kOnStack): Fail(s.ctx, kOutOfRange);
      case Key(Op::kJumpUnless, Form::kOnStack): {
        s.Require(1);
        const Value v = s.slots[--s.count];
        if (v.type != CalculatorType::kBoolean) Fail(s.ctx, kMalformed);
        if (v.value == 0) r += r->extra;
        break;
      }
      case Key(Op::kJump, Form::kOnStack): r += r->extra; break;
      SCRYVA_BINARY(Add)
      SCRYVA_BINARY(Mul)
      SCRYVA_BINARY(Div)
      SCRYVA_BINARY(Idiv)
      SCRYVA_BINARY(Mod)
      SCRYVA_BINARY(Exp)
      SCRYVA_BINARY(Atan)
      SCRYVA_BINARY(And)
      SCRYVA_BINARY(Or)
      SCRYVA_BINARY(Xor)
      SCRYVA_BINARY(Bitshift)
      SCRYVA_COMPARE(Eq)
      SCRYVA_COMPARE(Ne)
      SCRYVA_COMPARE(Ge)
      SCRYVA_COMPARE(Gt)
      SCRYVA_COMPARE(Le)
      SCRYVA_COMPARE(Lt)
      SCRYVA_UNARY(Abs)
      SCRYVA_UNARY(Ceiling)
      SCRYVA_UNARY(Cos)
      SCRYVA_UNARY(Cvi)
      SCRYVA_UNARY(Cvr)
      SCRYVA_UNARY(Floor)
      SCRYVA_UNARY(Ln)
      SCRYVA_UNARY(Log)
      SCRYVA_UNARY(Neg)
      SCRYVA_UNARY(Not)
      SCRYVA_UNARY(Round)
      SCRYVA_UNARY(Sin)
      SCRYVA_UNARY(Sqrt)
      SCRYVA_UNARY(Truncate)
      case Key(Op::kDup, Form::kOnStack):
        s.Reach(0);
        s.Room(1);
        s.slots[s.count] = s.Top(0);
        ++s.count;
        break;
      case Key(Op::kExch, Form::kOnStack):
        s.Require(2);
        std::swap(s.Top(0), s.Top(1));
        break;
      case Key(Op::kExch, Form::kExchSubtract): s.ExchSubtract(); break;
      case Key(Op::kExch, Form::kLiteralExchSubtract): s.LiteralExchSubtract(r->literal); break;
      case Key(Op::kPop, Form::kOnStack):
        s.Require(1);
        --s.count;
        break;
      case Key(Op::kCopy, Form::kOnStack): s.Copy(s.PopInteger()); break;
      case Key(Op::kCopy, Form::kLiteral):
        s.Room(1);
        s.Copy(r->literal.value);
        break;
      case Key(Op::kIndex, Form::kOnStack): s.Index(s.PopInteger()); break;
      case Key(Op::kIndex, Form::kLiteral):
        s.Room(1);
        s.Index(r->literal.value);
        break;
      case Key(Op::kRoll, Form::kOnStack): {
        const int32_t j = s.PopInteger();
        s.Roll(s.PopInteger(), j);
        break;
      }
      case Key(Op::kRoll, Form::kLiteralPair):
        // n > 0, and `extra` is already the shift.
        s.Room(2);
        s.Reach(static_cast<uint32_t>(r->literal.value - 1));
        s.Rotate(r->literal.value, r->extra);
        break;
      default: break;
    }
  }
#undef SCRYVA_BINARY
#undef SCRYVA_COMPARE
#undef SCRYVA_UNARY
  stack.SetCount(s.count);
}

}  // namespace scryva
