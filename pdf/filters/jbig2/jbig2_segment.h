#pragma once
// JBIG2 segments: their headers, their types, and what decoding them leaves behind.

#include <cstddef>
#include <cstdint>
#include <span>

#include "pdf/filters/jbig2/jbig2_bitmap.h"

namespace scryva {

class Jbig2Cursor;
class Jbig2Heap;

enum Jbig2SegmentType : uint8_t {
  kJbig2SymbolDictionary = 0,
  kJbig2IntermediateTextRegion = 4,
  kJbig2ImmediateTextRegion = 6,
  kJbig2ImmediateLosslessTextRegion = 7,
  kJbig2PatternDictionary = 16,
  kJbig2IntermediateHalftoneRegion = 20,
  kJbig2ImmediateHalftoneRegion = 22,
  kJbig2ImmediateLosslessHalftoneRegion = 23,
  kJbig2IntermediateGenericRegion = 36,
  kJbig2ImmediateGenericRegion = 38,
  kJbig2ImmediateLosslessGenericRegion = 39,
  kJbig2IntermediateRefinementRegion = 40,
  kJbig2ImmediateRefinementRegion = 42,
  kJbig2ImmediateLosslessRefinementRegion = 43,
  kJbig2PageInformation = 48,
  kJbig2EndOfPage = 49,
  kJbig2EndOfStripe = 50,
  kJbig2EndOfFile = 51,
  kJbig2Profiles = 52,
  kJbig2Tables = 53,
  kJbig2Extension = 62,
};

bool Jbig2IsKnownSegmentType(uint8_t type);
// Text, halftone, generic and refinement regions.
bool Jbig2IsRegionSegment(uint8_t type);
// Regions that stay with their segment for a later refinement instead of going on the page.
bool Jbig2IsIntermediateRegion(uint8_t type);

// The region segment information field.
struct Jbig2RegionInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t x = 0;
  uint32_t y = 0;
  Jbig2ComposeOp combination_op = Jbig2ComposeOp::kOr;
  uint8_t fill = 0;  // the value the region bitmap starts with
};

// The page information segment's fields.
struct Jbig2PageInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t x_resolution = 0;
  uint32_t y_resolution = 0;
  uint8_t flags = 0;
  uint16_t striping = 0;

  int DefaultPixel() const { return (flags >> 2) & 1; }
  Jbig2ComposeOp DefaultOp() const { return static_cast<Jbig2ComposeOp>((flags >> 3) & 3); }
  bool OpOverridden() const { return (flags & 0x40) != 0; }
  bool Striped() const { return (striping & 0x8000) != 0; }
};

// Results of the segment types that dictionaries and tables produce (exported symbols,
// patterns, a custom table). The segment owns its result and destroys it with itself.
class Jbig2SegmentResult {
 public:
  virtual ~Jbig2SegmentResult() = default;
};

struct Jbig2Segment {
  uint32_t number = 0;
  uint8_t type = 0;
  bool long_page_association = false;
  bool deferred_non_retain = false;
  bool retain = false;  // this segment's own retain bit
  uint32_t referred_count = 0;
  uint32_t* referred_numbers = nullptr;  // from the decoder heap
  Jbig2Segment** referred = nullptr;     // resolved; null entries for none found
  uint32_t page_association = 0;
  uint32_t data_length = 0;
  std::span<const uint8_t> data;
  size_t index = 0;      // position in its list (stream order)
  bool global = false;   // from the JBIG2Globals stream
  bool decoded = false;
  // Reached through references from some region or extension segment.
  bool reached = false;
  // Region segments still to be decoded that refer to this one directly; when it falls to 0
  // the segment's region bitmap is released.
  uint32_t pending_users = 0;
  // With an immediate generic region of unknown length: the row count after its data.
  bool has_row_count = false;
  uint32_t row_count = 0;

  Jbig2RegionInfo region;
  Jbig2BitmapHandle bitmap;  // an intermediate region's result
  Jbig2PageInfo page_info;   // of a page information segment
  uint32_t end_row = 0;      // of an end-of-stripe segment
  Jbig2SegmentResult* result = nullptr;

  // Called by the decoder for every segment it made.
  void Destroy(Jbig2Heap& heap);
};

// Reads a segment header at the cursor into a new segment of the heap; its data is left to
// the caller. Statuses: kJbig2BadReferenceCount, kJbig2Truncated,
// kJbig2UnknownSegmentType.
Jbig2Segment* Jbig2ParseSegmentHeader(Jbig2Heap& heap, Jbig2Cursor& cursor);

// Measures the data of an immediate generic region whose length is unknown: it ends after
// the row count that follows the end sequence. Stores the row count in the segment and
// returns the length; kJbig2Truncated when the end sequence never comes.
uint32_t Jbig2ScanImmediateLength(Jbig2Heap& heap, Jbig2Segment& segment,
                                  std::span<const uint8_t> rest);

}  // namespace scryva
