#include "pdf/io/caching_data_source.h"

#include <utility>

#include "pdf/io/memory_block.h"

namespace scryva {
namespace {

// A point lookup: the byte range [offset, offset + 1) equals the one stored range that
// holds `offset`, since stored ranges never overlap.
ByteRangeKey PointKey(uint64_t offset) { return ByteRangeKey{offset, 1}; }

ByteRangeKey KeyOf(const CachedRange& range) {
  return ByteRangeKey{range.start, static_cast<uint32_t>(range.block->Length())};
}

// Sets the flag unless dismissed: a read that an error interrupts leaves the provider
// somewhere in the middle.
class RewindOnError {
 public:
  explicit RewindOnError(bool& flag) : flag_(flag) {}
  ~RewindOnError() {
    if (armed_) flag_ = true;
  }
  void Dismiss() { armed_ = false; }

 private:
  bool& flag_;
  bool armed_ = true;
};

}  // namespace

CachingDataSource::CachingDataSource(EngineContext& ctx, ProviderHandle provider)
    : ctx_(ctx), provider_(std::move(provider)), ranges_(ctx) {}

size_t CachingDataSource::MemorySize() const {
  return sizeof(*this) + (provider_ ? provider_->MemorySize() : 0);
}

void CachingDataSource::RewindProvider() {
  provider_position_ = 0;
  provider_->Rewind();
}

BlockHandle CachingDataSource::GetBlock(uint64_t offset) {
  if (rewind_needed_) {
    rewind_needed_ = false;
    RewindProvider();
  }
  RewindOnError guard(rewind_needed_);
  CountedHandle<CachedRange> range = FindRange(offset);
  guard.Dismiss();
  if (!range || offset >= range->End()) return MakeEmptyBlock(ctx_);
  if (offset == range->start) return range->block;
  const size_t skip = static_cast<size_t>(offset - range->start);
  return BlockHandle(ctx_, NewAccounted<CachedBlock>(ctx_, std::move(range), skip));
}

CountedHandle<CachedRange> CachingDataSource::FindRange(uint64_t offset) {
  if (CountedHandle<CachedRange> hit = ranges_.FindAndTouch(PointKey(offset))) return hit;
  platform::Clock& clock = ctx_.Clock();
  const uint64_t started = clock.Now();
  CountedHandle<CachedRange> range = ReadRange(offset);
  const uint64_t load_time = clock.Now() - started;
  // The end of the data is not cached: reading on from the provider's end finds it at once,
  // and an empty range has no place among ranges that compare by overlap.
  if (!range) return range;
  // Reading may have let other tasks run, and one of them may have cached bytes of this
  // range meanwhile. Ranges must never overlap, so this one is then used uncached.
  const ByteRangeKey key = KeyOf(*range);
  if (ranges_.Lookup(key)) return range;
  ranges_.Insert(key, range, range->block->MemorySize() + sizeof(CachedRange), load_time);
  return range;
}

CountedHandle<CachedRange> CachingDataSource::ReadRange(uint64_t offset) {
  if (offset < provider_position_) RewindProvider();
  BlockHandle block;
  uint64_t start = 0;
  for (;;) {
    block = provider_->NextBlock();
    const uint64_t length = block->Length();
    if (length == 0) return {};
    start = provider_position_;
    provider_position_ += length;
    if (offset < provider_position_) break;
  }
  // Cut the block down to what no cached range covers yet. The offset itself is not
  // covered (the lookup missed), so the cut keeps at least the byte at the offset.
  uint64_t keep_start = start;
  uint64_t keep_end = provider_position_;
  while (offset > keep_start) {
    CountedHandle<CachedRange> below =
        ranges_.Lookup(ByteRangeKey{keep_start, static_cast<uint32_t>(offset - keep_start)});
    if (!below) break;
    keep_start = below->End();
  }
  while (keep_end > offset + 1) {
    CountedHandle<CachedRange> above =
        ranges_.Lookup(ByteRangeKey{offset + 1, static_cast<uint32_t>(keep_end - offset - 1)});
    if (!above) break;
    keep_end = above->start;
  }
  if (keep_start != start || keep_end != provider_position_) {
    block = MakeMemoryBlockCopy(ctx_, block->Data() + (keep_start - start),
                                static_cast<size_t>(keep_end - keep_start));
  }
  return MakeCounted<CachedRange>(ctx_, std::move(block), keep_start);
}

uint64_t CachingDataSource::Length() {
  if (length_known_) return length_;
  if (rewind_needed_) rewind_needed_ = false;
  RewindOnError guard(rewind_needed_);
  RewindProvider();
  for (;;) {
    BlockHandle block = provider_->NextBlock();
    if (block->Length() == 0) break;
    provider_position_ += block->Length();
  }
  guard.Dismiss();
  length_ = provider_position_;
  length_known_ = true;
  return length_;
}

}  // namespace scryva
