#include "pdf/filters/jbig2/pattern_dictionary.h"

#include "pdf/filters/jbig2/generic_region.h"
#include "pdf/filters/jbig2/jbig2_cursor.h"
#include "pdf/filters/jbig2/jbig2_decoder.h"
#include "pdf/filters/jbig2/jbig2_heap.h"
#include "pdf/filters/jbig2/jbig2_row_work.h"
#include "pdf/filters/jbig2/jbig2_status.h"
#include "pdf/filters/jbig2/mmr_decoder.h"
#include "pdf/filters/jbig2/mq_decoder.h"

namespace scryva {

void Jbig2DecodePatternDict(Jbig2Decoder& decoder, Jbig2Segment& segment) {
  Jbig2Heap& heap = decoder.Heap();
  EngineContext& ctx = heap.Context();
  Jbig2Cursor cursor(ctx, segment.data);
  const uint8_t flags = cursor.ReadByte();
  const bool mmr = (flags & 1) != 0;
  const int template_id = (flags >> 1) & 3;
  const uint32_t width = cursor.ReadByte();
  const uint32_t height = cursor.ReadByte();
  const uint64_t count = uint64_t{cursor.ReadU32()} + 1;
  if (width == 0 || height == 0) Jbig2Fail(ctx, kJbig2EmptyPattern);

  // Every pattern becomes a bitmap of its own: their bytes (with a record's worth each) must
  // fit the limit as one bitmap would, whatever the collective bitmap's size.
  constexpr uint64_t kRecordCost = 64;
  const uint64_t pattern_cost = height * ((width + 7) / 8) + kRecordCost;
  if (count > heap.Limits().max_bitmap_bytes / pattern_cost) Jbig2Fail(ctx, kJbig2TooLarge);

  Jbig2BitmapHandle collective =
      Jbig2AllocBitmap(heap, static_cast<int64_t>(count * width), height, 0);
  if (mmr) {
    Jbig2DecodeMmr(heap, cursor.Rest(), *collective, false);
  } else {
    Jbig2GenericParameters p;
    p.template_id = template_id;
    // The first adaptive pixel sits on the same spot of the pattern to the left.
    p.at[0] = {static_cast<int16_t>(-static_cast<int32_t>(width)), 0};
    p.at[1] = {-3, -1};
    p.at[2] = {2, -2};
    p.at[3] = {-2, -2};
    Jbig2ContextStore contexts(heap, 16);
    MqDecoder mq(cursor.Rest(), &heap.Counters());
    const uint32_t rows = Jbig2DecodeGenericBitmap(mq, contexts, p, *collective);
    Jbig2RequireAllRows(ctx, rows, *collective);
  }

  auto* result = heap.New<Jbig2PatternDictionary>(heap, count);
  segment.result = result;
  result->width = width;
  result->height = height;
  for (uint64_t g = 0; g < count; ++g) {
    Jbig2ChargeRow(ctx, uint64_t{width} * height);
    result->patterns.Append(Jbig2CopyArea(heap, *collective, static_cast<int64_t>(g * width), 0,
                                          width, height));
  }
}

const Jbig2PatternDictionary* Jbig2SegmentPatterns(const Jbig2Segment& segment) {
  if (segment.type != kJbig2PatternDictionary || segment.result == nullptr) return nullptr;
  return static_cast<const Jbig2PatternDictionary*>(segment.result);
}

}  // namespace scryva
