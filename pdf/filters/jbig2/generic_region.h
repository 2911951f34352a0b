#pragma once
// The generic region decoding procedure (templates 0 to 3 with adaptive pixels, typical
// prediction and the skip bitmap) and the generic region segment.

#include <cstdint>

namespace scryva {

class EngineContext;
class Jbig2Bitmap;
class Jbig2ContextStore;
class Jbig2Decoder;
class MqDecoder;
struct Jbig2PageRecord;
struct Jbig2Segment;

// An adaptive pixel's offset from the pixel being coded. Coded offsets are signed bytes;
// pattern dictionaries place their first one at -(pattern width), down to -255.
struct Jbig2AdaptivePixel {
  int16_t x = 0;
  int16_t y = 0;
};

struct Jbig2GenericParameters {
  bool mmr = false;
  int template_id = 0;  // 0 to 3
  bool tpgdon = false;  // typical prediction: rows that repeat the row above cost one decision
  bool use_skip = false;
  const Jbig2Bitmap* skip = nullptr;  // with use_skip: set pixels are 0 and not decoded
  Jbig2AdaptivePixel at[4];           // AT1 to AT4; templates 1 to 3 use AT1 only
};

// The adaptive pixels each template has when none is moved.
Jbig2GenericParameters Jbig2NominalGenericParameters(int template_id);

// Decodes the rows of `bitmap` (whose size is the region's) with arithmetic coding, top to
// bottom, and returns how many it decoded: all of them, unless the decoder could not go on
// (MqDecoder::MayGoOn) first; the row being decoded then is left unfinished. `contexts`
// must hold 2^16 contexts. A template outside 0 to 3 decodes nothing.
[[nodiscard]] uint32_t Jbig2DecodeGenericBitmap(MqDecoder& mq, Jbig2ContextStore& contexts,
                                                const Jbig2GenericParameters& parameters,
                                                Jbig2Bitmap& bitmap);

// The same with the nominal-pixel fast paths turned off: every context is formed through the
// general adaptive-pixel route. For checks that both routes agree.
[[nodiscard]] uint32_t Jbig2DecodeGenericBitmapGeneral(MqDecoder& mq,
                                                       Jbig2ContextStore& contexts,
                                                       const Jbig2GenericParameters& parameters,
                                                       Jbig2Bitmap& bitmap);

// The generic region segment (types 36, 38, 39).
void Jbig2DecodeGenericRegion(Jbig2Decoder& decoder, Jbig2Segment& segment,
                              Jbig2PageRecord* page);

}  // namespace scryva
