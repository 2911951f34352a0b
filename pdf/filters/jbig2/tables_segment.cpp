#include "pdf/filters/jbig2/tables_segment.h"

#include "pdf/filters/jbig2/jbig2_cursor.h"
#include "pdf/filters/jbig2/jbig2_decoder.h"
#include "pdf/filters/jbig2/jbig2_heap.h"
#include "pdf/filters/jbig2/jbig2_status.h"

namespace scryva {

void Jbig2DecodeTablesSegment(Jbig2Decoder& decoder, Jbig2Segment& segment) {
  Jbig2Heap& heap = decoder.Heap();
  EngineContext& ctx = heap.Context();
  Jbig2Cursor cursor(ctx, segment.data);
  const uint8_t flags = cursor.ReadByte();
  const bool has_oob = (flags & 1) != 0;
  const int prefix_bits = ((flags >> 1) & 7) + 1;
  const int range_bits = ((flags >> 4) & 7) + 1;
  const int64_t low = cursor.ReadI32();
  const int64_t high = cursor.ReadI32();

  // The ordinary lines cover [low, high) one range after the other; there is at least one.
  // Each line takes at least two bits, so the data bounds their number; they are counted
  // first and read again into the array.
  auto read_lines = [&](Jbig2Cursor& in, Jbig2HuffmanLine* out) -> uint64_t {
    uint64_t count = 0;
    int64_t range_low = low;
    do {
      const uint32_t prefix = in.ReadBits(prefix_bits);
      const uint32_t range = in.ReadBits(range_bits);
      if (prefix > kJbig2MaxHuffmanLength || range > kJbig2MaxHuffmanLength) {
        Jbig2Fail(ctx, kJbig2Malformed);
      }
      if (out != nullptr) {
        out[count] = {range_low, static_cast<uint8_t>(prefix), static_cast<uint8_t>(range),
                      false, false};
      }
      ++count;
      range_low += int64_t{1} << range;
    } while (range_low < high);
    return count;
  };
  Jbig2Cursor counting = cursor;
  const uint64_t ordinary = read_lines(counting, nullptr);
  const uint64_t total = ordinary + 2 + (has_oob ? 1 : 0);
  auto* lines =
      static_cast<Jbig2HuffmanLine*>(heap.AllocateArray(total, sizeof(Jbig2HuffmanLine)));
  const Jbig2HeapBlock release_lines(heap, lines);
  read_lines(cursor, lines);
  auto prefix = [&] {
    const uint32_t length = cursor.ReadBits(prefix_bits);
    if (length > kJbig2MaxHuffmanLength) Jbig2Fail(ctx, kJbig2Malformed);
    return static_cast<uint8_t>(length);
  };
  lines[ordinary] = {low - 1, prefix(), 32, true, false};
  lines[ordinary + 1] = {high, prefix(), 32, false, false};
  if (has_oob) lines[ordinary + 2] = {0, prefix(), 0, false, true};

  auto* result = heap.New<Jbig2CustomTable>(heap);
  segment.result = result;
  result->table.Build({lines, static_cast<size_t>(total)});
}

const Jbig2HuffmanTable* Jbig2SegmentTable(const Jbig2Segment& segment) {
  if (segment.type != kJbig2Tables || segment.result == nullptr) return nullptr;
  return &static_cast<const Jbig2CustomTable*>(segment.result)->table;
}

const Jbig2HuffmanTable* Jbig2TableSelector::Select(int value,
                                                    std::initializer_list<int> standard,
                                                    int custom) {
  if (value == custom) {
    while (next_ < segment_.referred_count) {
      const Jbig2HuffmanTable* table = Jbig2SegmentTable(*segment_.referred[next_++]);
      if (table != nullptr) return table;
    }
    return nullptr;
  }
  if (value < 0 || static_cast<size_t>(value) >= standard.size()) {
    Jbig2Fail(decoder_.Heap().Context(), kJbig2Malformed);
  }
  return &decoder_.StandardTable(standard.begin()[value]);
}

}  // namespace scryva
