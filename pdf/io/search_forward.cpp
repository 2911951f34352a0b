#include "pdf/io/search_forward.h"

#include <cstring>

#include "pdf/io/input_stream.h"

namespace scryva {

bool SearchForwardInStream(std::string_view text, InputStream& stream, uint64_t limit) {
  if (text.empty()) return true;
  const size_t length = text.size();
  while (limit >= length) {
    const ByteSpan span = stream.Peek(length);
    if (span.size < length) return false;
    // Every start that the window holds in full is tried without another peek.
    const size_t starts = span.size - length + 1;
    const uint64_t allowed = limit - length + 1;
    const size_t tries = allowed < starts ? static_cast<size_t>(allowed) : starts;
    for (size_t i = 0; i < tries; ++i) {
      if (span.data[i] == static_cast<uint8_t>(text[0]) &&
          std::memcmp(span.data + i, text.data(), length) == 0) {
        stream.Advance(i + length);
        return true;
      }
    }
    stream.Advance(tries);
    limit -= tries;
  }
  return false;
}

}  // namespace scryva
