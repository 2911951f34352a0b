#pragma once
// JBIG2 pages: the page information segment, the page's segments, the page bitmap, and how
// decoded regions reach it.

#include <cstdint>
#include <span>

#include "pdf/filters/jbig2/jbig2_bitmap.h"
#include "pdf/filters/jbig2/jbig2_segment.h"

namespace scryva {

class EngineContext;
class Jbig2Cursor;
class Jbig2Decoder;
class Jbig2Heap;

// One per page information segment of the page data.
struct Jbig2PageRecord {
  Jbig2Segment* info = nullptr;   // the page information segment, once found
  Jbig2Segment** segments = nullptr;  // the page's segments in stream order (decoder heap)
  uint32_t count = 0;
  uint32_t capacity = 0;
  Jbig2BitmapHandle bitmap;
};

// Reads a page information segment's fields into it. A page of unknown height (0xFFFFFFFF)
// that is not striped is kJbig2UnstripedUnknownHeight.
void Jbig2ReadPageInfo(Jbig2Heap& heap, Jbig2Segment& segment);

// Reads the region segment information field.
Jbig2RegionInfo Jbig2ReadRegionInfo(Jbig2Cursor& cursor);

// The bitmap of a region, filled as its information says.
Jbig2BitmapHandle Jbig2AllocRegionBitmap(Jbig2Heap& heap, const Jbig2RegionInfo& info);
// The same unfilled (Jbig2AllocBitmapUnfilled), for a decoder that writes every row.
Jbig2BitmapHandle Jbig2AllocRegionBitmapUnfilled(Jbig2Heap& heap, const Jbig2RegionInfo& info);

// The operator that puts a region on its page: the region's own when the page lets regions
// override its default, else the page's default.
Jbig2ComposeOp Jbig2PageRegionOp(const Jbig2PageRecord* page, const Jbig2RegionInfo& info);

// The rows of a region worth decoding: for an immediate region on a page, those above the
// page's last row, since the rows below are never composed and every row is decoded from the
// rows above it only, so leaving them out changes no pixel that is shown. Nothing else can
// refer to an immediate region. Other regions (and sizes that are negative in the decoder's
// 32-bit arithmetic, which the bitmap allocation refuses) keep their height.
uint32_t Jbig2RowsOnPage(const Jbig2Segment& segment, const Jbig2PageRecord* page);

// The arithmetic-coded data of a region that has pixels to decode into `bitmap`: refused with
// kJbig2Truncated when there is none. A coder always writes bytes, and a decoder given none
// would make the whole region up from nothing.
std::span<const uint8_t> Jbig2RegionCodedData(EngineContext& ctx, std::span<const uint8_t> data,
                                              const Jbig2Bitmap& bitmap);

// Hands on a region whose decoder returned `rows`: all of its rows go on as Jbig2PlaceRegion
// says; fewer mean that its coded data ran out, and then the rows decoded so far are composed
// (the page keeps what was decoded up to there) before the region fails with
// kJbig2Truncated.
void Jbig2PlaceDecodedRows(Jbig2Decoder& decoder, Jbig2Segment& segment, Jbig2PageRecord* page,
                           Jbig2BitmapHandle bitmap, uint32_t rows, Jbig2ComposeOp op);

// Hands a decoded region on: an intermediate region stays with its segment for the
// refinements that refer to it; any other is composed onto the page at the region's place with
// `op` and then released.
void Jbig2PlaceRegion(Jbig2Decoder& decoder, Jbig2Segment& segment, Jbig2PageRecord* page,
                      Jbig2BitmapHandle bitmap, Jbig2ComposeOp op);

}  // namespace scryva
