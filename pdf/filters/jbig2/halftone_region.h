#pragma once
// Halftone regions: a grid of cells, each drawn with the pattern that a gray-scale image
// (coded as bit planes in Gray code) chooses for it.

namespace scryva {

class Jbig2Decoder;
struct Jbig2PageRecord;
struct Jbig2Segment;

// The halftone region segment (types 20, 22, 23). It must refer to exactly one pattern
// dictionary (else kJbig2BadReferenceType). Gray values beyond the last pattern draw the last
// pattern. The gray-scale planes and the cells drawn count against the bitmap limit.
void Jbig2DecodeHalftoneRegion(Jbig2Decoder& decoder, Jbig2Segment& segment,
                               Jbig2PageRecord* page);

}  // namespace scryva
