#include "pdf/filters/flate_filter.h"

#include <algorithm>
#include <utility>

#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"
#include "runtime/work_budget.h"

namespace scryva {
namespace {

// Inflating a large stream (an image's rows, a long content stream) takes long enough to hold
// the user interface up: each block is charged by the bytes it may receive, about a
// megabyte to a work budget.
constexpr int32_t kWorkPerInflatedByte = 1;
constexpr size_t kLargestChargedBlock = size_t{1} << 24;

}  // namespace

FlateFilter::FlateFilter(EngineContext& ctx, ProviderHandle upstream)
    : StreamFilter(ctx, std::move(upstream)) {
  stream_.zalloc = &FlateFilter::Allocate;
  stream_.zfree = &FlateFilter::Free;
  stream_.opaque = this;
  const int result = inflateInit(&stream_);
  if (result == Z_MEM_ERROR) ThrowMemoryError();
  // A library that refuses to start would otherwise look like an empty stream.
  if (result != Z_OK) ThrowRuntimeError(ctx, kOutOfRange);
}

FlateFilter::~FlateFilter() { inflateEnd(&stream_); }

void FlateFilter::Rewind() {
  StreamFilter::Rewind();
  allocation_error_.reset();
  // A restore that ran out of memory may have left no state to reset.
  if (inflateReset(&stream_) != Z_OK && inflateInit(&stream_) == Z_MEM_ERROR) ThrowMemoryError();
}

// A saved copy of the inflate state. Its memory is charged like the filter's, but to the
// copy, which outlives any filter; it is freed with the copy.
class InflateState final : public ProviderCheckpoint {
 public:
  explicit InflateState(EngineContext& ctx) : ctx_(ctx) {}
  ~InflateState() override {
    if (valid_) inflateEnd(&stream_);
  }
  size_t MemorySize() const override { return sizeof(*this) + library_bytes_; }

  // Copies `source`, whose allocator is borrowed for the time of the copy. False when
  // memory ran out.
  bool CopyFrom(z_stream& source) {
    const Allocator saved = Swap(source, Allocator{&InflateState::Allocate, &InflateState::Free, this});
    const int result = inflateCopy(&stream_, &source);
    Swap(source, saved);
    valid_ = result == Z_OK;
    return valid_;
  }
  // Copies this state into `target` (whose own state has been ended), with the target's
  // allocator.
  int CopyInto(z_stream& target) {
    const Allocator own = Swap(stream_, Allocator{target.zalloc, target.zfree, target.opaque});
    const int result = inflateCopy(&target, &stream_);
    Swap(stream_, own);
    return result;
  }

 private:
  struct Allocator {
    alloc_func allocate;
    free_func free;
    voidpf opaque;
  };
  static Allocator Swap(z_stream& stream, const Allocator& with) {
    const Allocator old{stream.zalloc, stream.zfree, stream.opaque};
    stream.zalloc = with.allocate;
    stream.zfree = with.free;
    stream.opaque = with.opaque;
    return old;
  }
  static voidpf Allocate(voidpf opaque, uInt items, uInt size) {
    auto* state = static_cast<InflateState*>(opaque);
    void* block = nullptr;
    // Nothing may unwind through zlib: a failure is only a null answer here.
    const auto error = TryRun(state->ctx_, [&] {
      block = state->ctx_.Accountant().Allocate(static_cast<size_t>(uint64_t{items} * size));
    });
    if (error || block == nullptr) return nullptr;
    state->library_bytes_ += state->ctx_.Accountant().BlockSize(block);
    return block;
  }
  static void Free(voidpf opaque, voidpf address) {
    if (address == nullptr) return;
    auto* state = static_cast<InflateState*>(opaque);
    state->library_bytes_ -= state->ctx_.Accountant().BlockSize(address);
    state->ctx_.Accountant().Free(address);
  }

  EngineContext& ctx_;
  z_stream stream_{};
  size_t library_bytes_ = 0;
  bool valid_ = false;
};

CheckpointHandle FlateFilter::SaveDecoderState() {
  EngineContext& ctx = Context();
  CountedHandle<InflateState> state = MakeCounted<InflateState>(ctx, ctx);
  if (!state->CopyFrom(stream_)) ThrowRuntimeError(ctx, kOutOfMemory);
  return state;
}

void FlateFilter::RestoreDecoderState(ProviderCheckpoint& saved) {
  auto& state = static_cast<InflateState&>(saved);
  allocation_error_.reset();
  inflateEnd(&stream_);
  const int result = state.CopyInto(stream_);
  if (result == Z_OK) return;
  // No state is left: a fresh one lets a rewind start over.
  inflateInit(&stream_);
  if (result == Z_MEM_ERROR) ThrowMemoryError();
  ThrowRuntimeError(Context(), kMalformed);
}

size_t FlateFilter::Decode(uint8_t* buffer, size_t capacity) {
  if (capacity == 0) return 0;
  // Charged before anything is inflated: the other tasks may run here, and a cancel that
  // ends this task leaves the stream where it was.
  ChargeWorkBudget(Context(), static_cast<int32_t>(std::min(capacity, kLargestChargedBlock)) *
                                  kWorkPerInflatedByte);
  stream_.next_out = buffer;
  stream_.avail_out = static_cast<uInt>(capacity);
  for (;;) {
    // The end of the input is not the end of the data: inflate may still hold output, and
    // says itself when it has nothing more (Z_BUF_ERROR).
    if (!InputLeft()) FetchInput();
    stream_.next_in = const_cast<Bytef*>(cursor_);
    stream_.avail_in = static_cast<uInt>(input_end_ - cursor_);
    const int result = inflate(&stream_, Z_SYNC_FLUSH);
    if (cursor_ != nullptr) cursor_ = stream_.next_in;
    if (result == Z_MEM_ERROR) ThrowMemoryError();
    if (result != Z_OK) {
      // The end of the stream, or data that stopped being decodable (corrupt, truncated,
      // asking for a preset dictionary): what inflated so far is kept.
      SetAtEnd();
      break;
    }
    if (stream_.avail_out != capacity) break;
  }
  return capacity - stream_.avail_out;
}

voidpf FlateFilter::Allocate(voidpf opaque, uInt items, uInt size) {
  auto* filter = static_cast<FlateFilter*>(opaque);
  EngineContext& ctx = filter->Context();
  const uint64_t n = static_cast<uint64_t>(items) * size;
  void* block = nullptr;
  // Nothing may unwind through zlib: an error is kept and raised once inflate has returned.
  auto error = TryRun(ctx, [&] { block = ctx.Accountant().Allocate(static_cast<size_t>(n)); });
  if (error) {
    if (!filter->allocation_error_) filter->allocation_error_ = *error;
    return nullptr;
  }
  if (block != nullptr) filter->library_bytes_ += ctx.Accountant().BlockSize(block);
  return block;
}

void FlateFilter::Free(voidpf opaque, voidpf address) {
  if (address == nullptr) return;
  auto* filter = static_cast<FlateFilter*>(opaque);
  EngineContext& ctx = filter->Context();
  filter->library_bytes_ -= ctx.Accountant().BlockSize(address);
  ctx.Accountant().Free(address);
}

void FlateFilter::ThrowMemoryError() {
  ErrorRecord error = allocation_error_.value_or(RuntimeError(kOutOfMemory));
  allocation_error_.reset();
  ThrowError(Context(), error);
}

void CreateFlateFilter(EngineContext& ctx, ProviderHandle& provider,
                       const PredictorParameters& predictor) {
  WrapProvider<FlateFilter>(ctx, provider);
  CreatePredictorFilter(ctx, provider, predictor);
}

}  // namespace scryva
