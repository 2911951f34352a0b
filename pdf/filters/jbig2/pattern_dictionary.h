#pragma once
// Pattern dictionaries: equally sized patterns, coded side by side as one bitmap, that
// halftone regions tile their grid with.

#include <cstdint>

#include "pdf/filters/jbig2/jbig2_bitmap_list.h"
#include "pdf/filters/jbig2/jbig2_segment.h"

namespace scryva {

class Jbig2Decoder;
class Jbig2Heap;

// What a pattern dictionary leaves with its segment: GRAYMAX + 1 patterns of one size.
class Jbig2PatternDictionary : public Jbig2SegmentResult {
 public:
  Jbig2PatternDictionary(Jbig2Heap& heap, uint64_t count) : patterns(heap, count) {}

  Jbig2BitmapList patterns;
  uint32_t width = 0;
  uint32_t height = 0;
};

// The pattern dictionary segment (type 16). A pattern width or height of 0 is
// kJbig2EmptyPattern; the patterns' bytes together count against the bitmap limit.
void Jbig2DecodePatternDict(Jbig2Decoder& decoder, Jbig2Segment& segment);

// The patterns of a referred-to segment, or null when it is not a decoded pattern dictionary.
const Jbig2PatternDictionary* Jbig2SegmentPatterns(const Jbig2Segment& segment);

}  // namespace scryva
