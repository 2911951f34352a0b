#pragma once
// The generic refinement decoding procedure and the refinement region segment.

#include <cstdint>

#include "pdf/filters/jbig2/generic_region.h"

namespace scryva {

class Jbig2Bitmap;
class Jbig2ContextStore;
class Jbig2Decoder;
class MqDecoder;
struct Jbig2PageRecord;
struct Jbig2Segment;

struct Jbig2RefinementParameters {
  int template_id = 0;  // 0 or 1
  const Jbig2Bitmap* reference = nullptr;
  int32_t reference_dx = 0;  // GRREFERENCEDX: the reference is read at (x - dx, y - dy)
  int32_t reference_dy = 0;
  bool tpgron = false;
  Jbig2AdaptivePixel at[2];  // template 0: one in the bitmap being decoded, one in the reference
};

// Decodes the pixels of `bitmap` as a refinement of the reference, row by row, and returns
// how many rows it decoded: all of them, unless the decoder could not go on
// (MqDecoder::MayGoOn) first. `contexts` must hold 2^16 contexts.
[[nodiscard]] uint32_t Jbig2DecodeRefinementBitmap(MqDecoder& mq, Jbig2ContextStore& contexts,
                                                   const Jbig2RefinementParameters& parameters,
                                                   Jbig2Bitmap& bitmap);

// The same, every context pixel read one by one: for checks that the sliding windows of the
// routine above form the same contexts.
[[nodiscard]] uint32_t Jbig2DecodeRefinementBitmapPerPixel(
    MqDecoder& mq, Jbig2ContextStore& contexts, const Jbig2RefinementParameters& parameters,
    Jbig2Bitmap& bitmap);

// The refinement region segment (types 40, 42, 43).
void Jbig2DecodeRefinementRegion(Jbig2Decoder& decoder, Jbig2Segment& segment,
                                 Jbig2PageRecord* page);

}  // namespace scryva
