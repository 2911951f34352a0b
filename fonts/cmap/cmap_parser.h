#pragma once
// Reads CMap text into a CMap: the file layer's keyword scanner with the CMap operators.

#include <cstdint>

#include "pdf/io/block_provider.h"
#include "pdf/objects/content_token_consumer.h"
#include "pdf/objects/operand_stack.h"
#include "runtime/arena.h"
#include "runtime/chunked_sequence.h"

namespace scryva {

class CMap;

// What the last begin operator opened; the end operators close any of them.
enum class CMapBlockKind : uint8_t {
  kNone,
  kCodespaceRange,
  kBfChar,
  kBfRange,
  kCidChar,
  kCidRange,
  kNotdefChar,
  kNotdefRange,
};

// Every keyword that is not a CMap operator clears the operand stack and the scan goes on;
// malformed operands of an operator are runtime code 2.
class CMapParser final : public ContentTokenConsumer {
 public:
  CMapParser(EngineContext& ctx, ProviderHandle text, CMap& cmap);

  // Scans the whole text. Runtime code 4 when the stack is nearly used up ("usecmap" chains).
  void Run();

  CMap& Target() const { return cmap_; }
  CMapBlockKind Block() const { return block_; }
  int64_t AnnouncedCount() const { return announced_; }
  void Begin(CMapBlockKind kind, int32_t count) {
    block_ = kind;
    announced_ = count;
  }
  // Empties the operand stack and the memory of its values.
  void ClearOperands();
  // After an end operator.
  void EndBlock() {
    ClearOperands();
    block_ = CMapBlockKind::kNone;
  }

  bool OnUnknown(bool at_end) override;

 private:
  CMap& cmap_;
  ProviderHandle text_;
  Arena spine_arena_;
  Arena value_arena_;
  ChunkedSequence<PdfValue> values_;
  OperandStack stack_;
  CMapBlockKind block_ = CMapBlockKind::kNone;
  int64_t announced_ = 0;
};

}  // namespace scryva
