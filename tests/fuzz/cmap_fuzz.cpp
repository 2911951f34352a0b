// Fuzzes the CMap parser and lookups: the input's first byte chooses the destination unit
// width (its low bit: 2 or 0), the text up to the next NUL byte is the CMap, and the bytes
// after it are looked up code by code. Failures must be the engine's own errors: malformed
// (code 2), a short stack (code 4) or memory (code 0).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fonts/cmap/cmap.h"
#include "pdf/io/memory_block.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/fuzz_context.h"

namespace {

using namespace scryva;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// The text as one block.
class TextProvider final : public BlockProvider {
 public:
  TextProvider(EngineContext& ctx, const uint8_t* data, size_t size)
      : ctx_(ctx), data_(data), size_(size) {}
  BlockHandle NextBlock() override {
    if (done_) return MakeEmptyBlock(ctx_);
    done_ = true;
    return MakeMemoryBlockCopy(ctx_, data_, size_);
  }
  void Rewind() override { done_ = false; }
  bool IsAtEnd() const override { return done_; }
  size_t MemorySize() const override { return sizeof(*this); }

 private:
  EngineContext& ctx_;
  const uint8_t* data_;
  size_t size_;
  bool done_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  EngineContext& ctx = fuzz::FuzzContext();
  const uint32_t width = (data[0] & 1) != 0 ? 2 : 0;
  const uint8_t* text = data + 1;
  const size_t rest = size - 1;
  const void* nul = std::memchr(text, 0, rest);
  const size_t text_size =
      nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - text) : rest;
  const uint8_t* codes = text + text_size + (nul != nullptr ? 1 : 0);
  const uint8_t* end = data + size;
  const auto error = TryRun(ctx, [&] {
    CMapHandle cmap =
        MakeCounted<CMap>(ctx, ctx, MakeCounted<TextProvider>(ctx, ctx, text, text_size), width);
    Check(cmap->NodeCount() <= kMaxCMapNodes);
    const uint8_t* cursor = codes;
    while (cursor < end) {
      const uint8_t* before = cursor;
      bool space = false;
      const CodeMappingResult result = cmap->Lookup(cursor, end, &space);
      Check(cursor > before && cursor <= end && cursor - before <= 4);
      uint32_t sum = result.value;
      for (const uint32_t* p = result.list_begin; p != result.list_end; ++p) sum += *p;
      (void)sum;
    }
  });
  if (error) {
    Check(error->IsRuntime(kMalformed) || error->IsRuntime(kStackExhausted) ||
          error->IsRuntime(kOutOfMemory));
  }
  return 0;
}
