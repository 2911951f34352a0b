#pragma once
// FlateDecode.

#include <zlib.h>

#include <optional>

#include "pdf/filters/predictor_filter.h"
#include "pdf/filters/stream_filter.h"
#include "runtime/error_record.h"

namespace scryva {

// zlib's inflate over the upstream blocks, straight into the output blocks. A corrupt,
// truncated or dictionary-requiring stream ends quietly after the last bytes that inflated;
// only exhausted memory raises an error (runtime code 0). Bytes after the end of the
// compressed data are never read.
class FlateFilter final : public StreamFilter {
 public:
  FlateFilter(EngineContext& ctx, ProviderHandle upstream);
  ~FlateFilter() override;
  void Rewind() override;

 protected:
  size_t Decode(uint8_t* buffer, size_t capacity) override;
  size_t OwnMemorySize() const override { return sizeof(*this) + library_bytes_; }
  // A copy of zlib's state, its window included (about 40 KB).
  CheckpointHandle SaveDecoderState() override;
  void RestoreDecoderState(ProviderCheckpoint& state) override;

 private:
  friend class InflateState;

  static voidpf Allocate(voidpf opaque, uInt items, uInt size);
  static void Free(voidpf opaque, voidpf address);
  // Raises the error behind a Z_MEM_ERROR: the one an allocation caught, else code 0.
  [[noreturn]] void ThrowMemoryError();

  z_stream stream_{};
  // Bytes held by zlib's allocations.
  size_t library_bytes_ = 0;
  // An error raised while allocating for zlib, kept until zlib has returned.
  std::optional<ErrorRecord> allocation_error_;
};

// Builds a FlateFilter over `provider`, followed by a PredictorFilter when `predictor` asks
// for one.
void CreateFlateFilter(EngineContext& ctx, ProviderHandle& provider,
                       const PredictorParameters& predictor = {});

}  // namespace scryva
