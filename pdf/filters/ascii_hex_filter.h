#pragma once
// ASCIIHexDecode.

#include "pdf/filters/stream_filter.h"

namespace scryva {

// Pairs of hexadecimal digits, high nibble first; white space (NUL, TAB, LF, FF, CR, space)
// is skipped; ">" ends the data, and so does any other byte or the end of the input. A
// dangling high nibble at the end counts as if followed by 0. No input raises an error.
class AsciiHexFilter final : public StreamFilter {
 public:
  AsciiHexFilter(EngineContext& ctx, ProviderHandle upstream);
  void Rewind() override;

 protected:
  size_t Decode(uint8_t* buffer, size_t capacity) override;
  size_t OwnMemorySize() const override { return sizeof(*this); }

 private:
  static constexpr uint8_t kNoNibble = 255;
  uint8_t high_nibble_ = kNoNibble;
};

void CreateAsciiHexFilter(EngineContext& ctx, ProviderHandle& provider);

}  // namespace scryva
