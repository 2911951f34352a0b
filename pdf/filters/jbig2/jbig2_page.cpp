#include "pdf/filters/jbig2/jbig2_page.h"

#include <algorithm>

#include "pdf/filters/jbig2/jbig2_cursor.h"
#include "pdf/filters/jbig2/jbig2_decoder.h"
#include "pdf/filters/jbig2/jbig2_heap.h"
#include "pdf/filters/jbig2/jbig2_status.h"

namespace scryva {

void Jbig2ReadPageInfo(Jbig2Heap& heap, Jbig2Segment& segment) {
  Jbig2Cursor cursor(heap.Context(), segment.data);
  Jbig2PageInfo& info = segment.page_info;
  info.width = cursor.ReadU32();
  info.height = cursor.ReadU32();
  info.x_resolution = cursor.ReadU32();
  info.y_resolution = cursor.ReadU32();
  info.flags = cursor.ReadByte();
  info.striping = cursor.ReadU16();
  if (info.height == 0xFFFFFFFF && !info.Striped()) {
    Jbig2Fail(heap.Context(), kJbig2UnstripedUnknownHeight);
  }
}

Jbig2RegionInfo Jbig2ReadRegionInfo(Jbig2Cursor& cursor) {
  Jbig2RegionInfo info;
  info.width = cursor.ReadU32();
  info.height = cursor.ReadU32();
  info.x = cursor.ReadU32();
  info.y = cursor.ReadU32();
  const uint8_t flags = cursor.ReadByte();
  const uint8_t op = flags & 7;
  // Operators beyond REPLACE do not exist; they are read as REPLACE would be, never as an
  // index past the operator list.
  info.combination_op = static_cast<Jbig2ComposeOp>(op <= 4 ? op : 4);
  info.fill = (flags >> 3) & 1;
  return info;
}

Jbig2BitmapHandle Jbig2AllocRegionBitmap(Jbig2Heap& heap, const Jbig2RegionInfo& info) {
  // Sizes are 32-bit signed in the decoder's arithmetic: above 2^31 - 1 they are negative.
  return Jbig2AllocBitmap(heap, static_cast<int32_t>(info.width),
                          static_cast<int32_t>(info.height), info.fill);
}

Jbig2BitmapHandle Jbig2AllocRegionBitmapUnfilled(Jbig2Heap& heap, const Jbig2RegionInfo& info) {
  return Jbig2AllocBitmapUnfilled(heap, static_cast<int32_t>(info.width),
                                  static_cast<int32_t>(info.height));
}

Jbig2ComposeOp Jbig2PageRegionOp(const Jbig2PageRecord* page, const Jbig2RegionInfo& info) {
  if (page == nullptr || page->info == nullptr) return info.combination_op;
  const Jbig2PageInfo& page_info = page->info->page_info;
  return page_info.OpOverridden() ? info.combination_op : page_info.DefaultOp();
}

uint32_t Jbig2RowsOnPage(const Jbig2Segment& segment, const Jbig2PageRecord* page) {
  const uint32_t height = segment.region.height;
  if (Jbig2IsIntermediateRegion(segment.type) || page == nullptr || !page->bitmap ||
      height > INT32_MAX) {
    return height;
  }
  const uint32_t page_height = page->bitmap->Height();
  const uint32_t y = segment.region.y;
  if (y >= page_height) return 0;
  return std::min(height, page_height - y);
}

std::span<const uint8_t> Jbig2RegionCodedData(EngineContext& ctx, std::span<const uint8_t> data,
                                              const Jbig2Bitmap& bitmap) {
  if (data.empty() && bitmap.Width() > 0 && bitmap.Height() > 0) {
    Jbig2Fail(ctx, kJbig2Truncated);
  }
  return data;
}

void Jbig2PlaceDecodedRows(Jbig2Decoder& decoder, Jbig2Segment& segment, Jbig2PageRecord* page,
                           Jbig2BitmapHandle bitmap, uint32_t rows, Jbig2ComposeOp op) {
  const bool complete = rows >= bitmap->Height();
  bitmap->KeepRows(rows);
  Jbig2PlaceRegion(decoder, segment, page, std::move(bitmap), op);
  if (!complete) Jbig2Fail(decoder.Heap().Context(), kJbig2Truncated);
}

void Jbig2PlaceRegion(Jbig2Decoder&, Jbig2Segment& segment, Jbig2PageRecord* page,
                      Jbig2BitmapHandle bitmap, Jbig2ComposeOp op) {
  if (Jbig2IsIntermediateRegion(segment.type)) {
    segment.bitmap = std::move(bitmap);
    return;
  }
  if (page != nullptr && page->bitmap) {
    Jbig2Compose(*page->bitmap, *bitmap, segment.region.x, segment.region.y, op);
  }
}

}  // namespace scryva
