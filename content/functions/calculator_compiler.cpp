#include "content/functions/calculator_compiler.h"

#include "pdf/io/decoded_stream.h"
#include "pdf/objects/token_handlers.h"
#include "runtime/arena.h"
#include "runtime/chunked_sequence.h"
#include "runtime/engine_error.h"

namespace scryva {
namespace {

using C = CalculatorCompiler;
using Op = CalculatorOp;

constexpr TrieRule kCalculatorRules[] = {
    ByteRule(0, 0, SkipByteAndContinue),
    ByteRule('\t', '\n', SkipByteAndContinue),
    ByteRule('\f', '\r', SkipByteAndContinue),
    ByteRule(' ', ' ', SkipByteAndContinue),
    ByteRule('%', '%', SkipCommentToken),
    ByteRule('{', '{', C::OpenProcedure),
    ByteRule('}', '}', C::CloseProcedure),
    ByteRule('+', '+', C::ReadNumber),
    ByteRule('-', '.', C::ReadNumber),
    ByteRule('0', '9', C::ReadNumber),
    KeywordRule("abs", C::Append<Op::kAbs>),
    KeywordRule("add", C::Append<Op::kAdd>),
    KeywordRule("and", C::Append<Op::kAnd>),
    KeywordRule("atan", C::Append<Op::kAtan>),
    KeywordRule("bitshift", C::Append<Op::kBitshift>),
    KeywordRule("ceiling", C::Append<Op::kCeiling>),
    KeywordRule("copy", C::Append<Op::kCopy>),
    KeywordRule("cos", C::Append<Op::kCos>),
    KeywordRule("cvi", C::Append<Op::kCvi>),
    KeywordRule("cvr", C::Append<Op::kCvr>),
    KeywordRule("div", C::Append<Op::kDiv>),
    KeywordRule("dup", C::Append<Op::kDup>),
    KeywordRule("eq", C::Append<Op::kEq>),
    KeywordRule("exch", C::Append<Op::kExch>),
    KeywordRule("exp", C::Append<Op::kExp>),
    KeywordRule("false", C::Append<Op::kPushBoolean, 0>),
    KeywordRule("floor", C::Append<Op::kFloor>),
    KeywordRule("ge", C::Append<Op::kGe>),
    KeywordRule("gt", C::Append<Op::kGt>),
    KeywordRule("idiv", C::Append<Op::kIdiv>),
    KeywordRule("if", C::If),
    KeywordRule("ifelse", C::IfElse),
    KeywordRule("index", C::Append<Op::kIndex>),
    KeywordRule("le", C::Append<Op::kLe>),
    KeywordRule("ln", C::Append<Op::kLn>),
    KeywordRule("log", C::Append<Op::kLog>),
    KeywordRule("lt", C::Append<Op::kLt>),
    KeywordRule("mod", C::Append<Op::kMod>),
    KeywordRule("mul", C::Append<Op::kMul>),
    KeywordRule("ne", C::Append<Op::kNe>),
    KeywordRule("neg", C::Append<Op::kNeg>),
    KeywordRule("not", C::Append<Op::kNot>),
    KeywordRule("or", C::Append<Op::kOr>),
    KeywordRule("pop", C::Append<Op::kPop>),
    KeywordRule("roll", C::Append<Op::kRoll>),
    KeywordRule("round", C::Append<Op::kRound>),
    KeywordRule("sin", C::Append<Op::kSin>),
    KeywordRule("sqrt", C::Append<Op::kSqrt>),
    KeywordRule("sub", C::Subtract),
    KeywordRule("true", C::Append<Op::kPushBoolean, 1>),
    KeywordRule("truncate", C::Append<Op::kTruncate>),
    KeywordRule("xor", C::Append<Op::kXor>),
};
constexpr auto kCalculatorTrie =
    BuildKeywordTrie<MeasureKeywordTrie(kCalculatorRules)>(kCalculatorRules);

CalculatorCompiler& Compiler(TokenConsumer& consumer) {
  return static_cast<CalculatorCompiler&>(consumer);
}

// The values a number token leaves: nothing allocates but an out-of-range integer's cell.
constexpr size_t kNumberArenaBytes = 256;

}  // namespace

CalculatorCompiler::CalculatorCompiler(EngineContext& ctx)
    : TokenConsumer(ctx, kCalculatorTrie.View(), /*continue_flag=*/true, /*end_callback=*/true),
      code_(ctx),
      open_(ctx) {}

HeapVector<CalculatorRecord> CalculatorCompiler::Compile(ProviderHandle data) {
  EngineContext& ctx = Context();
  DecodedStream stream(std::move(data));
  Arena arena(ctx, kNumberArenaBytes, kNumberArenaBytes);
  ChunkedSequence<PdfValue> values(arena, 4);
  OperandStack stack(values, arena);
  StartTokenScan(*this, stream, stack, 0, 0);
  // The scan ends at the outermost "}" or at the end of the data, which OnUnknown rejects.
  if (!complete_) ThrowRuntimeError(ctx, kMalformed);
  return std::move(code_);
}

bool CalculatorCompiler::OnUnknown(bool /*at_end*/) { ThrowRuntimeError(Context(), kMalformed); }

bool CalculatorCompiler::OnStrayDelimiter() { ThrowRuntimeError(Context(), kMalformed); }

CalculatorCompiler::Open& CalculatorCompiler::Innermost() {
  if (open_.IsEmpty()) ThrowRuntimeError(Context(), kOutOfRange);
  return open_.Back();
}

void CalculatorCompiler::AddItem(int64_t at, bool literal) {
  Open& open = open_.Back();
  open.previous = open.last;
  open.previous_is_literal = open.last_is_literal;
  open.last = at;
  open.last_is_literal = literal;
}

void CalculatorCompiler::AppendRecord(CalculatorOp op, int32_t operand) {
  Innermost();
  code_.PushBack(CalculatorRecord{op, operand});
  AddItem(static_cast<int64_t>(code_.Size()) - 1, false);
}

bool CalculatorCompiler::OpenProcedure(TokenConsumer& consumer) {
  CalculatorCompiler& self = Compiler(consumer);
  consumer.Stream().Advance(1);
  Open open;
  if (!self.open_.IsEmpty()) {
    // The header's operand becomes the body's length when the procedure closes.
    self.code_.PushBack(CalculatorRecord{Op::kProcedure, 0});
    open.header = static_cast<int64_t>(self.code_.Size()) - 1;
  }
  self.open_.PushBack(open);
  return true;
}

bool CalculatorCompiler::CloseProcedure(TokenConsumer& consumer) {
  CalculatorCompiler& self = Compiler(consumer);
  consumer.Stream().Advance(1);
  if (self.open_.IsEmpty()) ThrowRuntimeError(consumer.Context(), kMalformed);
  const int64_t header = self.open_.Back().header;
  self.open_.PopBack();
  if (self.open_.IsEmpty()) {
    self.complete_ = true;
    return false;
  }
  const int64_t length = static_cast<int64_t>(self.code_.Size()) - header - 1;
  if (length > INT32_MAX - 1) ThrowRuntimeError(consumer.Context(), kOutOfRange);
  self.code_[static_cast<size_t>(header)].operand = static_cast<int32_t>(length);
  self.AddItem(header, true);
  return true;
}

bool CalculatorCompiler::ReadNumber(TokenConsumer& consumer) {
  CalculatorCompiler& self = Compiler(consumer);
  self.Innermost();
  ReadNumberToken(consumer.Context(), consumer.Stream(), consumer.Stack());
  const PdfValue value = consumer.Stack().Top();
  consumer.Stack().Pop();
  switch (value.type) {
    case kValueInteger: self.AppendRecord(Op::kPushInteger, value.payload.integer); break;
    case kValueReal: self.AppendRecord(Op::kPushReal, value.payload.real); break;
    default: ThrowRuntimeError(consumer.Context(), kMalformed);
  }
  return true;
}

bool CalculatorCompiler::If(TokenConsumer& consumer) {
  CalculatorCompiler& self = Compiler(consumer);
  Open& open = self.Innermost();
  if (!open.last_is_literal) ThrowRuntimeError(consumer.Context(), kMalformed);
  // The header already holds the body's length: it becomes the jump over it.
  self.code_[static_cast<size_t>(open.last)].op = Op::kJumpUnless;
  open.last_is_literal = false;
  return true;
}

bool CalculatorCompiler::IfElse(TokenConsumer& consumer) {
  CalculatorCompiler& self = Compiler(consumer);
  Open& open = self.Innermost();
  if (!open.last_is_literal || !open.previous_is_literal) {
    ThrowRuntimeError(consumer.Context(), kMalformed);
  }
  // [first header][first body][second header][second body]: when false, skip the first
  // body and the second header; after the first body, skip the second body.
  CalculatorRecord& first = self.code_[static_cast<size_t>(open.previous)];
  first.op = Op::kJumpUnless;
  first.operand += 1;
  self.code_[static_cast<size_t>(open.last)].op = Op::kJump;
  open.last = open.previous;
  open.last_is_literal = false;
  open.previous = -1;
  open.previous_is_literal = false;
  return true;
}

bool CalculatorCompiler::Subtract(TokenConsumer& consumer) {
  CalculatorCompiler& self = Compiler(consumer);
  self.AppendRecord(Op::kNeg, 0);
  self.AppendRecord(Op::kAdd, 0);
  return true;
}

}  // namespace scryva
