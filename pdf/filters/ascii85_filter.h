#pragma once
// ASCII85Decode.

#include "pdf/filters/stream_filter.h"

namespace scryva {

// Groups of five base-85 digits ("!" to "u") make four bytes, most significant first; "z"
// stands for four zero bytes; white space is skipped; "~" ends the data, and so does any other
// byte (NUL included). A final partial group of n digits (2 to 4) gives n - 1 bytes. A "z"
// inside a group and a group whose value passes 2^32 - 1 are malformed data (runtime code 2).
// Input that ends without "~" ends the data and drops a partial group.
class Ascii85Filter final : public StreamFilter {
 public:
  Ascii85Filter(EngineContext& ctx, ProviderHandle upstream);
  void Rewind() override;

 protected:
  size_t Decode(uint8_t* buffer, size_t capacity) override;
  size_t OwnMemorySize() const override { return sizeof(*this); }

 private:
  // Writes the group (`digits_` digits of value `group_`) as n - 1 bytes, or 4 when complete.
  size_t FlushGroup(uint8_t* out);

  uint64_t group_ = 0;
  int digits_ = 0;
  // The end character was the last byte of its input block: the next call takes one more
  // upstream block before it reports the end.
  bool deferred_end_ = false;
};

void CreateAscii85Filter(EngineContext& ctx, ProviderHandle& provider);

}  // namespace scryva
