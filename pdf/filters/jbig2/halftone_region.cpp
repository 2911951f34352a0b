#include "pdf/filters/jbig2/halftone_region.h"

#include <algorithm>
#include <optional>

#include "pdf/filters/jbig2/generic_region.h"
#include "pdf/filters/jbig2/jbig2_bitmap.h"
#include "pdf/filters/jbig2/jbig2_cursor.h"
#include "pdf/filters/jbig2/jbig2_decoder.h"
#include "pdf/filters/jbig2/jbig2_heap.h"
#include "pdf/filters/jbig2/jbig2_integer_decoder.h"
#include "pdf/filters/jbig2/jbig2_page.h"
#include "pdf/filters/jbig2/jbig2_row_work.h"
#include "pdf/filters/jbig2/jbig2_segment.h"
#include "pdf/filters/jbig2/jbig2_status.h"
#include "pdf/filters/jbig2/mmr_decoder.h"
#include "pdf/filters/jbig2/mq_decoder.h"
#include "pdf/filters/jbig2/pattern_dictionary.h"

namespace scryva {
namespace {

struct HalftoneGrid {
  uint32_t width = 0;   // cells per row (HGW)
  uint32_t height = 0;  // rows of cells (HGH)
  int64_t x = 0;        // origin, 1/256 pixel
  int64_t y = 0;
  int64_t step_x = 0;   // grid vector, 1/256 pixel
  int64_t step_y = 0;

