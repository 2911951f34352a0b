#include "pdf/filters/dct_filter.h"

#include <new>
#include <utility>

#include <jerror.h>

#include "runtime/allocation_guard.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"

namespace scryva {

namespace {

// One scanline, its bytes right after the record (one allocation per row).
class ScanlineBlock final : public DataBlock {
 public:
  static ScanlineBlock* Make(EngineContext& ctx, size_t length) {
    void* block = AllocateOrThrow(ctx, sizeof(ScanlineBlock) + length);
    AllocationGuard guard(ctx, block);
    auto* scanline = ::new (block) ScanlineBlock(length);
    guard.Commit();
    return scanline;
  }
  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this + 1); }
  size_t MemorySize() const override { return sizeof(*this) + Length(); }

 private:
  explicit ScanlineBlock(size_t length)
      : DataBlock(reinterpret_cast<const uint8_t*>(this + 1), length) {}
};

}  // namespace

const JpegCallbacks DctFilter::kCallbacks = {
    &DctFilter::FetchForLibrary,
    &DctFilter::LibraryFailed,
    &DctFilter::AllocateForLibrary,
    &DctFilter::ReleaseForLibrary,
};

DctFilter::DctFilter(EngineContext& ctx, ProviderHandle upstream)
    : StreamFilter(ctx, std::move(upstream)) {
  ThrowStoredError(!JpegCreate(&decompressor_.decoder, this, &kCallbacks));
  ReadHeader();
  const jpeg_decompress_struct& info = decompressor_.decoder.info;
  switch (info.out_color_space) {
    case JCS_GRAYSCALE:
      components_ = 1;
      break;
    case JCS_RGB:
    case JCS_YCbCr:
      components_ = 3;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      components_ = 4;
      break;
    default:
      components_ = info.num_components;
      break;
  }
}

DctFilter::~DctFilter() = default;

void DctFilter::ReadHeader() {
  ThrowStoredError(!JpegReadHeader(&decompressor_.decoder));
}

void DctFilter::Start(int factor) {
  const bool ok = JpegStart(&decompressor_.decoder, static_cast<unsigned>(factor));
  ThrowStoredError(!ok);
  started_ = true;
  scale_ = factor;
  components_ = decompressor_.decoder.info.output_components;
}

int DctFilter::StartDecoding(int factor) {
  if (started_) return scale_;
  if (factor != 1 && factor != 2 && factor != 4 && factor != 8) return 1;
  Start(factor);
  return factor;
}

BlockHandle DctFilter::NextBlock() {
  ThrowStoredError();
  if (!started_) Start(scale_);
  if (IsAtEnd()) return MakeEmptyBlock(Context());
  const jpeg_decompress_struct& info = decompressor_.decoder.info;
  // At most 65,535 pixels of 4 bytes: no overflow.
  const size_t row_bytes = static_cast<size_t>(info.output_width) * components_;
  ScanlineBlock* block = ScanlineBlock::Make(Context(), row_bytes);
  BlockHandle handle(Context(), block);
  Decode(block->Bytes(), row_bytes);
  return handle;
}

size_t DctFilter::Decode(uint8_t* buffer, size_t capacity) {
  JpegDecoder& decoder = decompressor_.decoder;
  unsigned lines = 0;
  // A row the library did not fill would hand out whatever the block held before.
  ThrowStoredError(!JpegReadScanline(&decoder, buffer, &lines) || lines != 1);
  if (decoder.info.output_scanline >= decoder.info.output_height) {
    ThrowStoredError(!JpegFinish(&decoder));
    SetAtEnd();
  }
  return capacity;
}

void DctFilter::Rewind() {
  StreamFilter::Rewind();
  stored_error_.reset();
  started_ = false;
  // The library keeps the tables a stream defines across images: one defined after the
  // first scan would be in place from the start of a second pass and change its rows. A
  // fresh decompressor starts from nothing, as the first pass did.
  JpegDestroy(&decompressor_.decoder);
  ThrowStoredError(!JpegCreate(&decompressor_.decoder, this, &kCallbacks));
  ReadHeader();
}

void DctFilter::ThrowStoredError(bool failed) {
  if (!stored_error_ && !failed) return;
  ThrowError(Context(), stored_error_.value_or(RuntimeError(kMalformed)));
}

bool DctFilter::FetchForLibrary(void* owner, const uint8_t** data, size_t* length) {
  auto* filter = static_cast<DctFilter*>(owner);
  if (filter->stored_error_) return false;
  bool fetched = false;
  auto error = TryRun(filter->Context(), [&] { fetched = filter->FetchInput(); });
  if (error) {
    filter->stored_error_ = *error;
    return false;
  }
  if (!fetched) return false;
  *data = filter->cursor_;
  *length = static_cast<size_t>(filter->input_end_ - filter->cursor_);
  filter->DiscardInput();  // the library consumes the block from here
  return true;
}

void DctFilter::LibraryFailed(void* owner, int message_code) {
  auto* filter = static_cast<DctFilter*>(owner);
  if (filter->stored_error_) return;
  filter->stored_error_ =
      RuntimeError(message_code == JERR_OUT_OF_MEMORY ? kOutOfMemory : kMalformed);
}

void* DctFilter::AllocateForLibrary(void* owner, size_t size) {
  auto* filter = static_cast<DctFilter*>(owner);
  EngineContext& ctx = filter->Context();
  void* block = nullptr;
  auto error = TryRun(ctx, [&] { block = ctx.Accountant().Allocate(size); });
  if (error) {
    if (!filter->stored_error_) filter->stored_error_ = *error;
    return nullptr;
  }
  if (block != nullptr) filter->library_bytes_ += ctx.Accountant().BlockSize(block);
  return block;
}

void DctFilter::ReleaseForLibrary(void* owner, void* block) {
  if (block == nullptr) return;
  auto* filter = static_cast<DctFilter*>(owner);
  EngineContext& ctx = filter->Context();
  filter->library_bytes_ -= ctx.Accountant().BlockSize(block);
  ctx.Accountant().Free(block);
}

void CreateDctFilter(EngineContext& ctx, ProviderHandle& provider, ImageDecoderInfo** info) {
  DctFilter* filter = WrapProvider<DctFilter>(ctx, provider);
  if (info != nullptr) *info = filter;
}

}  // namespace scryva
