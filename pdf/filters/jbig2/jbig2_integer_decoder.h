#pragma once
// The integer arithmetic decoding procedures (IAx) and the symbol-ID procedure (IAID), with
// the context stores of the fourteen integer decoders of a region or dictionary.

#include <cstdint>

#include "pdf/filters/jbig2/mq_decoder.h"

namespace scryva {

class EngineContext;
class Jbig2Heap;

// One store per integer decoder (512 contexts each), and the IAID store of
// 2^(symbol_code_length + 1) contexts. The code length comes from symbol counts in the data:
// a store beyond the heap's bitmap limit is kJbig2TooLarge.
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

// The smallest n with 2^n >= count (0 for a count of 0 or 1): the bits of a symbol ID.
int Jbig2SymbolCodeLength(uint64_t count);

// Loops that end on decoded values (symbols of a dictionary, instances of a text region,
// export runs) call this once per round: once the data has run out well past what a
// terminated code needs, the values decoded are made up and the loop could go on for ever,
// so decoding stops with kJbig2Truncated.
void Jbig2CheckNotExhausted(EngineContext& ctx, const MqDecoder& mq);

}  // namespace scryva
