#pragma once
// Compiling the text of a calculator function into one flat list of records.

#include <cstdint>

#include "content/functions/calculator_program.h"
#include "pdf/io/block_provider.h"
#include "pdf/objects/token_consumer.h"
#include "runtime/heap_vector.h"

namespace scryva {

// Reads "{ ... }" with the keyword scanner and a trie of the operator names. Procedures are
// laid out inline: "{" opens a procedure record whose operand becomes its body's length at
// "}". "if" turns the procedure before it into a conditional jump over its body; "ifelse"
// turns the first of the two before it into a conditional jump over its body and the
// second's header, and the second's header into a jump over the second body. A procedure
// that neither takes stays a procedure record, which fails when it runs. Nothing recurses,
// so any nesting compiles, and every record runs at most once.
//
// Errors: an operator or number outside the braces is runtime code 1; any other token
// (names, strings, arrays, unknown words), an integer beyond 32 bits, a "}" with nothing
// open, "if" or "ifelse" without procedures just before it, and data that ends before the
// outermost "}" are code 2. The data after the outermost "}" is never read.
class CalculatorCompiler final : public TokenConsumer {
 public:
  explicit CalculatorCompiler(EngineContext& ctx);

  // The program of `data`; the compiler is used once.
  HeapVector<CalculatorRecord> Compile(ProviderHandle data);

  bool OnUnknown(bool at_end) override;
  bool OnStrayDelimiter() override;

  // The handlers of the trie.
  static bool OpenProcedure(TokenConsumer& consumer);
  static bool CloseProcedure(TokenConsumer& consumer);
  static bool ReadNumber(TokenConsumer& consumer);
  static bool If(TokenConsumer& consumer);
  static bool IfElse(TokenConsumer& consumer);
  static bool Subtract(TokenConsumer& consumer);
  template <CalculatorOp op, int32_t operand = 0>
  static bool Append(TokenConsumer& consumer) {
    static_cast<CalculatorCompiler&>(consumer).AppendRecord(op, operand);
    return true;
  }

 private:
  // An open procedure: where its header is (none for the outermost), and its last two
  // items, where an item is one record or a whole procedure literal.
  struct Open {
    int64_t header = -1;
    int64_t last = -1;
    bool last_is_literal = false;
    int64_t previous = -1;
    bool previous_is_literal = false;
  };

  Open& Innermost();
  void AppendRecord(CalculatorOp op, int32_t operand);
  // A new item at code index `at` ends the innermost procedure.
  void AddItem(int64_t at, bool literal);

  HeapVector<CalculatorRecord> code_;
  HeapVector<Open> open_;
  bool complete_ = false;
};

}  // namespace scryva
