#pragma once
// The integer arithmetic decoding procedures (IAx) and the symbol-ID procedure (IAID), with
// the context stores of the fourteen integer decoders of a region or dictionary.

#include <cstdint>

#include "pdf/filters/jbig2/mq_decoder.h"

namespace scryva {

class EngineContext;
class Jbig2Heap;

// One store per integer decoder (512 contexts each), and the IAID store of
// 2^symbol_code_length contexts.
struct Jbig2IntegerContexts {
  Jbig2IntegerContexts(Jbig2Heap& heap, int symbol_code_length);

  Jbig2ContextStore iadh, iadw, iaex, iaai, iadt, iafs, iads, iait, iari, iardw, iardh, iardx,
      iardy;
  Jbig2ContextStore iaid;
  int symbol_code_length;
};

// Decodes one integer with the contexts of one IAx decoder. Sets `oob` (and returns 0) for
// the out-of-band value. A value beyond 32-bit range is kJbig2Malformed.
int32_t Jbig2DecodeInteger(EngineContext& ctx, MqDecoder& mq, Jbig2ContextStore& contexts,
                           bool& oob);

// Decodes a symbol ID of `code_length` bits (IAID).
uint32_t Jbig2DecodeSymbolId(MqDecoder& mq, Jbig2ContextStore& contexts, int code_length);

}  // namespace scryva
