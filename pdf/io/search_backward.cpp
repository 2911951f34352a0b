#include "pdf/io/search_backward.h"

#include "pdf/io/data_source_stream.h"
#include "pdf/io/search_forward.h"

namespace scryva {

bool SearchBackward(DataSourceStream& stream, std::string_view text, uint64_t window) {
  const uint64_t length = text.size();
  const uint64_t step = window - length;
  const uint64_t position = stream.Position();
  uint64_t start = position > window ? position - window : 0;
  for (;;) {
    stream.Seek(start);
    if (SearchForwardInStream(text, stream, window)) {
      // The last occurrence in this window wins.
      uint64_t past = stream.Position();
      while (SearchForwardInStream(text, stream, window - (stream.Position() - start))) {
        past = stream.Position();
      }
      stream.Seek(past);
      return true;
    }
    if (start == 0) return false;
    start -= step < start ? step : start;
  }
}

}  // namespace scryva