  // The top-left pixel of cell (column n, row m); arithmetic shifts round toward minus
  // infinity.
  int64_t CellX(int64_t m, int64_t n) const { return (x + m * step_y + n * step_x) >> 8; }
  int64_t CellY(int64_t m, int64_t n) const { return (y + m * step_x - n * step_y) >> 8; }
};

}  // namespace

void Jbig2DecodeHalftoneRegion(Jbig2Decoder& decoder, Jbig2Segment& segment,
                               Jbig2PageRecord* page) {
  Jbig2Heap& heap = decoder.Heap();
  EngineContext& ctx = heap.Context();
  const uint64_t limit = heap.Limits().max_bitmap_bytes;
  Jbig2Cursor cursor(ctx, segment.data);
  segment.region = Jbig2ReadRegionInfo(cursor);
  const uint8_t flags = cursor.ReadByte();
  const bool mmr = (flags & 1) != 0;
  const int template_id = (flags >> 1) & 3;
  const bool enable_skip = (flags & 8) != 0;
  const uint8_t op = (flags >> 4) & 7;
  // Operators beyond REPLACE do not exist; read as REPLACE, as in region information.
  const auto combination_op = static_cast<Jbig2ComposeOp>(op <= 4 ? op : 4);
  const int default_pixel = (flags >> 7) & 1;
  HalftoneGrid grid;
  grid.width = cursor.ReadU32();
  grid.height = cursor.ReadU32();
  grid.x = cursor.ReadI32();
  grid.y = cursor.ReadI32();
  grid.step_x = cursor.ReadU16();
  grid.step_y = cursor.ReadU16();

  if (segment.referred_count != 1) Jbig2Fail(ctx, kJbig2BadReferenceType);
  const Jbig2PatternDictionary* dictionary = Jbig2SegmentPatterns(*segment.referred[0]);
  if (dictionary == nullptr || dictionary->patterns.Count() == 0) {
    Jbig2Fail(ctx, kJbig2BadReferenceType);
  }
  const uint32_t pattern_count = dictionary->patterns.Count();
  const int planes = Jbig2SymbolCodeLength(pattern_count);

  // The grid's cost: each cell draws a pattern, and each plane holds a bit per cell. Both
  // come from the data; like a bitmap, they must fit the limit.
  const uint64_t cells = uint64_t{grid.width} * grid.height;
  const uint64_t pattern_bytes =
      std::max<uint64_t>(1, uint64_t{dictionary->height} * ((dictionary->width + 7) / 8));
  const uint64_t plane_bytes = std::max<uint64_t>((uint64_t{grid.width} + 7) / 8, 1) *
                               grid.height;
  if (cells > limit / pattern_bytes) Jbig2Fail(ctx, kJbig2TooLarge);
  if (planes > 0 && plane_bytes > limit / static_cast<uint64_t>(planes)) {
    Jbig2Fail(ctx, kJbig2TooLarge);
  }

  Jbig2BitmapHandle region = Jbig2AllocBitmap(heap, static_cast<int32_t>(segment.region.width),
                                              static_cast<int32_t>(segment.region.height),
                                              default_pixel);
  const int64_t region_width = segment.region.width;
  const int64_t region_height = segment.region.height;

  // Cells whose pattern lies wholly outside the region are skipped when the region asks for
  // it: their gray values are not coded.
  Jbig2BitmapHandle skip;
  if (enable_skip && !mmr) {
    skip = Jbig2AllocBitmap(heap, grid.width, grid.height, 0);
    for (uint32_t m = 0; m < grid.height; ++m) {
      Jbig2ChargeRow(ctx, grid.width);
      for (uint32_t n = 0; n < grid.width; ++n) {
        const int64_t x = grid.CellX(m, n);
        const int64_t y = grid.CellY(m, n);
        if (x + dictionary->width <= 0 || x >= region_width || y + dictionary->height <= 0 ||
            y >= region_height) {
          skip->SetPixel(n, m, 1);
        }
      }
    }
  }

  // The gray-scale image: bit planes from the most significant down, each coded as the XOR
  // of its value bits with the plane above (Gray code).
  Jbig2BitmapHandle plane_bitmaps[32];
  {
    Jbig2GenericParameters p;
    p.template_id = template_id;
    p.use_skip = static_cast<bool>(skip);
    p.skip = skip.Get();
    p.at[0] = template_id <= 1 ? Jbig2AdaptivePixel{3, -1} : Jbig2AdaptivePixel{2, -1};
    p.at[1] = {-3, -1};
    p.at[2] = {2, -2};
    p.at[3] = {-2, -2};
    std::optional<Jbig2ContextStore> contexts;
    std::optional<MqDecoder> mq;
    if (!mmr) {
      contexts.emplace(heap, 16);
      mq.emplace(cursor.Rest(), &heap.Counters());
    }
    for (int j = planes - 1; j >= 0; --j) {
      Jbig2BitmapHandle plane = Jbig2AllocBitmap(heap, grid.width, grid.height, 0);
      if (mmr) {
        // Each plane ends with an end-of-block code; the next starts at a byte boundary.
        cursor.Skip(Jbig2DecodeMmr(heap, cursor.Rest(), *plane, true));
      } else {
        const uint32_t rows = Jbig2DecodeGenericBitmap(*mq, *contexts, p, *plane);
        Jbig2RequireAllRows(ctx, rows, *plane);
      }
      if (j + 1 < planes) {
        const uint8_t* above = plane_bitmaps[j + 1]->Data();
        uint8_t* bits = plane->Data();
        for (size_t i = 0; i < plane->ByteSize(); ++i) bits[i] ^= above[i];
      }
      plane_bitmaps[j] = std::move(plane);
    }
  }

  for (uint32_t m = 0; m < grid.height; ++m) {
    // Each cell draws a pattern.
    Jbig2ChargeRow(ctx, uint64_t{grid.width} * dictionary->width * dictionary->height);
    for (uint32_t n = 0; n < grid.width; ++n) {
      uint64_t gray = 0;
      for (int j = 0; j < planes; ++j) {
        gray |= static_cast<uint64_t>(plane_bitmaps[j]->GetPixel(n, m)) << j;
      }
      // Only damaged data has values past the last pattern: they draw the last one.
      gray = std::min<uint64_t>(gray, pattern_count - 1);
      Jbig2Compose(*region, *dictionary->patterns.Get(static_cast<uint32_t>(gray)),
                   grid.CellX(m, n), grid.CellY(m, n), combination_op);
    }
  }
  for (Jbig2BitmapHandle& plane : plane_bitmaps) plane.Reset();
  skip.Reset();
  Jbig2PlaceRegion(decoder, segment, page, std::move(region),
                   Jbig2PageRegionOp(page, segment.region));
}

}  // namespace scryva
