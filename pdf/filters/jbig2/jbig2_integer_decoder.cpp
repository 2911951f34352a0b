#include "pdf/filters/jbig2/jbig2_integer_decoder.h"

#include "pdf/filters/jbig2/jbig2_status.h"

namespace scryva {

Jbig2IntegerContexts::Jbig2IntegerContexts(Jbig2Heap& heap, int code_length)
    : iadh(heap, 9), iadw(heap, 9), iaex(heap, 9), iaai(heap, 9), iadt(heap, 9), iafs(heap, 9),
      iads(heap, 9), iait(heap, 9), iari(heap, 9), iardw(heap, 9), iardh(heap, 9),
      iardx(heap, 9), iardy(heap, 9), iaid(heap, code_length + 1),
      symbol_code_length(code_length) {}

int32_t Jbig2DecodeInteger(EngineContext& ctx, MqDecoder& mq, Jbig2ContextStore& contexts,
                           bool& oob) {
  uint32_t prev = 1;
  auto bit = [&] {
    const int d = mq.Decode(contexts[prev]);
    // PREV keeps the last 8 decisions once 8 have been read, with bit 8 set.
    prev = prev < 256 ? (prev << 1) | static_cast<uint32_t>(d)
                      : (((prev << 1) | static_cast<uint32_t>(d)) & 511) | 256;
    return d;
  };
  auto bits = [&](int n) {
    uint64_t value = 0;
    for (int i = 0; i < n; ++i) value = (value << 1) | static_cast<uint64_t>(bit());
    return value;
  };
  const int sign = bit();
  uint64_t value;
  if (bit() == 0) {
    value = bits(2);
  } else if (bit() == 0) {
    value = bits(4) + 4;
  } else if (bit() == 0) {
    value = bits(6) + 20;
  } else if (bit() == 0) {
    value = bits(8) + 84;
  } else if (bit() == 0) {
    value = bits(12) + 340;
  } else {
    value = bits(32) + 4436;
  }
  oob = sign != 0 && value == 0;
  if (oob) return 0;
  if (value > INT32_MAX) Jbig2Fail(ctx, kJbig2Malformed);
  return sign != 0 ? -static_cast<int32_t>(value) : static_cast<int32_t>(value);
}

uint32_t Jbig2DecodeSymbolId(MqDecoder& mq, Jbig2ContextStore& contexts, int code_length) {
  uint64_t prev = 1;
  for (int i = 0; i < code_length; ++i) {
    prev = (prev << 1) | static_cast<uint64_t>(mq.Decode(contexts[static_cast<uint32_t>(prev)]));
  }
  return static_cast<uint32_t>(prev - (uint64_t{1} << code_length));
}

int Jbig2SymbolCodeLength(uint64_t count) {
  int length = 0;
  while (length < 64 && (uint64_t{1} << length) < count) ++length;
  return length;
}

void Jbig2CheckNotExhausted(EngineContext& ctx, const MqDecoder& mq) {
  if (mq.Exhausted()) Jbig2Fail(ctx, kJbig2Truncated);
}

}  // namespace scryva
