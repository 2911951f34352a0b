#pragma once
// DCTDecode: baseline and progressive JPEG through libjpeg.

#include <optional>

#include "pdf/filters/image_decoder_info.h"
#include "pdf/filters/jpeg_glue.h"
#include "pdf/filters/stream_filter.h"
#include "runtime/error_record.h"

namespace scryva {

// Hands out the decoded image one scanline per block (output width x components bytes), at
// full size or reduced by 2, 4 or 8 when asked through StartDecoding before the first block.
// The library's default output is kept: YCbCr comes out as RGB, YCCK as CMYK, CMYK as the
// library gives it.
//
// The library reads the upstream blocks in place. An upstream error while it reads is kept,
// the library sees the end of its input, and the error is raised once the library call has
// returned. Library failures are runtime code 2 (code 0 when memory ran out); a stream cut
// short decodes to a full image whose missing part is what the library makes of an early end.
class DctFilter final : public StreamFilter, public ImageDecoderInfo {
 public:
  // Reads the header at once: a stream without a JPEG image fails here (runtime code 2).
  DctFilter(EngineContext& ctx, ProviderHandle upstream);
  ~DctFilter() override;

  BlockHandle NextBlock() override;
  // Restarts at the first row, at the reduction chosen before.
  void Rewind() override;

  // Bytes per pixel of the rows.
  int Components() const { return components_; }

  int StartDecoding(int factor) override;
  bool HasBitsPerComponent() const override { return false; }
  int BitsPerComponent() const override { return 8; }
  bool HasSoftMaskInData() const override { return false; }

 protected:
  // Reads one scanline; `capacity` is the row size.
  size_t Decode(uint8_t* buffer, size_t capacity) override;
  size_t OwnMemorySize() const override { return sizeof(*this) + library_bytes_; }

 private:
  // Owns the decompressor: destroyed first, while the filter it calls back still stands.
  struct Decompressor {
    Decompressor() = default;
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    ~Decompressor() { JpegDestroy(&decoder); }
    JpegDecoder decoder{};
  };

  void ReadHeader();
  void Start(int factor);
  // Raises the error kept from the library or the upstream, if any; `failed` says that the
  // library call just made failed, so that an error exists.
  void ThrowStoredError(bool failed = false);

  static bool FetchForLibrary(void* owner, const uint8_t** data, size_t* length);
  static void LibraryFailed(void* owner, int message_code);
  static void* AllocateForLibrary(void* owner, size_t size);
  static void ReleaseForLibrary(void* owner, void* block);
  static const JpegCallbacks kCallbacks;

  bool started_ = false;
  int scale_ = 1;
  int components_ = 0;
  size_t library_bytes_ = 0;
  std::optional<ErrorRecord> stored_error_;
  Decompressor decompressor_;  // last: destroyed first
};

// Builds a DctFilter over `provider`; when `info` is given, it receives the filter's
// ImageDecoderInfo.
void CreateDctFilter(EngineContext& ctx, ProviderHandle& provider,
                     ImageDecoderInfo** info = nullptr);

}  // namespace scryva
