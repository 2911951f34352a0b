#include "pdf/filters/jbig2/mmr_decoder.h"

#include <algorithm>
#include <cstring>

#include "pdf/filters/fax_row_decoder.h"
#include "pdf/filters/jbig2/jbig2_bitmap.h"
#include "pdf/filters/jbig2/jbig2_heap.h"
#include "pdf/filters/jbig2/jbig2_row_work.h"
#include "pdf/filters/jbig2/jbig2_status.h"
#include "pdf/filters/packed_row.h"

namespace scryva {
namespace {

// Bits of a byte range; 0 bits past its end, which `Overrun` reports once any was used.
class MmrBits {
 public:
  explicit MmrBits(std::span<const uint8_t> data) : data_(data), total_(data.size() * 8) {}

  uint32_t Peek(int n) const {
    const size_t byte = position_ >> 3;
    uint32_t word = 0;
    for (size_t i = 0; i < 4; ++i) {
      word = (word << 8) | (byte + i < data_.size() ? data_[byte + i] : 0);
    }
    return (word << (position_ & 7)) >> (32 - n);
  }
  void Skip(int n) { position_ += static_cast<uint64_t>(n); }
  bool Overrun() const { return position_ > total_; }
  bool HasBits(int n) const { return position_ + static_cast<uint64_t>(n) <= total_; }
  size_t BytesUsed() const { return static_cast<size_t>((position_ + 7) / 8); }
  size_t BytesPastEnd() const {
    return position_ > total_ ? static_cast<size_t>((position_ - total_ + 7) / 8) : 0;
  }

 private:
  std::span<const uint8_t> data_;
  uint64_t total_;
  uint64_t position_ = 0;
};

// An end-of-line code that really is in the data (not the 0 bits past its end).
bool AtEndOfLine(const MmrBits& bits) { return bits.HasBits(12) && bits.Peek(12) == 1; }

// However decoding ends, the decode's counters learn how far past the data it read.
class PastEndNote {
 public:
  PastEndNote(Jbig2DecodeCounters& counters, const MmrBits& bits)
      : counters_(counters), bits_(bits) {}
  PastEndNote(const PastEndNote&) = delete;
  PastEndNote& operator=(const PastEndNote&) = delete;
  ~PastEndNote() { counters_.NotePastEnd(bits_.BytesPastEnd()); }

 private:
  Jbig2DecodeCounters& counters_;
  const MmrBits& bits_;
};

}  // namespace

size_t Jbig2DecodeMmr(Jbig2Heap& heap, std::span<const uint8_t> data, Jbig2Bitmap& bitmap,
                      bool expect_end_of_block) {
  EngineContext& ctx = heap.Context();
  const int64_t width = bitmap.Width();
  if (width == 0 || bitmap.Height() == 0) return 0;
  // A row cannot hold more changes than the data has bits: each change costs at least one.
  // Bounding the lists by that keeps a wide region of little data from asking much memory.
  const int64_t capacity = std::min<int64_t>(width, static_cast<int64_t>(data.size()) * 8 + 64) + 4;
  auto* storage = static_cast<int32_t*>(heap.AllocateArray(2 * static_cast<uint64_t>(capacity),
                                                           sizeof(int32_t)));
  const Jbig2HeapBlock release_storage(heap, storage);
  FaxChangeList reference(storage, static_cast<int32_t>(capacity));
  FaxChangeList current(storage + capacity, static_cast<int32_t>(capacity));
  const auto row_width = static_cast<int32_t>(width);
  reference.Terminate(row_width);

  MmrBits bits(data);
  const PastEndNote note(heap.Counters(), bits);
  bool ended_early = false;
  for (uint32_t y = 0; y < bitmap.Height(); ++y) {
    Jbig2ChargeRow(ctx, bitmap.Width());
    const FaxRowStatus status = DecodeFaxRow2D(bits, reference.Data(), row_width, current, false);
    if (status == FaxRowStatus::kEndOfLine && AtEndOfLine(bits)) {
      ended_early = true;
      break;
    }
    if (status != FaxRowStatus::kComplete || bits.Overrun()) Jbig2Fail(ctx, kJbig2Malformed);
    uint8_t* row = bitmap.Row(y);
    std::memset(row, 0, bitmap.RowBytes());
    const int32_t* changes = current.Data();
    for (int32_t i = 0; i < current.Count(); i += 2) {
      const int32_t end = i + 1 < current.Count() ? changes[i + 1] : row_width;
      FillPackedSpan(row, changes[i], end, true);
    }
    current.Terminate(row_width);
    reference.Swap(current);
  }
  if (expect_end_of_block || ended_early) {
    if (!AtEndOfLine(bits)) {
      if (expect_end_of_block) Jbig2Fail(ctx, kJbig2Malformed);
    } else {
      bits.Skip(12);
      if (AtEndOfLine(bits)) bits.Skip(12);
    }
  }
  return std::min(bits.BytesUsed(), data.size());
}

}  // namespace scryva
