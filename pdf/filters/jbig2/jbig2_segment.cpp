#include "pdf/filters/jbig2/jbig2_segment.h"

#include "pdf/filters/jbig2/jbig2_cursor.h"
#include "pdf/filters/jbig2/jbig2_heap.h"
#include "pdf/filters/jbig2/jbig2_status.h"

namespace scryva {

bool Jbig2IsKnownSegmentType(uint8_t type) {
  switch (type) {
    case 0: case 4: case 6: case 7: case 16: case 20: case 22: case 23: case 36: case 38:
    case 39: case 40: case 42: case 43: case 48: case 49: case 50: case 51: case 52: case 53:
    case 62:
      return true;
    default:
      return false;
  }
}

bool Jbig2IsRegionSegment(uint8_t type) {
  switch (type) {
    case 4: case 6: case 7: case 20: case 22: case 23: case 36: case 38: case 39: case 40:
    case 42: case 43:
      return true;
    default:
      return false;
  }
}

bool Jbig2IsIntermediateRegion(uint8_t type) {
  return type == 4 || type == 20 || type == 36 || type == 40;
}

void Jbig2Segment::Destroy(Jbig2Heap& heap) {
  bitmap.Reset();
  if (result != nullptr) {
    result->~Jbig2SegmentResult();
    heap.Free(result);
    result = nullptr;
  }
  heap.Free(referred_numbers);
  heap.Free(referred);
  heap.Delete(this);
}

Jbig2Segment* Jbig2ParseSegmentHeader(Jbig2Heap& heap, Jbig2Cursor& cursor) {
  EngineContext& ctx = heap.Context();
  const uint32_t number = cursor.ReadU32();
  const uint8_t flags = cursor.ReadByte();
  const uint8_t type = flags & 0x3F;
  if (!Jbig2IsKnownSegmentType(type)) Jbig2Fail(ctx, kJbig2UnknownSegmentType);

  const uint8_t count_byte = cursor.ReadByte();
  uint32_t count = count_byte >> 5;
  bool retain = false;
  if (count == 5 || count == 6) Jbig2Fail(ctx, kJbig2BadReferenceCount);
  if (count == 7) {
    // The long form: a 29-bit count, then a retain bit for the segment and for each
    // referred-to segment.
    count = ((static_cast<uint32_t>(count_byte & 0x1F) << 24) | cursor.ReadBigEndian(3));
    const uint64_t retain_bytes = (uint64_t{count} + 8) / 8;
    if (retain_bytes > cursor.Remaining()) Jbig2Fail(ctx, kJbig2Truncated);
    retain = (cursor.ReadByte() & 1) != 0;
    cursor.Skip(static_cast<size_t>(retain_bytes - 1));
  } else {
    retain = (count_byte & 1) != 0;
  }
  const int number_size = number <= 256 ? 1 : (number <= 65536 ? 2 : 4);
  // Checked before anything is allocated for them: a count the data cannot hold is truncated.
  if (uint64_t{count} * static_cast<uint64_t>(number_size) > cursor.Remaining()) {
    Jbig2Fail(ctx, kJbig2Truncated);
  }

  Jbig2Segment* segment = heap.New<Jbig2Segment>();
  segment->number = number;
  segment->type = type;
  segment->long_page_association = (flags & 0x40) != 0;
  segment->deferred_non_retain = (flags & 0x80) != 0;
  segment->retain = retain;
  segment->referred_count = count;
  if (count > 0) {
    segment->referred_numbers =
        static_cast<uint32_t*>(heap.AllocateArray(count, sizeof(uint32_t)));
    segment->referred =
        static_cast<Jbig2Segment**>(heap.AllocateArray(count, sizeof(Jbig2Segment*)));
    for (uint32_t i = 0; i < count; ++i) {
      segment->referred_numbers[i] = cursor.ReadBigEndian(number_size);
      segment->referred[i] = nullptr;
    }
  }
  segment->page_association =
      segment->long_page_association ? cursor.ReadU32() : cursor.ReadByte();
  segment->data_length = cursor.ReadU32();
  return segment;
}

uint32_t Jbig2ScanImmediateLength(Jbig2Heap& heap, Jbig2Segment& segment,
                                  std::span<const uint8_t> rest) {
  EngineContext& ctx = heap.Context();
  // Region segment information (17 bytes), then the generic region flags.
  constexpr size_t kRegionInfo = 17;
  if (rest.size() < kRegionInfo + 1) Jbig2Fail(ctx, kJbig2Truncated);
  const uint8_t flags = rest[kRegionInfo];
  size_t start = kRegionInfo + 1;
  uint8_t first = 0xFF, second = 0xAC;
  if ((flags & 1) != 0) {
    first = 0x00;
    second = 0x00;
  } else {
    start += ((flags >> 1) & 3) == 0 ? 8 : 2;
  }
  for (size_t i = start; i + 1 < rest.size(); ++i) {
    if (rest[i] == first && rest[i + 1] == second) {
      const size_t end = i + 2 + 4;
      if (end > rest.size()) break;
      segment.has_row_count = true;
      segment.row_count = (uint32_t{rest[i + 2]} << 24) | (uint32_t{rest[i + 3]} << 16) |
                          (uint32_t{rest[i + 4]} << 8) | rest[i + 5];
      if (end > UINT32_MAX) Jbig2Fail(ctx, kJbig2TooLarge);
      return static_cast<uint32_t>(end);
    }
  }
  Jbig2Fail(ctx, kJbig2Truncated);
}

}  // namespace scryva
