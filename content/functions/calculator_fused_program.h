#pragma once
// Calculator programs rewritten for speed: literals folded into the operators that take them
// (and the unary operators after them into the literals), comparisons joined to the
// conditional jumps after them, "exch sub" made one record, and a machine that keeps the
// stack count in a register. Per pixel a tint transform or a shading runs the same program millions
// of times, and the plain machine spends most of each record on pushes and pops of literals.
//
// Running a fused program leaves exactly the stack the plain machine leaves, and fails with
// exactly the runtime code it fails with, at the stack limit included: a fused record checks
// the room its literals would have taken.

#include <cstddef>
#include <cstdint>
#include <span>

#include "content/functions/calculator_program.h"
#include "runtime/heap_vector.h"

namespace scryva {

// How a fused record takes its operands.
enum class CalculatorForm : uint8_t {
  kOnStack,      // as the plain record does
  kLiteral,      // the last operand is `literal`, never pushed
  // roll's two operands literal: n is `literal.value` (above 0), `extra` how far the n
  // operands move toward the top (j modulo n, made positive).
  kLiteralPair,
  // A comparison whose boolean a conditional jump takes at once: when false, skips `extra`
  // records. On the stack, or with the right operand `literal`.
  kOnStackJumpUnless,
  kLiteralJumpUnless,
  // exch followed by sub (which compiles to neg add): the top minus the operand below it,
  // or, after a literal, `literal` minus the top. Only with the op kExch.
  kExchSubtract,
  kLiteralExchSubtract,
};

struct FusedCalculatorRecord {
  CalculatorOp op;
  CalculatorForm form = CalculatorForm::kOnStack;
  CalculatorValue literal;  // kPush*: the value pushed
  int32_t extra = 0;        // jumps: the records skipped
};

// The fused records of a compiled program. No fused record spans the target of a jump, so
// every jump lands where it landed before.
HeapVector<FusedCalculatorRecord> FuseCalculatorProgram(EngineContext& ctx,
                                                        std::span<const CalculatorRecord> program);

// Runs fused records as RunCalculatorProcedure runs the records they came from.
void RunFusedCalculatorProgram(std::span<const FusedCalculatorRecord> program, CalculatorStack& stack);

}  // namespace scryva
