#pragma once
// The decoded bytes of a stream, read whole and kept, as a data source: an embedded profile
// keeps its source for the grids it reads later, so the bytes must live as long as it.

#include <cstddef>
#include <cstdint>

#include "pdf/io/data_source.h"
#include "pdf/objects/pdf_object.h"
#include "runtime/typed_buffer.h"

namespace scryva {

// Streams longer than this are refused (runtime code 2): no colour profile comes near it.
inline constexpr size_t kMaxProfileStreamBytes = size_t{64} << 20;

class StreamBytesSource final : public DataSource {
 public:
  // Reads the whole decoded data of `stream`.
  StreamBytesSource(EngineContext& ctx, const PdfObject& stream);

  BlockHandle GetBlock(uint64_t offset) override;
  uint64_t Length() override { return bytes_.Size(); }
  size_t MemorySize() const override { return sizeof(*this) + bytes_.Size(); }

 private:
  EngineContext& ctx_;
  ByteBuffer bytes_;
};

}  // namespace scryva
