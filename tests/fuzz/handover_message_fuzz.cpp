// Fuzzes the single-instance hand-over's framing: any bytes, in pieces of any size, end
// complete, bad or waiting, never holding more than the limit; a complete message encodes
// back to the bytes it came from.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/ui/backends/desktop/hand_over_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace scryva::ui;
  if (size < 1) return 0;
  const size_t piece = 1 + data[0] % 32;
  ++data;
  --size;
  HandOverReader reader;
  size_t fed = 0;
  while (fed < size && reader.Current() == HandOverReader::State::kNeedMore) {
    const size_t n = size - fed < piece ? size - fed : piece;
    reader.Feed(data + fed, n);
    fed += n;
  }
  if (reader.Data().size() > kMaxHandOverBytes) std::abort();
  if (reader.Current() == HandOverReader::State::kComplete) {
    const std::vector<uint8_t> again = EncodeHandOver(reader.Data().data(), reader.Data().size());
    if (fed != again.size() || !std::equal(again.begin(), again.end(), data)) std::abort();
  }
  return 0;
}
