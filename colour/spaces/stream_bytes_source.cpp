#include "colour/spaces/stream_bytes_source.h"

#include <cstring>

#include "pdf/io/decoded_stream.h"
#include "pdf/objects/stream_data.h"
#include "runtime/engine_error.h"
#include "runtime/error_record.h"

namespace scryva {

StreamBytesSource::StreamBytesSource(EngineContext& ctx, const PdfObject& stream)
    : ctx_(ctx), bytes_(ctx) {
  DecodedStream input(OpenStreamData(stream));
  size_t used = 0;
  while (input.EnsureData(false)) {
    const ByteSpan window = input.Window();
    if (window.size > kMaxProfileStreamBytes - used) ThrowRuntimeError(ctx, kMalformed);
    if (used + window.size > bytes_.Size()) {
      size_t capacity = bytes_.Size() < 4096 ? 4096 : bytes_.Size() * 2;
      while (capacity < used + window.size) capacity *= 2;
      bytes_.ResizeKeep(capacity);
    }
    std::memcpy(bytes_.Data() + used, window.data, window.size);
    used += window.size;
    input.Advance(window.size);
  }
  bytes_.ResizeKeep(used);
}

BlockHandle StreamBytesSource::GetBlock(uint64_t offset) {
  if (offset >= bytes_.Size()) return MakeEmptyBlock(ctx_);
  const size_t at = static_cast<size_t>(offset);
  const size_t left = bytes_.Size() - at;
  return MakeViewBlock(ctx_, bytes_.Data() + at, left < kMaxBlockLength ? left : kMaxBlockLength);
}

}  // namespace scryva
